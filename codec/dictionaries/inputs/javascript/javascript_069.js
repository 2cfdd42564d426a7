Content.makeFrontInterface(900, 600);

include("Helpers.js");

const var BellsLegatoModulator = Synth.getModulator("Bells Legato");
const var CelloShortChildSynth = Synth.getChildSynth("Cello Short");
const var FluteSwellEffect = Synth.getEffect("Flute Swell");
const var StringsHardModulator = Synth.getModulator("Strings Hard");

const var Image1 = Content.addImage("Image1", 224, 154);
Image1.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var ComboBox2 = Content.addComboBox("ComboBox2", 663, 19);
ComboBox2.set("items", "Pizzicato\nOpen\nSoft");

inline function onComboBox2Control(component, value)
{
	StringsHardModulator.setAttribute(StringsHardModulator.Attack, value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Width3 = Content.addKnob("Width3", 746, 215);
Width3.set("text", "Width");
Width3.set("middlePosition", 0.25);
Width3.set("stepSize", 1);
Width3.set("style", "Vertical");

inline function onWidth3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteSwellEffect.setAttribute(0, v);
};

Width3.setControlCallback(onWidth3Control);

const var Panel4 = Content.addPanel("Panel4", 327, 338);
Panel4.set("bgColour", 0xA3E84718);

const var Label5 = Content.addLabel("Label5", 307, 326);
Label5.set("editable", false);
Label5.set("text", "Drift");
Label5.set("fontSize", 12);
Label5.set("alignment", "centred");

const var ComboBox6 = Content.addComboBox("ComboBox6", 723, 39);
ComboBox6.set("defaultValue", 1);
ComboBox6.set("items", "Open\nSoft\nStaccato\nTremolo");

inline function onComboBox6Control(component, value)
{
	StringsHardModulator.setAttribute(StringsHardModulator.Release, value);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Release7 = Content.addKnob("Release7", 676, 97);
Release7.set("middlePosition", -25.0);
Release7.set("style", "Horizontal");
Release7.set("mode", "NormalizedPercentage");
Release7.set("stepSize", 0.01);
Release7.set("min", -100.0);

inline function onRelease7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteSwellEffect.setAttribute(0, v);
};

Release7.setControlCallback(onRelease7Control);

const var Tone8 = Content.addKnob("Tone8", 519, 133);
Tone8.set("mode", "NormalizedPercentage");

inline function onTone8Control(component, value)
{
	CelloShortChildSynth.setAttribute(CelloShortChildSynth.Release, value);
};

Tone8.setControlCallback(onTone8Control);

const var Sustain9 = Content.addKnob("Sustain9", 50, 57);
Sustain9.set("style", "Horizontal");
Sustain9.set("middlePosition", -25.0);
Sustain9.set("stepSize", 1);

inline function onSustain9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsLegatoModulator.setAttribute(0, v);
};

Sustain9.setControlCallback(onSustain9Control);

const var Image10 = Content.addImage("Image10", 53, 17);
Image10.set("fileName", "{PROJECT_FOLDER}button.png");
Image10.set("allowCallbacks", "No Callbacks");

const var Image11 = Content.addImage("Image11", 665, 518);
Image11.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Image12 = Content.addImage("Image12", 636, 302);
Image12.set("fileName", "{PROJECT_FOLDER}button.png");
Image12.set("allowCallbacks", "No Callbacks");

function onNoteOn()
{
	if (v < 33)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
