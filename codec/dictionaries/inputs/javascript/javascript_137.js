Content.makeFrontInterface(700, 400);

include("Helpers.js");

const var FluteShortSampler = Synth.getSampler("Flute Short");

const var Sustain1 = Content.addKnob("Sustain1", 113, 28);
Sustain1.set("mode", "NormalizedPercentage");
Sustain1.set("text", "Sustain");

inline function onSustain1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteShortSampler.setAttribute(0, v);
};

Sustain1.setControlCallback(onSustain1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 210, 31);
ComboBox2.set("defaultValue", 1);
ComboBox2.set("items", "Muted\nRelease\nPizzicato");

inline function onComboBox2Control(component, value)
{
	FluteShortSampler.setAttribute(FluteShortSampler.Bypass, value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Volume3 = Content.addKnob("Volume3", 421, 147);
Volume3.set("min", 0.0);
Volume3.set("style", "Horizontal");
Volume3.set("text", "Volume");

inline function onVolume3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteShortSampler.setAttribute(0, v);
};

Volume3.setControlCallback(onVolume3Control);

const var Depth4 = Content.addKnob("Depth4", 545, 40);
Depth4.set("style", "Knob");
Depth4.set("max", 24.0);
Depth4.set("middlePosition", 0.0);
Depth4.set("min", -24.0);
Depth4.set("stepSize", 0.01);
Depth4.set("text", "Depth");
Depth4.set("mode", "Pan");

inline function onDepth4Control(component, value)
{
	if (value)
		FluteShortSampler.setAttribute(1, 1.0);
	else
		FluteShortSampler.setAttribute(1, 0.0);
};

Depth4.setControlCallback(onDepth4Control);

const var Depth5 = Content.addKnob("Depth5", 564, 209);
Depth5.set("text", "Depth");

inline function onDepth5Control(component, value)
{
	FluteShortSampler.setBypassed(!value);
};

Depth5.setControlCallback(onDepth5Control);

const var Panel7 = Content.addPanel("Panel7", 0, 0);
Panel7.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.53));
	g.setFont("Oxygen", 14);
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

Synth.startTimer(0.5);

function onNoteOn()
{
	if (v < 23)
		Message.ignoreEvent(true);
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
}
 
function onControl(number, value)
{
	
}
 
