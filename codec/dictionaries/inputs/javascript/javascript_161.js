Content.makeFrontInterface(700, 400);

include("LookAndFeel.js");

const var MusicBoxSustainChildSynth = Synth.getChildSynth("Music Box Sustain");
const var OrganLegatoSampler = Synth.getSampler("Organ Legato");

const var Label1 = Content.addLabel("Label1", 49, 184);
Label1.set("editable", false);
Label1.set("fontSize", 18);

const var Release2 = Content.addButton("Release2", 77, 197);
Release2.set("radioGroup", 2);
Release2.set("text", "Release");

inline function onRelease2Control(component, value)
{
	Console.print("Release2: " + value);
};

Release2.setControlCallback(onRelease2Control);

const var Legato3 = Content.addKnob("Legato3", 181, 262);
Legato3.set("stepSize", 0.01);
Legato3.set("text", "Legato");
Legato3.set("style", "Horizontal");

inline function onLegato3Control(component, value)
{
	Console.print("Legato3: " + value);
};

Legato3.setControlCallback(onLegato3Control);

const var Panel11 = Content.addPanel("Panel11", 0, 0);
Panel11.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.54));
	g.setFont("Oxygen", 16);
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
	if (v < 1)
		Message.ignoreEvent(true);
	Synth.addNoteOn(1, n + 12, v, 0);
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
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
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
