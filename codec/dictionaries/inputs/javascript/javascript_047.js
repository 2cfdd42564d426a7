Content.makeFrontInterface(1000, 650);

include("Sequencer.js");

const var CelloReleaseModulator = Synth.getModulator("Cello Release");
const var PianoOpenModulator = Synth.getModulator("Piano Open");
const var FeltPianoSoftSampler = Synth.getSampler("Felt Piano Soft");
const var KalimbaShortModulator = Synth.getModulator("Kalimba Short");

const var Volume1 = Content.addKnob("Volume1", 282, 531);
Volume1.set("style", "Vertical");
Volume1.set("stepSize", 1);
Volume1.set("middlePosition", 0.25);
Volume1.set("mode", "Pan");
Volume1.set("min", 0.0);
Volume1.set("text", "Volume");

inline function onVolume1Control(component, value)
{
	if (value)
		CelloReleaseModulator.setAttribute(1, 1.0);
	else
		CelloReleaseModulator.setAttribute(1, 0.0);
};

Volume1.setControlCallback(onVolume1Control);

const var Image2 = Content.addImage("Image2", 602, 176);
Image2.set("fileName", "{PROJECT_FOLDER}background.png");

const var ComboBox3 = Content.addComboBox("ComboBox3", 867, 236);
ComboBox3.set("defaultValue", 1);
ComboBox3.set("items", "Soft\nSustain\nHard\nPizzicato");

inline function onComboBox3Control(component, value)
{
	FeltPianoSoftSampler.setBypassed(!value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Image4 = Content.addImage("Image4", 373, 107);
Image4.set("fileName", "{PROJECT_FOLDER}background.png");
Image4.set("allowCallbacks", "No Callbacks");

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	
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
 
