Content.makeFrontInterface(1000, 650);

include("LookAndFeel.js");

const var BellsLegatoEffect = Synth.getEffect("Bells Legato");
const var PadReleaseMidiProcessor = Synth.getMidiProcessor("Pad Release");

const var Image1 = Content.addImage("Image1", 529, 242);
Image1.set("allowCallbacks", "No Callbacks");

const var Reverb2 = Content.addKnob("Reverb2", 538, 262);
Reverb2.set("middlePosition", 0.25);

inline function onReverb2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsLegatoEffect.setAttribute(0, v);
};

Reverb2.setControlCallback(onReverb2Control);

const var Mix3 = Content.addKnob("Mix3", 357, 219);
Mix3.set("max", 20000.0);
Mix3.set("min", 0.0);
Mix3.set("middlePosition", 5000.0);
Mix3.set("style", "Knob");
Mix3.set("stepSize", 0.01);
Mix3.set("text", "Mix");

inline function onMix3Control(component, value)
{
	Console.print("Mix3: " + value);
};

Mix3.setControlCallback(onMix3Control);

const var Drive4 = Content.addButton("Drive4", 613, 179);
Drive4.set("text", "Drive");

inline function onDrive4Control(component, value)
{
	if (value)
		BellsLegatoEffect.setAttribute(1, 1.0);
	else
		BellsLegatoEffect.setAttribute(1, 0.0);
};

Drive4.setControlCallback(onDrive4Control);

const var Mix5 = Content.addKnob("Mix5", 826, 41);
Mix5.set("mode", "Pan");
Mix5.set("max", 24.0);
Mix5.set("text", "Mix");
Mix5.set("middlePosition", 0.0);
Mix5.set("min", -24.0);

inline function onMix5Control(component, value)
{
	Console.print("Mix5: " + value);
};

Mix5.setControlCallback(onMix5Control);

const var Label6 = Content.addLabel("Label6", 379, 154);
Label6.set("text", "Wire");

const var Image7 = Content.addImage("Image7", 820, 562);
Image7.set("allowCallbacks", "No Callbacks");

const var Volume8 = Content.addButton("Volume8", 299, 300);
Volume8.set("isMomentary", 0);
Volume8.set("radioGroup", 1);
Volume8.set("text", "Volume");

inline function onVolume8Control(component, value)
{
	Console.print("Volume8: " + value);
};

Volume8.setControlCallback(onVolume8Control);

const var Attack9 = Content.addKnob("Attack9", 606, 397);
Attack9.set("middlePosition", -25.0);
Attack9.set("style", "Horizontal");
Attack9.set("min", -100.0);

inline function onAttack9Control(component, value)
{
	if (value)
		PadReleaseMidiProcessor.setAttribute(1, 1.0);
	else
		PadReleaseMidiProcessor.setAttribute(1, 0.0);
};

Attack9.setControlCallback(onAttack9Control);

const var Drive10 = Content.addKnob("Drive10", 461, 248);
Drive10.set("style", "Knob");

inline function onDrive10Control(component, value)
{
	BellsLegatoEffect.setAttribute(BellsLegatoEffect.Release, value);
};

Drive10.setControlCallback(onDrive10Control);

const var Release11 = Content.addKnob("Release11", 646, 425);
Release11.set("text", "Release");
Release11.set("style", "Knob");
Release11.set("min", 0.0);
Release11.set("stepSize", 0.1);
Release11.set("middlePosition", 0.25);
Release11.set("mode", "NormalizedPercentage");

inline function onRelease11Control(component, value)
{
	BellsLegatoEffect.setAttribute(BellsLegatoEffect.Attack, value);
};

Release11.setControlCallback(onRelease11Control);

const var Panel12 = Content.addPanel("Panel12", 711, 209);
Panel12.set("bgColour", 0xCC84EEED);

const var Pan13 = Content.addKnob("Pan13", 324, 433);
Pan13.set("min", 0.0);
Pan13.set("middlePosition", 0.25);

inline function onPan13Control(component, value)
{
	PadReleaseMidiProcessor.setAttribute(PadReleaseMidiProcessor.Gain, value);
};

Pan13.setControlCallback(onPan13Control);

Synth.startTimer(0.1);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
	Message.ignoreEvent(false);
}
 
function onController()
{
	
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
