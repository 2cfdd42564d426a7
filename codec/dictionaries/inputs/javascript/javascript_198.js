Content.makeFrontInterface(700, 400);

include("Sequencer.js");

const var MusicBoxStaccatoMidiProcessor = Synth.getMidiProcessor("Music Box Staccato");
const var VoiceTremoloChildSynth = Synth.getChildSynth("Voice Tremolo");

const var Image1 = Content.addImage("Image1", 526, 251);
Image1.set("fileName", "{PROJECT_FOLDER}button.png");

const var Sustain2 = Content.addKnob("Sustain2", 533, 143);
Sustain2.set("text", "Sustain");
Sustain2.set("max", 100.0);

inline function onSustain2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxStaccatoMidiProcessor.setAttribute(0, v);
};

Sustain2.setControlCallback(onSustain2Control);

const var Image3 = Content.addImage("Image3", 258, 170);
Image3.set("fileName", "{PROJECT_FOLDER}button.png");
Image3.set("allowCallbacks", "No Callbacks");

const var Panel4 = Content.addPanel("Panel4", 215, 329);
Panel4.set("allowCallbacks", "Clicks & Hover");
Panel4.set("width", 338);
Panel4.set("height", 295);

const var Release5 = Content.addButton("Release5", 315, 222);
Release5.set("text", "Release");
Release5.set("isMomentary", 0);

inline function onRelease5Control(component, value)
{
	MusicBoxStaccatoMidiProcessor.setAttribute(MusicBoxStaccatoMidiProcessor.Gain, value);
};

Release5.setControlCallback(onRelease5Control);

const var Delay6 = Content.addKnob("Delay6", 161, 27);
Delay6.set("mode", "Pan");

inline function onDelay6Control(component, value)
{
	MusicBoxStaccatoMidiProcessor.setAttribute(MusicBoxStaccatoMidiProcessor.Frequency, value);
};

Delay6.setControlCallback(onDelay6Control);

const var Mix7 = Content.addKnob("Mix7", 294, 52);
Mix7.set("text", "Mix");
Mix7.set("stepSize", 1);
Mix7.set("min", -100.0);

inline function onMix7Control(component, value)
{
	MusicBoxStaccatoMidiProcessor.setBypassed(!value);
};

Mix7.setControlCallback(onMix7Control);

const var Width8 = Content.addButton("Width8", 463, 300);
Width8.set("text", "Width");

inline function onWidth8Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	VoiceTremoloChildSynth.setAttribute(0, v);
};

Width8.setControlCallback(onWidth8Control);

const var ComboBox9 = Content.addComboBox("ComboBox9", 581, 139);
ComboBox9.set("defaultValue", 1);

inline function onComboBox9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxStaccatoMidiProcessor.setAttribute(0, v);
};

ComboBox9.setControlCallback(onComboBox9Control);

function onNoteOn()
{
	local n = Message.getNoteNumber();
	Console.print("Note: " + n);
	local v = Message.getVelocity();
	if (v < 17)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 121)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
