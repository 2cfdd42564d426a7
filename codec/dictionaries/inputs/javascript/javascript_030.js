Content.makeFrontInterface(800, 450);

include("LookAndFeel.js");

const var DulcimerSpiccatoModulator = Synth.getModulator("Dulcimer Spiccato");
const var KalimbaPizzicatoSampler = Synth.getSampler("Kalimba Pizzicato");
const var CelestaMutedChildSynth = Synth.getChildSynth("Celesta Muted");
const var DulcimerSoftChildSynth = Synth.getChildSynth("Dulcimer Soft");

const var Tone1 = Content.addKnob("Tone1", 569, 373);
Tone1.set("mode", "Linear");

inline function onTone1Control(component, value)
{
	if (value)
		DulcimerSpiccatoModulator.setAttribute(1, 1.0);
	else
		DulcimerSpiccatoModulator.setAttribute(1, 0.0);
};

Tone1.setControlCallback(onTone1Control);

const var Image2 = Content.addImage("Image2", 420, 277);
Image2.set("fileName", "{PROJECT_FOLDER}button.png");
Image2.set("allowCallbacks", "No Callbacks");

const var Tone3 = Content.addKnob("Tone3", 32, 170);
Tone3.set("style", "Horizontal");
Tone3.set("middlePosition", 0.0);
Tone3.set("min", -24.0);
Tone3.set("max", 24.0);
Tone3.set("stepSize", 1);
Tone3.set("text", "Tone");
Tone3.set("mode", "Time");

inline function onTone3Control(component, value)
{
	if (value)
		DulcimerSpiccatoModulator.setAttribute(1, 1.0);
	else
		DulcimerSpiccatoModulator.setAttribute(1, 0.0);
};

Tone3.setControlCallback(onTone3Control);

function onNoteOn()
{
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 85)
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
 
