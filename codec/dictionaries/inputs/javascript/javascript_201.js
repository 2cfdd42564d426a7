Content.makeFrontInterface(700, 400);

include("Presets.js");

const var TextureSustainEffect = Synth.getEffect("Texture Sustain");
const var MusicBoxLongModulator = Synth.getModulator("Music Box Long");
const var PianoOpenSampler = Synth.getSampler("Piano Open");
const var MusicBoxLegatoMidiProcessor = Synth.getMidiProcessor("Music Box Legato");

const var Glide1 = Content.addKnob("Glide1", 65, 195);
Glide1.set("min", -24.0);
Glide1.set("stepSize", 0.1);
Glide1.set("style", "Vertical");
Glide1.set("mode", "NormalizedPercentage");

inline function onGlide1Control(component, value)
{
	Console.print("Glide1: " + value);
};

Glide1.setControlCallback(onGlide1Control);

const var Label2 = Content.addLabel("Label2", 18, 197);
Label2.set("text", "Glow");
Label2.set("editable", false);
Label2.set("fontSize", 14);

const var Mix3 = Content.addButton("Mix3", 480, 259);
Mix3.set("text", "Mix");
Mix3.set("radioGroup", 1);

inline function onMix3Control(component, value)
{
	MusicBoxLongModulator.setBypassed(!value);
};

Mix3.setControlCallback(onMix3Control);

const var Panel4 = Content.addPanel("Panel4", 221, 228);
Panel4.set("bgColour", 0x47F91973);
Panel4.set("height", 118);

const var Drive5 = Content.addButton("Drive5", 586, 110);
Drive5.set("radioGroup", 0);

inline function onDrive5Control(component, value)
{
	Console.print("Drive5: " + value);
};

Drive5.setControlCallback(onDrive5Control);

const var Reverb6 = Content.addButton("Reverb6", 578, 326);
Reverb6.set("radioGroup", 1);
Reverb6.set("isMomentary", 0);
Reverb6.set("text", "Reverb");

inline function onReverb6Control(component, value)
{
	PianoOpenSampler.setAttribute(PianoOpenSampler.Attack, value);
};

Reverb6.setControlCallback(onReverb6Control);

const var Attack7 = Content.addKnob("Attack7", 313, 180);
Attack7.set("style", "Horizontal");
Attack7.set("mode", "Time");
Attack7.set("text", "Attack");
Attack7.set("min", 0.0);
Attack7.set("middlePosition", 25.0);

inline function onAttack7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoOpenSampler.setAttribute(0, v);
};

Attack7.setControlCallback(onAttack7Control);

const var ComboBox8 = Content.addComboBox("ComboBox8", 588, 100);
ComboBox8.set("defaultValue", 1);

inline function onComboBox8Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxLongModulator.setAttribute(0, v);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Tone9 = Content.addButton("Tone9", 507, 253);
Tone9.set("radioGroup", 0);
Tone9.set("isMomentary", 1);
Tone9.set("text", "Tone");

inline function onTone9Control(component, value)
{
	TextureSustainEffect.setBypassed(!value);
};

Tone9.setControlCallback(onTone9Control);

function onNoteOn()
{
	Synth.addNoteOn(1, n + 12, v, 0);
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 103)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
