Content.makeFrontInterface(900, 600);

const var DulcimerHardChildSynth = Synth.getChildSynth("Dulcimer Hard");

const var Decay1 = Content.addKnob("Decay1", 24, 419);
Decay1.set("text", "Decay");
Decay1.set("mode", "NormalizedPercentage");
Decay1.set("middlePosition", 0.25);
Decay1.set("min", 0.0);
Decay1.set("stepSize", 1);

inline function onDecay1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DulcimerHardChildSynth.setAttribute(0, v);
};

Decay1.setControlCallback(onDecay1Control);

const var Label2 = Content.addLabel("Label2", 224, 59);
Label2.set("editable", false);
Label2.set("alignment", "centred");
Label2.set("fontSize", 12);

const var Delay3 = Content.addKnob("Delay3", 274, 216);
Delay3.set("style", "Knob");
Delay3.set("mode", "Decibel");
Delay3.set("min", -100.0);
Delay3.set("max", 0.0);

inline function onDelay3Control(component, value)
{
	DulcimerHardChildSynth.setAttribute(DulcimerHardChildSynth.Frequency, value);
};

Delay3.setControlCallback(onDelay3Control);

const var Panel4 = Content.addPanel("Panel4", 709, 397);
Panel4.set("width", 159);
Panel4.set("bgColour", 0x7D9444B1);
Panel4.set("height", 53);
Panel4.set("allowCallbacks", "Clicks & Hover");

const var Depth5 = Content.addKnob("Depth5", 110, 330);
Depth5.set("min", 0.0);
Depth5.set("style", "Vertical");
Depth5.set("stepSize", 0.01);
Depth5.set("max", 1.0);
Depth5.set("text", "Depth");
Depth5.set("middlePosition", 0.25);
Depth5.set("mode", "Time");

inline function onDepth5Control(component, value)
{
	DulcimerHardChildSynth.setAttribute(DulcimerHardChildSynth.Release, value);
};

Depth5.setControlCallback(onDepth5Control);

function onNoteOn()
{
	Synth.addNoteOn(1, n + -12, v, 0);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 88)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
