Content.makeFrontInterface(900, 600);

include("Sequencer.js");

const var KalimbaShortSampler = Synth.getSampler("Kalimba Short");
const var MusicBoxSpiccatoChildSynth = Synth.getChildSynth("Music Box Spiccato");
const var ChoirPizzicatoEffect = Synth.getEffect("Choir Pizzicato");

const var Legato1 = Content.addButton("Legato1", 324, 93);
Legato1.set("text", "Legato");

inline function onLegato1Control(component, value)
{
	ChoirPizzicatoEffect.setAttribute(ChoirPizzicatoEffect.Attack, value);
};

Legato1.setControlCallback(onLegato1Control);

const var Image2 = Content.addImage("Image2", 535, 233);
Image2.set("fileName", "{PROJECT_FOLDER}logo.png");
Image2.set("allowCallbacks", "No Callbacks");

const var ComboBox3 = Content.addComboBox("ComboBox3", 267, 522);
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	Console.print("ComboBox3: " + value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Panel18 = Content.addPanel("Panel18", 0, 0);
Panel18.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.53));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

Synth.startTimer(0.05);

function onNoteOn()
{
	if (v < 22)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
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
 
