Content.makeFrontInterface(1000, 650);

include("LookAndFeel.js");

const var SynthLeadSustainChildSynth = Synth.getChildSynth("Synth Lead Sustain");
const var TexturePizzicatoChildSynth = Synth.getChildSynth("Texture Pizzicato");

const var Legato1 = Content.addKnob("Legato1", 204, 404);
Legato1.set("stepSize", 0.1);
Legato1.set("mode", "NormalizedPercentage");
Legato1.set("middlePosition", 25.0);
Legato1.set("style", "Vertical");
Legato1.set("max", 100.0);
Legato1.set("text", "Legato");

inline function onLegato1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TexturePizzicatoChildSynth.setAttribute(0, v);
};

Legato1.setControlCallback(onLegato1Control);

const var Pan2 = Content.addButton("Pan2", 459, 412);
Pan2.set("text", "Pan");

inline function onPan2Control(component, value)
{
	SynthLeadSustainChildSynth.setBypassed(!value);
};

Pan2.setControlCallback(onPan2Control);

const var Cutoff3 = Content.addKnob("Cutoff3", 723, 408);
Cutoff3.set("stepSize", 1);

inline function onCutoff3Control(component, value)
{
	TexturePizzicatoChildSynth.setBypassed(!value);
};

Cutoff3.setControlCallback(onCutoff3Control);

const var Legato4 = Content.addButton("Legato4", 716, 570);
Legato4.set("text", "Legato");
Legato4.set("isMomentary", 0);
Legato4.set("radioGroup", 0);

inline function onLegato4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TexturePizzicatoChildSynth.setAttribute(0, v);
};

Legato4.setControlCallback(onLegato4Control);

const var Label5 = Content.addLabel("Label5", 763, 380);
Label5.set("text", "Amber");
Label5.set("alignment", "centred");

const var Panel6 = Content.addPanel("Panel6", 86, 149);
Panel6.set("width", 223);
Panel6.set("height", 161);

const var Panel7 = Content.addPanel("Panel7", 66, 108);
Panel7.set("allowCallbacks", "Clicks & Hover");

const var Panel8 = Content.addPanel("Panel8", 742, 578);
Panel8.set("width", 335);

const var Rate9 = Content.addKnob("Rate9", 608, 146);
Rate9.set("mode", "Decibel");

inline function onRate9Control(component, value)
{
	if (value)
		TexturePizzicatoChildSynth.setAttribute(1, 1.0);
	else
		TexturePizzicatoChildSynth.setAttribute(1, 0.0);
};

Rate9.setControlCallback(onRate9Control);

const var Attack10 = Content.addKnob("Attack10", 900, 449);
Attack10.set("mode", "NormalizedPercentage");
Attack10.set("style", "Knob");

inline function onAttack10Control(component, value)
{
	TexturePizzicatoChildSynth.setAttribute(TexturePizzicatoChildSynth.Frequency, value);
};

Attack10.setControlCallback(onAttack10Control);

const var Delay11 = Content.addButton("Delay11", 51, 480);
Delay11.set("text", "Delay");
Delay11.set("isMomentary", 0);

inline function onDelay11Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadSustainChildSynth.setAttribute(0, v);
};

Delay11.setControlCallback(onDelay11Control);

const var Width12 = Content.addKnob("Width12", 289, 469);
Width12.set("min", 0.0);
Width12.set("text", "Width");
Width12.set("stepSize", 0.01);
Width12.set("max", 100.0);
Width12.set("style", "Horizontal");
Width12.set("mode", "Time");
Width12.set("middlePosition", 25.0);

inline function onWidth12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadSustainChildSynth.setAttribute(0, v);
};

Width12.setControlCallback(onWidth12Control);

const var Tone13 = Content.addKnob("Tone13", 81, 412);
Tone13.set("middlePosition", -25.0);

inline function onTone13Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadSustainChildSynth.setAttribute(0, v);
};

Tone13.setControlCallback(onTone13Control);

const var Depth14 = Content.addKnob("Depth14", 835, 448);
Depth14.set("middlePosition", 0.0);
Depth14.set("mode", "Decibel");
Depth14.set("stepSize", 1);
Depth14.set("style", "Knob");
Depth14.set("max", 24.0);
Depth14.set("text", "Depth");

inline function onDepth14Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadSustainChildSynth.setAttribute(0, v);
};

Depth14.setControlCallback(onDepth14Control);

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

Synth.startTimer(0.5);

function onNoteOn()
{
	if (v < 23)
		Message.ignoreEvent(true);
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
	Message.ignoreEvent(false);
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
	
}
 
