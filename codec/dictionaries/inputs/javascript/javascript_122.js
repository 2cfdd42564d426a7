Content.makeFrontInterface(1000, 650);

include("Keyboard.js");

const var DulcimerMutedSampler = Synth.getSampler("Dulcimer Muted");

const var Label1 = Content.addLabel("Label1", 151, 570);
Label1.set("editable", false);
Label1.set("text", "Silver");
Label1.set("fontSize", 16);

const var Panel2 = Content.addPanel("Panel2", 701, 150);
Panel2.set("width", 344);
Panel2.set("allowCallbacks", "Clicks & Hover");

const var Image3 = Content.addImage("Image3", 480, 589);
Image3.set("allowCallbacks", "No Callbacks");

const var Label4 = Content.addLabel("Label4", 43, 569);
Label4.set("text", "Ghost");
Label4.set("alignment", "centred");
Label4.set("editable", false);

const var Sustain5 = Content.addKnob("Sustain5", 149, 534);
Sustain5.set("style", "Vertical");
Sustain5.set("middlePosition", -25.0);
Sustain5.set("mode", "Frequency");
Sustain5.set("text", "Sustain");
Sustain5.set("stepSize", 0.1);
Sustain5.set("min", -100.0);

inline function onSustain5Control(component, value)
{
	if (value)
		DulcimerMutedSampler.setAttribute(1, 1.0);
	else
		DulcimerMutedSampler.setAttribute(1, 0.0);
};

Sustain5.setControlCallback(onSustain5Control);

const var Image6 = Content.addImage("Image6", 592, 585);
Image6.set("allowCallbacks", "No Callbacks");

const var Tone7 = Content.addKnob("Tone7", 570, 28);
Tone7.set("text", "Tone");

inline function onTone7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DulcimerMutedSampler.setAttribute(0, v);
};

Tone7.setControlCallback(onTone7Control);

const var Reverb8 = Content.addKnob("Reverb8", 95, 294);
Reverb8.set("middlePosition", 0.25);
Reverb8.set("stepSize", 0.1);
Reverb8.set("text", "Reverb");
Reverb8.set("min", 0.0);
Reverb8.set("max", 1.0);
Reverb8.set("style", "Horizontal");
Reverb8.set("mode", "Linear");

inline function onReverb8Control(component, value)
{
	Console.print("Reverb8: " + value);
};

Reverb8.setControlCallback(onReverb8Control);

const var Tone9 = Content.addKnob("Tone9", 750, 588);
Tone9.set("min", 0.0);
Tone9.set("middlePosition", 5000.0);
Tone9.set("style", "Vertical");
Tone9.set("text", "Tone");

inline function onTone9Control(component, value)
{
	DulcimerMutedSampler.setAttribute(DulcimerMutedSampler.Attack, value);
};

Tone9.setControlCallback(onTone9Control);

const var Sustain10 = Content.addKnob("Sustain10", 270, 482);
Sustain10.set("text", "Sustain");
Sustain10.set("min", -24.0);
Sustain10.set("style", "Vertical");
Sustain10.set("stepSize", 0.01);
Sustain10.set("mode", "Pan");
Sustain10.set("max", 24.0);

inline function onSustain10Control(component, value)
{
	DulcimerMutedSampler.setAttribute(DulcimerMutedSampler.Bypass, value);
};

Sustain10.setControlCallback(onSustain10Control);

const var Label11 = Content.addLabel("Label11", 847, 322);
Label11.set("text", "Stone");
Label11.set("alignment", "centred");
Label11.set("fontSize", 18);

const var ComboBox12 = Content.addComboBox("ComboBox12", 443, 465);
ComboBox12.set("items", "Swell\nRelease\nStaccato\nShort\nLegato");
ComboBox12.set("defaultValue", 1);

inline function onComboBox12Control(component, value)
{
	Console.print("ComboBox12: " + value);
};

ComboBox12.setControlCallback(onComboBox12Control);

function onNoteOn()
{
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 32)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
