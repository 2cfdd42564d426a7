Content.makeFrontInterface(800, 450);

include("Keyboard.js");

const var PianoSwellModulator = Synth.getModulator("Piano Swell");
const var TextureOpenMidiProcessor = Synth.getMidiProcessor("Texture Open");
const var DrumsSustainEffect = Synth.getEffect("Drums Sustain");

const var Label1 = Content.addLabel("Label1", 225, 286);
Label1.set("text", "Ghost");
Label1.set("alignment", "centred");
Label1.set("fontSize", 12);

const var Width2 = Content.addKnob("Width2", 494, 288);
Width2.set("text", "Width");
Width2.set("middlePosition", 5000.0);

inline function onWidth2Control(component, value)
{
	Console.print("Width2: " + value);
};

Width2.setControlCallback(onWidth2Control);

const var Image3 = Content.addImage("Image3", 163, 39);
Image3.set("allowCallbacks", "No Callbacks");

const var Panel18 = Content.addPanel("Panel18", 0, 0);
Panel18.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.88));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

const var laf = Engine.createGlobalScriptLookAndFeel();

laf.registerFunction("drawRotarySlider", function(g, obj)
{
	var a = obj.area;
	g.setColour(obj.bgColour);
	g.fillEllipse([a[0] + 2, a[1] + 2, a[2] - 4, a[3] - 4]);
	var start = 2.5;
	var end = start * 2 * obj.valueNormalized - start;
	g.rotate(end, [a[2] / 2, a[3] / 2]);
	g.setColour(obj.itemColour1);
	g.fillRoundedRectangle([a[2] / 2 - 2, 4, 4, a[3] / 4], 2.0);
});

function onNoteOn()
{
	if (v < 39)
		Message.ignoreEvent(true);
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
	Console.print(number.getId() + ": " + value);
}
 
