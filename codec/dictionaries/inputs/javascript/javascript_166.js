Content.makeFrontInterface(700, 400);

include("Sequencer.js");

const var PadPizzicatoSampler = Synth.getSampler("Pad Pizzicato");
const var FeltPianoShortSampler = Synth.getSampler("Felt Piano Short");
const var PianoHardChildSynth = Synth.getChildSynth("Piano Hard");

const var Width1 = Content.addKnob("Width1", 381, 6);
Width1.set("style", "Knob");
Width1.set("min", -24.0);
Width1.set("middlePosition", 0.0);
Width1.set("text", "Width");
Width1.set("stepSize", 1);
Width1.set("max", 24.0);
Width1.set("mode", "NormalizedPercentage");

inline function onWidth1Control(component, value)
{
	Console.print("Width1: " + value);
};

Width1.setControlCallback(onWidth1Control);

const var Label2 = Content.addLabel("Label2", 58, 194);
Label2.set("editable", false);
Label2.set("text", "Drift");

const var Sustain3 = Content.addKnob("Sustain3", 319, 178);
Sustain3.set("text", "Sustain");
Sustain3.set("max", 1.0);
Sustain3.set("style", "Vertical");

inline function onSustain3Control(component, value)
{
	FeltPianoShortSampler.setBypassed(!value);
};

Sustain3.setControlCallback(onSustain3Control);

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

Synth.startTimer(0.05);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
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
 
