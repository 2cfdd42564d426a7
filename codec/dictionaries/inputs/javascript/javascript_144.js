Content.makeFrontInterface(800, 450);

include("Helpers.js");

const var FluteTremoloEffect = Synth.getEffect("Flute Tremolo");

const var Depth1 = Content.addKnob("Depth1", 386, 238);
Depth1.set("min", -100.0);
Depth1.set("text", "Depth");
Depth1.set("stepSize", 0.1);
Depth1.set("max", 0.0);

inline function onDepth1Control(component, value)
{
	FluteTremoloEffect.setBypassed(!value);
};

Depth1.setControlCallback(onDepth1Control);

const var Pan2 = Content.addKnob("Pan2", 345, 267);
Pan2.set("mode", "Frequency");
Pan2.set("style", "Knob");
Pan2.set("max", 20000.0);

inline function onPan2Control(component, value)
{
	FluteTremoloEffect.setBypassed(!value);
};

Pan2.setControlCallback(onPan2Control);

const var Delay3 = Content.addKnob("Delay3", 350, 2);
Delay3.set("text", "Delay");
Delay3.set("mode", "NormalizedPercentage");
Delay3.set("middlePosition", 0.25);
Delay3.set("style", "Knob");
Delay3.set("max", 1.0);

inline function onDelay3Control(component, value)
{
	Console.print("Delay3: " + value);
};

Delay3.setControlCallback(onDelay3Control);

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
	local v = Message.getVelocity();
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
 
