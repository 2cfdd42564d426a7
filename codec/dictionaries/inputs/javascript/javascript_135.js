Content.makeFrontInterface(1000, 650);

include("LookAndFeel.js");

const var PadLegatoModulator = Synth.getModulator("Pad Legato");
const var BellsShortModulator = Synth.getModulator("Bells Short");
const var TextureMutedChildSynth = Synth.getChildSynth("Texture Muted");
const var SynthLeadOpenMidiProcessor = Synth.getMidiProcessor("Synth Lead Open");

const var Label1 = Content.addLabel("Label1", 84, 568);
Label1.set("alignment", "centred");

const var Delay2 = Content.addKnob("Delay2", 756, 403);
Delay2.set("stepSize", 1);
Delay2.set("middlePosition", -25.0);
Delay2.set("style", "Knob");
Delay2.set("mode", "NormalizedPercentage");

inline function onDelay2Control(component, value)
{
	Console.print("Delay2: " + value);
};

Delay2.setControlCallback(onDelay2Control);

const var Mix3 = Content.addButton("Mix3", 674, 475);
Mix3.set("radioGroup", 3);

inline function onMix3Control(component, value)
{
	Console.print("Mix3: " + value);
};

Mix3.setControlCallback(onMix3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 127, 196);
ComboBox4.set("defaultValue", 1);

inline function onComboBox4Control(component, value)
{
	Console.print("ComboBox4: " + value);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Panel5 = Content.addPanel("Panel5", 734, 87);
Panel5.set("height", 52);
Panel5.set("bgColour", 0xDAFE402B);
Panel5.set("allowCallbacks", "Clicks & Hover");
Panel5.set("width", 330);

const var Depth6 = Content.addKnob("Depth6", 887, 269);
Depth6.set("style", "Knob");

inline function onDepth6Control(component, value)
{
	SynthLeadOpenMidiProcessor.setAttribute(SynthLeadOpenMidiProcessor.Release, value);
};

Depth6.setControlCallback(onDepth6Control);

const var Tone7 = Content.addButton("Tone7", 460, 38);
Tone7.set("radioGroup", 3);
Tone7.set("isMomentary", 0);
Tone7.set("text", "Tone");

inline function onTone7Control(component, value)
{
	TextureMutedChildSynth.setAttribute(TextureMutedChildSynth.Bypass, value);
};

Tone7.setControlCallback(onTone7Control);

function onNoteOn()
{
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 124)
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
 
