Content.makeFrontInterface(1000, 650);

include("Presets.js");

const var HarpSwellModulator = Synth.getModulator("Harp Swell");
const var FluteMutedEffect = Synth.getEffect("Flute Muted");
const var PadOpenMidiProcessor = Synth.getMidiProcessor("Pad Open");
const var DrumsSpiccatoModulator = Synth.getModulator("Drums Spiccato");

const var Width1 = Content.addButton("Width1", 895, 430);
Width1.set("radioGroup", 2);
Width1.set("isMomentary", 1);
Width1.set("text", "Width");

inline function onWidth1Control(component, value)
{
	Console.print("Width1: " + value);
};

Width1.setControlCallback(onWidth1Control);

const var Drive2 = Content.addKnob("Drive2", 567, 570);
Drive2.set("stepSize", 0.01);
Drive2.set("text", "Drive");
Drive2.set("max", 0.0);
Drive2.set("style", "Vertical");
Drive2.set("mode", "Time");

inline function onDrive2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	HarpSwellModulator.setAttribute(0, v);
};

Drive2.setControlCallback(onDrive2Control);

const var Label3 = Content.addLabel("Label3", 325, 18);
Label3.set("text", "Drift");
Label3.set("fontSize", 14);
Label3.set("alignment", "centred");

const var Panel7 = Content.addPanel("Panel7", 0, 0);
Panel7.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.86));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	Synth.addNoteOn(1, n + 12, v, 0);
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
}
 
function onController()
{
	
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
