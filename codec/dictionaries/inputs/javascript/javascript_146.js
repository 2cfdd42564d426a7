Content.makeFrontInterface(600, 500);

include("Helpers.js");

const var MarimbaSustainMidiProcessor = Synth.getMidiProcessor("Marimba Sustain");

const var Glide1 = Content.addButton("Glide1", 383, 392);
Glide1.set("text", "Glide");

inline function onGlide1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MarimbaSustainMidiProcessor.setAttribute(0, v);
};

Glide1.setControlCallback(onGlide1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 44, 5);
ComboBox2.set("items", "Swell\nPizzicato\nLegato");

inline function onComboBox2Control(component, value)
{
	if (value)
		MarimbaSustainMidiProcessor.setAttribute(1, 1.0);
	else
		MarimbaSustainMidiProcessor.setAttribute(1, 0.0);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Image3 = Content.addImage("Image3", 492, 61);
Image3.set("fileName", "{PROJECT_FOLDER}button.png");

const var Panel4 = Content.addPanel("Panel4", 438, 196);
Panel4.set("width", 142);

Synth.startTimer(0.1);

function onNoteOn()
{
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 39)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
