Content.makeFrontInterface(600, 500);

const var CelloPizzicatoSampler = Synth.getSampler("Cello Pizzicato");

const var Tone1 = Content.addKnob("Tone1", 349, 367);
Tone1.set("middlePosition", 25.0);
Tone1.set("mode", "Time");
Tone1.set("text", "Tone");

inline function onTone1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelloPizzicatoSampler.setAttribute(0, v);
};

Tone1.setControlCallback(onTone1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 208, 8);
ComboBox2.set("items", "Swell\nSustain\nMuted");
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	if (value)
		CelloPizzicatoSampler.setAttribute(1, 1.0);
	else
		CelloPizzicatoSampler.setAttribute(1, 0.0);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Panel3 = Content.addPanel("Panel3", 416, 438);
Panel3.set("width", 208);
Panel3.set("height", 162);
Panel3.set("bgColour", 0xF1C7965B);

const var Panel4 = Content.addPanel("Panel4", 132, 125);
Panel4.set("height", 297);

function onNoteOn()
{
	local v = Message.getVelocity();
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 7, v, 0);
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
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
