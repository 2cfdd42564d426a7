Content.makeFrontInterface(1000, 650);

include("Presets.js");

const var GuitarHardMidiProcessor = Synth.getMidiProcessor("Guitar Hard");
const var CelloLegatoEffect = Synth.getEffect("Cello Legato");

const var Rate1 = Content.addKnob("Rate1", 709, 494);
Rate1.set("stepSize", 0.01);
Rate1.set("min", -100.0);
Rate1.set("style", "Horizontal");
Rate1.set("middlePosition", -25.0);
Rate1.set("max", 0.0);
Rate1.set("text", "Rate");

inline function onRate1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarHardMidiProcessor.setAttribute(0, v);
};

Rate1.setControlCallback(onRate1Control);

const var Tone2 = Content.addButton("Tone2", 47, 67);
Tone2.set("isMomentary", 0);
Tone2.set("text", "Tone");
Tone2.set("radioGroup", 0);

inline function onTone2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarHardMidiProcessor.setAttribute(0, v);
};

Tone2.setControlCallback(onTone2Control);

const var Panel3 = Content.addPanel("Panel3", 855, 157);
Panel3.set("height", 182);
Panel3.set("allowCallbacks", "Clicks & Hover");

const var Panel4 = Content.addPanel("Panel4", 4, 146);
Panel4.set("bgColour", 0x17991C1A);
Panel4.set("width", 279);
Panel4.set("height", 156);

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
	if (Message.getControllerNumber() == 101)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
