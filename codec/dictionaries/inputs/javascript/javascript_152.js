Content.makeFrontInterface(600, 500);

include("Helpers.js");

const var BrassShortMidiProcessor = Synth.getMidiProcessor("Brass Short");

const var Width1 = Content.addKnob("Width1", 105, 333);
Width1.set("style", "Knob");
Width1.set("mode", "Decibel");
Width1.set("stepSize", 1);
Width1.set("max", 100.0);
Width1.set("middlePosition", 25.0);

inline function onWidth1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BrassShortMidiProcessor.setAttribute(0, v);
};

Width1.setControlCallback(onWidth1Control);

const var Panel2 = Content.addPanel("Panel2", 134, 156);
Panel2.set("height", 232);
Panel2.set("bgColour", 0x1DE82864);
Panel2.set("allowCallbacks", "Clicks & Hover");
Panel2.set("width", 385);

const var Label3 = Content.addLabel("Label3", 269, 326);
Label3.set("alignment", "centred");
Label3.set("fontSize", 14);

const var Rate4 = Content.addKnob("Rate4", 384, 383);
Rate4.set("text", "Rate");
Rate4.set("stepSize", 1);
Rate4.set("middlePosition", 5000.0);
Rate4.set("mode", "Time");

inline function onRate4Control(component, value)
{
	if (value)
		BrassShortMidiProcessor.setAttribute(1, 1.0);
	else
		BrassShortMidiProcessor.setAttribute(1, 0.0);
};

Rate4.setControlCallback(onRate4Control);

Synth.startTimer(1.0);

function onNoteOn()
{
	local n = Message.getNoteNumber();
	if (v < 3)
		Message.ignoreEvent(true);
	Synth.addNoteOn(1, n + -12, v, 0);
	local v = Message.getVelocity();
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
	Console.print(number.getId() + ": " + value);
}
 
