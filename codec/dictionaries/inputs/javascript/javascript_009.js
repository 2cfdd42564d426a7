Content.makeFrontInterface(700, 400);

const var StringsLegatoEffect = Synth.getEffect("Strings Legato");
const var KalimbaMutedMidiProcessor = Synth.getMidiProcessor("Kalimba Muted");

const var Reverb1 = Content.addKnob("Reverb1", 18, 224);
Reverb1.set("style", "Horizontal");

inline function onReverb1Control(component, value)
{
	KalimbaMutedMidiProcessor.setAttribute(KalimbaMutedMidiProcessor.Frequency, value);
};

Reverb1.setControlCallback(onReverb1Control);

const var Label2 = Content.addLabel("Label2", 553, 142);
Label2.set("editable", false);
Label2.set("text", "Echo");

const var Volume3 = Content.addKnob("Volume3", 365, 123);
Volume3.set("text", "Volume");
Volume3.set("max", 20000.0);
Volume3.set("min", 0.0);
Volume3.set("middlePosition", 5000.0);
Volume3.set("style", "Vertical");
Volume3.set("stepSize", 0.1);

inline function onVolume3Control(component, value)
{
	if (value)
		StringsLegatoEffect.setAttribute(1, 1.0);
	else
		StringsLegatoEffect.setAttribute(1, 0.0);
};

Volume3.setControlCallback(onVolume3Control);

const var Label4 = Content.addLabel("Label4", 18, 146);
Label4.set("editable", false);
Label4.set("alignment", "centred");
Label4.set("text", "Wire");

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	
}
 
function onController()
{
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
 
