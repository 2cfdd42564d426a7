Content.makeFrontInterface(900, 600);

include("LookAndFeel.js");

const var BellsMutedSampler = Synth.getSampler("Bells Muted");
const var VoiceOpenModulator = Synth.getModulator("Voice Open");
const var CelloSpiccatoModulator = Synth.getModulator("Cello Spiccato");

const var Label1 = Content.addLabel("Label1", 698, 470);
Label1.set("alignment", "centred");
Label1.set("fontSize", 24);
Label1.set("editable", false);
Label1.set("text", "Wire");

const var ComboBox2 = Content.addComboBox("ComboBox2", 76, 201);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	CelloSpiccatoModulator.setAttribute(CelloSpiccatoModulator.Frequency, value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Label3 = Content.addLabel("Label3", 310, 178);
Label3.set("alignment", "centred");
Label3.set("text", "Dust");
Label3.set("editable", false);

const var ComboBox4 = Content.addComboBox("ComboBox4", 469, 494);
ComboBox4.set("defaultValue", 1);
ComboBox4.set("items", "Staccato\nSustain\nSpiccato\nPizzicato\nLegato");

inline function onComboBox4Control(component, value)
{
	if (value)
		BellsMutedSampler.setAttribute(1, 1.0);
	else
		BellsMutedSampler.setAttribute(1, 0.0);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Panel5 = Content.addPanel("Panel5", 396, 219);
Panel5.set("width", 245);
Panel5.set("bgColour", 0xDC018104);
Panel5.set("height", 265);
Panel5.set("allowCallbacks", "Clicks & Hover");

const var Drive6 = Content.addKnob("Drive6", 764, 3);
Drive6.set("stepSize", 1);
Drive6.set("max", 24.0);
Drive6.set("min", -24.0);
Drive6.set("middlePosition", 0.0);
Drive6.set("mode", "Decibel");
Drive6.set("style", "Horizontal");

inline function onDrive6Control(component, value)
{
	if (value)
		VoiceOpenModulator.setAttribute(1, 1.0);
	else
		VoiceOpenModulator.setAttribute(1, 0.0);
};

Drive6.setControlCallback(onDrive6Control);

const var Reverb7 = Content.addKnob("Reverb7", 531, 186);
Reverb7.set("middlePosition", -25.0);
Reverb7.set("max", 0.0);
Reverb7.set("style", "Knob");
Reverb7.set("mode", "Time");

inline function onReverb7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	VoiceOpenModulator.setAttribute(0, v);
};

Reverb7.setControlCallback(onReverb7Control);

const var Label8 = Content.addLabel("Label8", 196, 522);
Label8.set("fontSize", 12);

const var Drive9 = Content.addKnob("Drive9", 162, 42);
Drive9.set("min", 0.0);
Drive9.set("stepSize", 0.1);
Drive9.set("middlePosition", 25.0);
Drive9.set("text", "Drive");
Drive9.set("max", 100.0);
Drive9.set("mode", "Linear");
Drive9.set("style", "Horizontal");

inline function onDrive9Control(component, value)
{
	Console.print("Drive9: " + value);
};

Drive9.setControlCallback(onDrive9Control);

const var Width10 = Content.addKnob("Width10", 696, 181);
Width10.set("mode", "Time");
Width10.set("stepSize", 0.1);
Width10.set("text", "Width");
Width10.set("middlePosition", 0.0);
Width10.set("style", "Knob");
Width10.set("min", -24.0);

inline function onWidth10Control(component, value)
{
	Console.print("Width10: " + value);
};

Width10.setControlCallback(onWidth10Control);

const var Legato11 = Content.addKnob("Legato11", 149, 246);
Legato11.set("max", 20000.0);
Legato11.set("middlePosition", 5000.0);
Legato11.set("style", "Knob");
Legato11.set("min", 0.0);
Legato11.set("stepSize", 0.01);
Legato11.set("text", "Legato");
Legato11.set("mode", "Time");

inline function onLegato11Control(component, value)
{
	Console.print("Legato11: " + value);
};

Legato11.setControlCallback(onLegato11Control);

const var Decay12 = Content.addKnob("Decay12", 378, 319);
Decay12.set("text", "Decay");
Decay12.set("max", 1.0);
Decay12.set("stepSize", 0.01);
Decay12.set("style", "Knob");
Decay12.set("middlePosition", 0.25);
Decay12.set("mode", "Time");

inline function onDecay12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsMutedSampler.setAttribute(0, v);
};

Decay12.setControlCallback(onDecay12Control);

const var laf = Engine.createGlobalScriptLookAndFeel();

laf.registerFunction("drawRotarySlider", function(g, obj)
{
	var a = obj.area;
	g.setColour(obj.bgColour);
	g.fillEllipse([a[0] + 2, a[1] + 2, a[2] - 4, a[3] - 4]);
	var start = 2.5;
	var end = start * 2 * obj.valueNormalized - start;
	g.rotate(end, [a[2] / 2, a[3] / 2]);
	g.setColour(obj.itemColour1);
	g.fillRoundedRectangle([a[2] / 2 - 2, 4, 4, a[3] / 4], 2.0);
});

Synth.startTimer(0.1);

function onNoteOn()
{
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 65)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
