Content.makeFrontInterface(800, 450);

const var HarpSpiccatoChildSynth = Synth.getChildSynth("Harp Spiccato");
const var HarpSoftMidiProcessor = Synth.getMidiProcessor("Harp Soft");

const var Depth1 = Content.addKnob("Depth1", 214, 9);
Depth1.set("mode", "Time");
Depth1.set("min", 0.0);
Depth1.set("max", 1.0);
Depth1.set("middlePosition", 0.25);

inline function onDepth1Control(component, value)
{
	HarpSpiccatoChildSynth.setBypassed(!value);
};

Depth1.setControlCallback(onDepth1Control);

const var Decay2 = Content.addButton("Decay2", 377, 319);
Decay2.set("isMomentary", 1);
Decay2.set("text", "Decay");
Decay2.set("radioGroup", 0);

inline function onDecay2Control(component, value)
{
	Console.print("Decay2: " + value);
};

Decay2.setControlCallback(onDecay2Control);

const var Drive3 = Content.addKnob("Drive3", 214, 305);
Drive3.set("style", "Horizontal");
Drive3.set("min", 0.0);
Drive3.set("mode", "Time");
Drive3.set("stepSize", 0.1);

inline function onDrive3Control(component, value)
{
	Console.print("Drive3: " + value);
};

Drive3.setControlCallback(onDrive3Control);

const var Panel4 = Content.addPanel("Panel4", 372, 85);
Panel4.set("height", 159);
Panel4.set("allowCallbacks", "Clicks & Hover");
Panel4.set("bgColour", 0x9E766FD4);

const var ComboBox5 = Content.addComboBox("ComboBox5", 212, 386);
ComboBox5.set("items", "Sustain\nMuted\nLegato\nRelease\nSoft\nSpiccato");
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	HarpSpiccatoChildSynth.setAttribute(HarpSpiccatoChildSynth.Release, value);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Image6 = Content.addImage("Image6", 626, 55);
Image6.set("fileName", "{PROJECT_FOLDER}logo.png");

const var ComboBox7 = Content.addComboBox("ComboBox7", 541, 167);
ComboBox7.set("defaultValue", 1);
ComboBox7.set("items", "Long\nRelease\nSoft");

inline function onComboBox7Control(component, value)
{
	HarpSpiccatoChildSynth.setBypassed(!value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Panel8 = Content.addPanel("Panel8", 676, 49);
Panel8.set("bgColour", 0x11492EEB);
Panel8.set("width", 122);
Panel8.set("height", 265);
Panel8.set("allowCallbacks", "Clicks & Hover");

const var Release9 = Content.addKnob("Release9", 86, 258);
Release9.set("stepSize", 0.01);
Release9.set("min", -100.0);

inline function onRelease9Control(component, value)
{
	Console.print("Release9: " + value);
};

Release9.setControlCallback(onRelease9Control);

const var Cutoff10 = Content.addKnob("Cutoff10", 556, 195);
Cutoff10.set("min", 0.0);
Cutoff10.set("stepSize", 0.01);
Cutoff10.set("style", "Horizontal");
Cutoff10.set("text", "Cutoff");

inline function onCutoff10Control(component, value)
{
	Console.print("Cutoff10: " + value);
};

Cutoff10.setControlCallback(onCutoff10Control);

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

function onNoteOn()
{
	Synth.addNoteOn(1, n + 12, v, 0);
	if (v < 21)
		Message.ignoreEvent(true);
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 89)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
