Content.makeFrontInterface(700, 400);

include("LookAndFeel.js");

const var BrassLongSampler = Synth.getSampler("Brass Long");
const var OrganOpenSampler = Synth.getSampler("Organ Open");
const var StringsStaccatoModulator = Synth.getModulator("Strings Staccato");

const var Width1 = Content.addKnob("Width1", 170, 107);
Width1.set("mode", "Linear");
Width1.set("min", 0.0);

inline function onWidth1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BrassLongSampler.setAttribute(0, v);
};

Width1.setControlCallback(onWidth1Control);

const var Attack2 = Content.addKnob("Attack2", 192, 283);
Attack2.set("style", "Horizontal");
Attack2.set("max", 1.0);
Attack2.set("text", "Attack");
Attack2.set("min", 0.0);
Attack2.set("mode", "Decibel");
Attack2.set("middlePosition", 0.25);
Attack2.set("stepSize", 0.01);

inline function onAttack2Control(component, value)
{
	OrganOpenSampler.setAttribute(OrganOpenSampler.Attack, value);
};

Attack2.setControlCallback(onAttack2Control);

const var Volume3 = Content.addKnob("Volume3", 345, 58);
Volume3.set("max", 0.0);
Volume3.set("stepSize", 0.01);

inline function onVolume3Control(component, value)
{
	Console.print("Volume3: " + value);
};

Volume3.setControlCallback(onVolume3Control);

const var Delay4 = Content.addButton("Delay4", 412, 180);
Delay4.set("radioGroup", 0);

inline function onDelay4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	OrganOpenSampler.setAttribute(0, v);
};

Delay4.setControlCallback(onDelay4Control);

const var Cutoff5 = Content.addKnob("Cutoff5", 352, 24);
Cutoff5.set("stepSize", 1);

inline function onCutoff5Control(component, value)
{
	if (value)
		OrganOpenSampler.setAttribute(1, 1.0);
	else
		OrganOpenSampler.setAttribute(1, 0.0);
};

Cutoff5.setControlCallback(onCutoff5Control);

const var Label6 = Content.addLabel("Label6", 368, 81);
Label6.set("text", "Silver");

function onNoteOn()
{
	if (v < 23)
		Message.ignoreEvent(true);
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
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
