Content.makeFrontInterface(600, 500);

include("LookAndFeel.js");

const var DrumsStaccatoChildSynth = Synth.getChildSynth("Drums Staccato");
const var PadSustainModulator = Synth.getModulator("Pad Sustain");
const var HarpLegatoChildSynth = Synth.getChildSynth("Harp Legato");

const var Image1 = Content.addImage("Image1", 48, 265);
Image1.set("allowCallbacks", "No Callbacks");

const var Release2 = Content.addKnob("Release2", 256, 180);
Release2.set("middlePosition", 25.0);
Release2.set("style", "Vertical");

inline function onRelease2Control(component, value)
{
	if (value)
		PadSustainModulator.setAttribute(1, 1.0);
	else
		PadSustainModulator.setAttribute(1, 0.0);
};

Release2.setControlCallback(onRelease2Control);

const var Label3 = Content.addLabel("Label3", 263, 411);
Label3.set("text", "Hollow");

const var Cutoff4 = Content.addButton("Cutoff4", 96, 102);
Cutoff4.set("text", "Cutoff");

inline function onCutoff4Control(component, value)
{
	DrumsStaccatoChildSynth.setBypassed(!value);
};

Cutoff4.setControlCallback(onCutoff4Control);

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
	
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 93)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
