Content.makeFrontInterface(800, 450);

include("Keyboard.js");

const var GuitarSwellModulator = Synth.getModulator("Guitar Swell");
const var SynthLeadMutedMidiProcessor = Synth.getMidiProcessor("Synth Lead Muted");
const var DrumsLongMidiProcessor = Synth.getMidiProcessor("Drums Long");

const var Rate1 = Content.addButton("Rate1", 360, 361);
Rate1.set("text", "Rate");
Rate1.set("radioGroup", 2);

inline function onRate1Control(component, value)
{
	Console.print("Rate1: " + value);
};

Rate1.setControlCallback(onRate1Control);

const var Label2 = Content.addLabel("Label2", 656, 212);
Label2.set("text", "Morning");
Label2.set("fontSize", 14);
Label2.set("editable", false);
Label2.set("alignment", "centred");

const var Decay3 = Content.addKnob("Decay3", 582, 210);
Decay3.set("middlePosition", 0.25);
Decay3.set("style", "Vertical");
Decay3.set("min", 0.0);

inline function onDecay3Control(component, value)
{
	SynthLeadMutedMidiProcessor.setAttribute(SynthLeadMutedMidiProcessor.Attack, value);
};

Decay3.setControlCallback(onDecay3Control);

const var Mix4 = Content.addKnob("Mix4", 70, 320);
Mix4.set("mode", "Time");
Mix4.set("min", 0.0);
Mix4.set("style", "Vertical");
Mix4.set("max", 100.0);
Mix4.set("middlePosition", 25.0);
Mix4.set("text", "Mix");
Mix4.set("stepSize", 0.1);

inline function onMix4Control(component, value)
{
	Console.print("Mix4: " + value);
};

Mix4.setControlCallback(onMix4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 286, 189);
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	Console.print("ComboBox5: " + value);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var ComboBox6 = Content.addComboBox("ComboBox6", 309, 215);
ComboBox6.set("defaultValue", 1);

inline function onComboBox6Control(component, value)
{
	if (value)
		SynthLeadMutedMidiProcessor.setAttribute(1, 1.0);
	else
		SynthLeadMutedMidiProcessor.setAttribute(1, 0.0);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Width7 = Content.addButton("Width7", 347, 59);
Width7.set("radioGroup", 0);
Width7.set("isMomentary", 1);

inline function onWidth7Control(component, value)
{
	SynthLeadMutedMidiProcessor.setBypassed(!value);
};

Width7.setControlCallback(onWidth7Control);

const var Label8 = Content.addLabel("Label8", 641, 93);
Label8.set("editable", false);
Label8.set("alignment", "centred");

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
	if (Message.getControllerNumber() == 119)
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
 
