Content.makeFrontInterface(1000, 650);

include("Helpers.js");

const var KalimbaReleaseSampler = Synth.getSampler("Kalimba Release");

const var Pan1 = Content.addKnob("Pan1", 599, 28);
Pan1.set("max", 1.0);
Pan1.set("style", "Vertical");
Pan1.set("mode", "NormalizedPercentage");
Pan1.set("min", 0.0);
Pan1.set("stepSize", 0.1);
Pan1.set("middlePosition", 0.25);

inline function onPan1Control(component, value)
{
	Console.print("Pan1: " + value);
};

Pan1.setControlCallback(onPan1Control);

const var Volume2 = Content.addButton("Volume2", 50, 108);
Volume2.set("text", "Volume");
Volume2.set("isMomentary", 0);

inline function onVolume2Control(component, value)
{
	KalimbaReleaseSampler.setBypassed(!value);
};

Volume2.setControlCallback(onVolume2Control);

const var Reverb3 = Content.addKnob("Reverb3", 196, 376);
Reverb3.set("style", "Vertical");
Reverb3.set("middlePosition", 5000.0);
Reverb3.set("stepSize", 0.1);
Reverb3.set("mode", "NormalizedPercentage");
Reverb3.set("text", "Reverb");
Reverb3.set("min", 0.0);

inline function onReverb3Control(component, value)
{
	Console.print("Reverb3: " + value);
};

Reverb3.setControlCallback(onReverb3Control);

const var Width4 = Content.addKnob("Width4", 602, 442);
Width4.set("middlePosition", 0.0);
Width4.set("stepSize", 1);
Width4.set("max", 24.0);
Width4.set("text", "Width");
Width4.set("mode", "Frequency");

inline function onWidth4Control(component, value)
{
	if (value)
		KalimbaReleaseSampler.setAttribute(1, 1.0);
	else
		KalimbaReleaseSampler.setAttribute(1, 0.0);
};

Width4.setControlCallback(onWidth4Control);

const var Delay5 = Content.addKnob("Delay5", 679, 375);
Delay5.set("text", "Delay");
Delay5.set("style", "Vertical");
Delay5.set("max", 20000.0);
Delay5.set("middlePosition", 5000.0);
Delay5.set("min", 0.0);
Delay5.set("mode", "Frequency");

inline function onDelay5Control(component, value)
{
	KalimbaReleaseSampler.setAttribute(KalimbaReleaseSampler.Frequency, value);
};

Delay5.setControlCallback(onDelay5Control);

const var Depth6 = Content.addKnob("Depth6", 260, 73);
Depth6.set("style", "Horizontal");
Depth6.set("stepSize", 0.1);
Depth6.set("middlePosition", 5000.0);
Depth6.set("mode", "Time");
Depth6.set("text", "Depth");
Depth6.set("max", 20000.0);
Depth6.set("min", 0.0);

inline function onDepth6Control(component, value)
{
	KalimbaReleaseSampler.setAttribute(KalimbaReleaseSampler.Frequency, value);
};

Depth6.setControlCallback(onDepth6Control);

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
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
	if (v < 38)
		Message.ignoreEvent(true);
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
 
