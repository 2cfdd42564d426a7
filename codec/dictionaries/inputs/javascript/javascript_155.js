Content.makeFrontInterface(1000, 650);

include("Presets.js");

const var BassStaccatoModulator = Synth.getModulator("Bass Staccato");
const var PianoReleaseModulator = Synth.getModulator("Piano Release");
const var FeltPianoSwellChildSynth = Synth.getChildSynth("Felt Piano Swell");
const var DulcimerStaccatoModulator = Synth.getModulator("Dulcimer Staccato");

const var Label1 = Content.addLabel("Label1", 537, 560);
Label1.set("fontSize", 14);
Label1.set("alignment", "centred");
Label1.set("editable", false);
Label1.set("text", "River");

const var ComboBox2 = Content.addComboBox("ComboBox2", 862, 336);
ComboBox2.set("defaultValue", 1);
ComboBox2.set("items", "Soft\nStaccato\nMuted\nHard\nSustain\nOpen");

inline function onComboBox2Control(component, value)
{
	DulcimerStaccatoModulator.setBypassed(!value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Width3 = Content.addKnob("Width3", 512, 492);
Width3.set("min", -100.0);

inline function onWidth3Control(component, value)
{
	Console.print("Width3: " + value);
};

Width3.setControlCallback(onWidth3Control);

const var Depth4 = Content.addButton("Depth4", 887, 49);
Depth4.set("isMomentary", 0);
Depth4.set("text", "Depth");
Depth4.set("radioGroup", 3);

inline function onDepth4Control(component, value)
{
	Console.print("Depth4: " + value);
};

Depth4.setControlCallback(onDepth4Control);

function onNoteOn()
{
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 111)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	
}
 
