Content.makeFrontInterface(700, 400);

const var BrassHardModulator = Synth.getModulator("Brass Hard");
const var GuitarTremoloChildSynth = Synth.getChildSynth("Guitar Tremolo");
const var GuitarLongModulator = Synth.getModulator("Guitar Long");

const var Label1 = Content.addLabel("Label1", 507, 125);
Label1.set("editable", false);
Label1.set("fontSize", 14);
Label1.set("alignment", "centred");

const var Tone2 = Content.addKnob("Tone2", 66, 8);
Tone2.set("min", -100.0);
Tone2.set("style", "Vertical");
Tone2.set("mode", "Frequency");
Tone2.set("max", 0.0);
Tone2.set("stepSize", 0.01);
Tone2.set("text", "Tone");

inline function onTone2Control(component, value)
{
	BrassHardModulator.setAttribute(BrassHardModulator.Frequency, value);
};

Tone2.setControlCallback(onTone2Control);

const var Label3 = Content.addLabel("Label3", 124, 198);
Label3.set("text", "Ghost");
Label3.set("editable", false);

const var Tone4 = Content.addKnob("Tone4", 322, 199);
Tone4.set("mode", "Decibel");
Tone4.set("text", "Tone");
Tone4.set("max", 1.0);
Tone4.set("stepSize", 0.01);
Tone4.set("middlePosition", 0.25);

inline function onTone4Control(component, value)
{
	if (value)
		GuitarTremoloChildSynth.setAttribute(1, 1.0);
	else
		GuitarTremoloChildSynth.setAttribute(1, 0.0);
};

Tone4.setControlCallback(onTone4Control);

const var Label5 = Content.addLabel("Label5", 28, 208);
Label5.set("fontSize", 18);
Label5.set("text", "Tide");
Label5.set("alignment", "centred");

const var Delay6 = Content.addKnob("Delay6", 572, 333);
Delay6.set("style", "Vertical");
Delay6.set("middlePosition", 0.25);
Delay6.set("max", 1.0);

inline function onDelay6Control(component, value)
{
	GuitarTremoloChildSynth.setAttribute(GuitarTremoloChildSynth.Gain, value);
};

Delay6.setControlCallback(onDelay6Control);

function onNoteOn()
{
	Synth.addNoteOn(1, n + -12, v, 0);
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 104)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
