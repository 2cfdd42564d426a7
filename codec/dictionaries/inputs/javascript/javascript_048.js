Content.makeFrontInterface(900, 600);

include("Helpers.js");

const var GlassReleaseMidiProcessor = Synth.getMidiProcessor("Glass Release");
const var CelestaSustainSampler = Synth.getSampler("Celesta Sustain");
const var PadTremoloModulator = Synth.getModulator("Pad Tremolo");
const var BellsMutedModulator = Synth.getModulator("Bells Muted");

const var Label1 = Content.addLabel("Label1", 266, 536);
Label1.set("text", "Hollow");

const var ComboBox2 = Content.addComboBox("ComboBox2", 292, 72);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaSustainSampler.setAttribute(0, v);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Sustain3 = Content.addButton("Sustain3", 747, 213);
Sustain3.set("text", "Sustain");
Sustain3.set("isMomentary", 1);

inline function onSustain3Control(component, value)
{
	BellsMutedModulator.setBypassed(!value);
};

Sustain3.setControlCallback(onSustain3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 576, 76);
ComboBox4.set("items", "Soft\nStaccato\nShort");

inline function onComboBox4Control(component, value)
{
	if (value)
		CelestaSustainSampler.setAttribute(1, 1.0);
	else
		CelestaSustainSampler.setAttribute(1, 0.0);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Image5 = Content.addImage("Image5", 784, 442);
Image5.set("allowCallbacks", "No Callbacks");

const var Drive6 = Content.addKnob("Drive6", 397, 519);
Drive6.set("middlePosition", 25.0);
Drive6.set("text", "Drive");
Drive6.set("style", "Vertical");

inline function onDrive6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PadTremoloModulator.setAttribute(0, v);
};

Drive6.setControlCallback(onDrive6Control);

const var Attack7 = Content.addKnob("Attack7", 552, 257);
Attack7.set("stepSize", 0.1);
Attack7.set("text", "Attack");
Attack7.set("middlePosition", -25.0);
Attack7.set("style", "Horizontal");
Attack7.set("mode", "Frequency");
Attack7.set("min", -100.0);

inline function onAttack7Control(component, value)
{
	GlassReleaseMidiProcessor.setBypassed(!value);
};

Attack7.setControlCallback(onAttack7Control);

const var ComboBox8 = Content.addComboBox("ComboBox8", 19, 226);
ComboBox8.set("items", "Muted\nSustain\nSoft\nHard");
ComboBox8.set("defaultValue", 1);

inline function onComboBox8Control(component, value)
{
	Console.print("ComboBox8: " + value);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Image9 = Content.addImage("Image9", 472, 27);
Image9.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image9.set("allowCallbacks", "No Callbacks");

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
	if (v < 19)
		Message.ignoreEvent(true);
	local v = Message.getVelocity();
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 110)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	
}
 
