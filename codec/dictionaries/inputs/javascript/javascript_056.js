Content.makeFrontInterface(700, 400);

include("Keyboard.js");

const var FluteSpiccatoChildSynth = Synth.getChildSynth("Flute Spiccato");
const var GlassPizzicatoSampler = Synth.getSampler("Glass Pizzicato");
const var HarpLegatoChildSynth = Synth.getChildSynth("Harp Legato");
const var BellsTremoloEffect = Synth.getEffect("Bells Tremolo");

const var ComboBox1 = Content.addComboBox("ComboBox1", 331, 215);
ComboBox1.set("items", "Long\nRelease\nShort");

inline function onComboBox1Control(component, value)
{
	Console.print("ComboBox1: " + value);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Pan2 = Content.addKnob("Pan2", 44, 180);
Pan2.set("middlePosition", 0.0);
Pan2.set("style", "Vertical");

inline function onPan2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GlassPizzicatoSampler.setAttribute(0, v);
};

Pan2.setControlCallback(onPan2Control);

const var Glide3 = Content.addKnob("Glide3", 505, 244);
Glide3.set("min", 0.0);
Glide3.set("mode", "Frequency");
Glide3.set("stepSize", 0.01);
Glide3.set("style", "Vertical");

inline function onGlide3Control(component, value)
{
	GlassPizzicatoSampler.setAttribute(GlassPizzicatoSampler.Attack, value);
};

Glide3.setControlCallback(onGlide3Control);

const var Attack4 = Content.addKnob("Attack4", 282, 200);
Attack4.set("middlePosition", 0.25);
Attack4.set("mode", "Time");

inline function onAttack4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	HarpLegatoChildSynth.setAttribute(0, v);
};

Attack4.setControlCallback(onAttack4Control);

const var Legato5 = Content.addButton("Legato5", 265, 15);
Legato5.set("radioGroup", 1);
Legato5.set("text", "Legato");

inline function onLegato5Control(component, value)
{
	GlassPizzicatoSampler.setAttribute(GlassPizzicatoSampler.Frequency, value);
};

Legato5.setControlCallback(onLegato5Control);

const var Attack6 = Content.addButton("Attack6", 574, 194);
Attack6.set("radioGroup", 0);

inline function onAttack6Control(component, value)
{
	Console.print("Attack6: " + value);
};

Attack6.setControlCallback(onAttack6Control);

const var Decay7 = Content.addKnob("Decay7", 81, 134);
Decay7.set("text", "Decay");
Decay7.set("max", 1.0);
Decay7.set("min", 0.0);
Decay7.set("style", "Horizontal");

inline function onDecay7Control(component, value)
{
	BellsTremoloEffect.setBypassed(!value);
};

Decay7.setControlCallback(onDecay7Control);

const var Panel8 = Content.addPanel("Panel8", 549, 88);
Panel8.set("width", 217);
Panel8.set("allowCallbacks", "Clicks & Hover");
Panel8.set("height", 56);

const var Mix9 = Content.addKnob("Mix9", 451, 201);
Mix9.set("style", "Vertical");
Mix9.set("max", 20000.0);
Mix9.set("mode", "NormalizedPercentage");

inline function onMix9Control(component, value)
{
	FluteSpiccatoChildSynth.setAttribute(FluteSpiccatoChildSynth.Attack, value);
};

Mix9.setControlCallback(onMix9Control);

const var Width10 = Content.addKnob("Width10", 49, 74);
Width10.set("min", -100.0);
Width10.set("text", "Width");

inline function onWidth10Control(component, value)
{
	GlassPizzicatoSampler.setAttribute(GlassPizzicatoSampler.Gain, value);
};

Width10.setControlCallback(onWidth10Control);

const var Panel11 = Content.addPanel("Panel11", 171, 165);
Panel11.set("height", 134);

const var Release12 = Content.addKnob("Release12", 38, 27);
Release12.set("style", "Horizontal");
Release12.set("text", "Release");
Release12.set("middlePosition", -25.0);

inline function onRelease12Control(component, value)
{
	BellsTremoloEffect.setBypassed(!value);
};

Release12.setControlCallback(onRelease12Control);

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
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
	Synth.addNoteOn(1, n + 12, v, 0);
	if (v < 35)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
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
 
