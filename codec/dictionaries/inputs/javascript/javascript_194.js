Content.makeFrontInterface(900, 600);

include("LookAndFeel.js");

const var PadSwellModulator = Synth.getModulator("Pad Swell");
const var FluteSoftEffect = Synth.getEffect("Flute Soft");
const var ViolinsSoftEffect = Synth.getEffect("Violins Soft");
const var MusicBoxSpiccatoChildSynth = Synth.getChildSynth("Music Box Spiccato");

const var Image1 = Content.addImage("Image1", 323, 495);
Image1.set("fileName", "{PROJECT_FOLDER}background.png");

const var ComboBox2 = Content.addComboBox("ComboBox2", 744, 72);
ComboBox2.set("defaultValue", 1);
ComboBox2.set("items", "Sustain\nTremolo\nOpen\nMuted\nLegato\nSwell");

inline function onComboBox2Control(component, value)
{
	if (value)
		MusicBoxSpiccatoChildSynth.setAttribute(1, 1.0);
	else
		MusicBoxSpiccatoChildSynth.setAttribute(1, 0.0);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Panel3 = Content.addPanel("Panel3", 347, 386);
Panel3.set("bgColour", 0x46F0268B);

const var Image4 = Content.addImage("Image4", 89, 528);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}button.png");

const var Drive5 = Content.addKnob("Drive5", 50, 384);
Drive5.set("min", 0.0);
Drive5.set("max", 100.0);

inline function onDrive5Control(component, value)
{
	Console.print("Drive5: " + value);
};

Drive5.setControlCallback(onDrive5Control);

const var Panel1 = Content.addPanel("Panel1", 0, 0);
Panel1.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.8));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	local n = Message.getNoteNumber();
	Synth.addNoteOn(1, n + -12, v, 0);
	if (v < 24)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 127)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
