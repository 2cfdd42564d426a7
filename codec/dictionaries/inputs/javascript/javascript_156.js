Content.makeFrontInterface(700, 400);

include("Presets.js");

const var CelloPizzicatoModulator = Synth.getModulator("Cello Pizzicato");
const var SynthLeadLegatoModulator = Synth.getModulator("Synth Lead Legato");
const var MusicBoxShortMidiProcessor = Synth.getMidiProcessor("Music Box Short");

const var Sustain1 = Content.addKnob("Sustain1", 571, 291);
Sustain1.set("mode", "Pan");
Sustain1.set("min", -100.0);

inline function onSustain1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxShortMidiProcessor.setAttribute(0, v);
};

Sustain1.setControlCallback(onSustain1Control);

const var Volume2 = Content.addKnob("Volume2", 222, 130);
Volume2.set("mode", "Pan");
Volume2.set("style", "Vertical");
Volume2.set("text", "Volume");
Volume2.set("middlePosition", 0.0);
Volume2.set("max", 24.0);

inline function onVolume2Control(component, value)
{
	CelloPizzicatoModulator.setBypassed(!value);
};

Volume2.setControlCallback(onVolume2Control);

const var Image3 = Content.addImage("Image3", 209, 37);
Image3.set("fileName", "{PROJECT_FOLDER}background.png");
Image3.set("allowCallbacks", "No Callbacks");

const var Image4 = Content.addImage("Image4", 551, 285);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Panel16 = Content.addPanel("Panel16", 0, 0);
Panel16.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.76));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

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
	if (Message.getControllerNumber() == 123)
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
 
