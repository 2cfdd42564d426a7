Content.makeFrontInterface(600, 500);

include("LookAndFeel.js");

const var ChoirTremoloMidiProcessor = Synth.getMidiProcessor("Choir Tremolo");
const var ViolinsSpiccatoSampler = Synth.getSampler("Violins Spiccato");
const var MusicBoxLongEffect = Synth.getEffect("Music Box Long");

const var Image1 = Content.addImage("Image1", 481, 62);
Image1.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Panel2 = Content.addPanel("Panel2", 496, 227);
Panel2.set("bgColour", 0xF4C046E8);
Panel2.set("allowCallbacks", "Clicks & Hover");

const var Mix3 = Content.addButton("Mix3", 281, 437);
Mix3.set("radioGroup", 1);
Mix3.set("text", "Mix");
Mix3.set("isMomentary", 0);

inline function onMix3Control(component, value)
{
	if (value)
		ChoirTremoloMidiProcessor.setAttribute(1, 1.0);
	else
		ChoirTremoloMidiProcessor.setAttribute(1, 0.0);
};

Mix3.setControlCallback(onMix3Control);

const var Panel4 = Content.addPanel("Panel4", 6, 19);
Panel4.set("allowCallbacks", "Clicks & Hover");

const var Sustain5 = Content.addKnob("Sustain5", 381, 307);
Sustain5.set("max", 24.0);
Sustain5.set("middlePosition", 0.0);
Sustain5.set("style", "Horizontal");

inline function onSustain5Control(component, value)
{
	if (value)
		MusicBoxLongEffect.setAttribute(1, 1.0);
	else
		MusicBoxLongEffect.setAttribute(1, 0.0);
};

Sustain5.setControlCallback(onSustain5Control);

const var Release6 = Content.addKnob("Release6", 480, 43);
Release6.set("mode", "Linear");
Release6.set("middlePosition", 25.0);
Release6.set("text", "Release");
Release6.set("min", 0.0);
Release6.set("stepSize", 0.01);
Release6.set("style", "Horizontal");
Release6.set("max", 100.0);

inline function onRelease6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ChoirTremoloMidiProcessor.setAttribute(0, v);
};

Release6.setControlCallback(onRelease6Control);

const var Width7 = Content.addButton("Width7", 293, 189);
Width7.set("isMomentary", 1);
Width7.set("text", "Width");
Width7.set("radioGroup", 2);

inline function onWidth7Control(component, value)
{
	ViolinsSpiccatoSampler.setAttribute(ViolinsSpiccatoSampler.Release, value);
};

Width7.setControlCallback(onWidth7Control);

const var Volume8 = Content.addButton("Volume8", 187, 219);
Volume8.set("radioGroup", 2);
Volume8.set("text", "Volume");
Volume8.set("isMomentary", 0);

inline function onVolume8Control(component, value)
{
	Console.print("Volume8: " + value);
};

Volume8.setControlCallback(onVolume8Control);

const var ComboBox9 = Content.addComboBox("ComboBox9", 468, 231);
ComboBox9.set("defaultValue", 1);
ComboBox9.set("items", "Pizzicato\nSwell");

inline function onComboBox9Control(component, value)
{
	Console.print("ComboBox9: " + value);
};

ComboBox9.setControlCallback(onComboBox9Control);

function onNoteOn()
{
	local n = Message.getNoteNumber();
	if (v < 27)
		Message.ignoreEvent(true);
	Synth.addNoteOn(1, n + 7, v, 0);
	Console.print("Note: " + n);
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 30)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
