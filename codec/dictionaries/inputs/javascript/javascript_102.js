Content.makeFrontInterface(900, 600);

include("LookAndFeel.js");

const var KalimbaReleaseModulator = Synth.getModulator("Kalimba Release");
const var BellsShortChildSynth = Synth.getChildSynth("Bells Short");
const var VoiceStaccatoEffect = Synth.getEffect("Voice Staccato");
const var SynthLeadMutedEffect = Synth.getEffect("Synth Lead Muted");

const var Sustain1 = Content.addKnob("Sustain1", 36, 532);
Sustain1.set("min", -24.0);
Sustain1.set("stepSize", 0.1);
Sustain1.set("style", "Horizontal");
Sustain1.set("text", "Sustain");

inline function onSustain1Control(component, value)
{
	if (value)
		BellsShortChildSynth.setAttribute(1, 1.0);
	else
		BellsShortChildSynth.setAttribute(1, 0.0);
};

Sustain1.setControlCallback(onSustain1Control);

const var Image2 = Content.addImage("Image2", 170, 291);
Image2.set("fileName", "{PROJECT_FOLDER}background.png");
Image2.set("allowCallbacks", "No Callbacks");

const var Tone3 = Content.addKnob("Tone3", 427, 154);
Tone3.set("max", 0.0);
Tone3.set("min", -100.0);
Tone3.set("style", "Knob");
Tone3.set("stepSize", 1);
Tone3.set("middlePosition", -25.0);
Tone3.set("mode", "Frequency");

inline function onTone3Control(component, value)
{
	BellsShortChildSynth.setBypassed(!value);
};

Tone3.setControlCallback(onTone3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 4, 320);
ComboBox4.set("items", "Sustain\nSoft");

inline function onComboBox4Control(component, value)
{
	Console.print("ComboBox4: " + value);
};

ComboBox4.setControlCallback(onComboBox4Control);

Synth.startTimer(0.05);

function onNoteOn()
{
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
}
 
function onController()
{
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
