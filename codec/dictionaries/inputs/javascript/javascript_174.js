Content.makeFrontInterface(700, 400);

include("LookAndFeel.js");

const var CelestaShortSampler = Synth.getSampler("Celesta Short");
const var FluteLongEffect = Synth.getEffect("Flute Long");

const var Panel1 = Content.addPanel("Panel1", 257, 270);
Panel1.set("width", 242);

const var Tone2 = Content.addKnob("Tone2", 103, 15);
Tone2.set("middlePosition", 0.0);
Tone2.set("mode", "Time");
Tone2.set("text", "Tone");
Tone2.set("min", -24.0);
Tone2.set("style", "Knob");

inline function onTone2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteLongEffect.setAttribute(0, v);
};

Tone2.setControlCallback(onTone2Control);

const var Label3 = Content.addLabel("Label3", 384, 282);
Label3.set("alignment", "centred");
Label3.set("editable", false);

const var Panel4 = Content.addPanel("Panel4", 332, 4);
Panel4.set("allowCallbacks", "Clicks & Hover");
Panel4.set("bgColour", 0xC86ECBBB);

const var Decay5 = Content.addKnob("Decay5", 180, 280);
Decay5.set("middlePosition", 5000.0);
Decay5.set("style", "Vertical");
Decay5.set("mode", "Linear");

inline function onDecay5Control(component, value)
{
	CelestaShortSampler.setAttribute(CelestaShortSampler.Bypass, value);
};

Decay5.setControlCallback(onDecay5Control);

const var Width6 = Content.addButton("Width6", 81, 100);
Width6.set("text", "Width");

inline function onWidth6Control(component, value)
{
	if (value)
		CelestaShortSampler.setAttribute(1, 1.0);
	else
		CelestaShortSampler.setAttribute(1, 0.0);
};

Width6.setControlCallback(onWidth6Control);

const var Panel7 = Content.addPanel("Panel7", 0, 0);
Panel7.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.93));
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
 
