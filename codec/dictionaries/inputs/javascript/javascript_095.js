Content.makeFrontInterface(1000, 650);

const var FeltPianoOpenMidiProcessor = Synth.getMidiProcessor("Felt Piano Open");
const var PianoPizzicatoChildSynth = Synth.getChildSynth("Piano Pizzicato");
const var KalimbaMutedChildSynth = Synth.getChildSynth("Kalimba Muted");
const var FeltPianoSoftChildSynth = Synth.getChildSynth("Felt Piano Soft");

const var ComboBox1 = Content.addComboBox("ComboBox1", 61, 264);
ComboBox1.set("defaultValue", 1);

inline function onComboBox1Control(component, value)
{
	FeltPianoSoftChildSynth.setBypassed(!value);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Panel2 = Content.addPanel("Panel2", 15, 95);
Panel2.set("allowCallbacks", "Clicks & Hover");
Panel2.set("bgColour", 0xC4371F19);

const var Rate3 = Content.addButton("Rate3", 121, 224);
Rate3.set("isMomentary", 1);
Rate3.set("text", "Rate");

inline function onRate3Control(component, value)
{
	Console.print("Rate3: " + value);
};

Rate3.setControlCallback(onRate3Control);

const var Decay4 = Content.addKnob("Decay4", 187, 370);
Decay4.set("mode", "Time");
Decay4.set("min", -100.0);
Decay4.set("text", "Decay");

inline function onDecay4Control(component, value)
{
	FeltPianoSoftChildSynth.setAttribute(FeltPianoSoftChildSynth.Attack, value);
};

Decay4.setControlCallback(onDecay4Control);

const var Label5 = Content.addLabel("Label5", 76, 185);
Label5.set("fontSize", 14);
Label5.set("text", "Night");

const var Label6 = Content.addLabel("Label6", 326, 256);
Label6.set("fontSize", 14);
Label6.set("text", "Dust");
Label6.set("alignment", "centred");
Label6.set("editable", false);

const var Label7 = Content.addLabel("Label7", 61, 198);
Label7.set("alignment", "centred");
Label7.set("text", "Stone");

const var Panel8 = Content.addPanel("Panel8", 743, 422);
Panel8.set("bgColour", 0xB8C301F7);
Panel8.set("height", 241);

function onNoteOn()
{
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 48)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
