Content.makeFrontInterface(1000, 650);

include("Presets.js");

const var BrassLongEffect = Synth.getEffect("Brass Long");

const var Reverb1 = Content.addKnob("Reverb1", 380, 111);
Reverb1.set("stepSize", 0.1);
Reverb1.set("min", 0.0);
Reverb1.set("middlePosition", 5000.0);
Reverb1.set("max", 20000.0);
Reverb1.set("mode", "Linear");

inline function onReverb1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BrassLongEffect.setAttribute(0, v);
};

Reverb1.setControlCallback(onReverb1Control);

const var Sustain2 = Content.addKnob("Sustain2", 749, 422);
Sustain2.set("middlePosition", 25.0);

inline function onSustain2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BrassLongEffect.setAttribute(0, v);
};

Sustain2.setControlCallback(onSustain2Control);

const var Depth3 = Content.addButton("Depth3", 417, 235);
Depth3.set("isMomentary", 1);
Depth3.set("text", "Depth");

inline function onDepth3Control(component, value)
{
	BrassLongEffect.setAttribute(BrassLongEffect.Bypass, value);
};

Depth3.setControlCallback(onDepth3Control);

const var Label4 = Content.addLabel("Label4", 819, 542);
Label4.set("alignment", "centred");
Label4.set("editable", false);

const var Width5 = Content.addKnob("Width5", 786, 17);
Width5.set("middlePosition", 0.25);
Width5.set("stepSize", 1);

inline function onWidth5Control(component, value)
{
	BrassLongEffect.setAttribute(BrassLongEffect.Frequency, value);
};

Width5.setControlCallback(onWidth5Control);

const var Label6 = Content.addLabel("Label6", 52, 570);
Label6.set("editable", false);

function onNoteOn()
{
	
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
}
 
function onControl(number, value)
{
}
 
