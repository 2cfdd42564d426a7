Content.makeFrontInterface(700, 400);

include("Keyboard.js");

const var ViolinsTremoloEffect = Synth.getEffect("Violins Tremolo");
const var MusicBoxShortSampler = Synth.getSampler("Music Box Short");
const var FlutePizzicatoEffect = Synth.getEffect("Flute Pizzicato");
const var BrassSwellSampler = Synth.getSampler("Brass Swell");

const var Glide1 = Content.addKnob("Glide1", 226, 319);
Glide1.set("max", 0.0);
Glide1.set("stepSize", 0.1);

inline function onGlide1Control(component, value)
{
	if (value)
		MusicBoxShortSampler.setAttribute(1, 1.0);
	else
		MusicBoxShortSampler.setAttribute(1, 0.0);
};

Glide1.setControlCallback(onGlide1Control);

const var Delay2 = Content.addKnob("Delay2", 392, 305);
Delay2.set("mode", "Frequency");

inline function onDelay2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FlutePizzicatoEffect.setAttribute(0, v);
};

Delay2.setControlCallback(onDelay2Control);

const var Label3 = Content.addLabel("Label3", 391, 139);
Label3.set("fontSize", 12);
Label3.set("editable", false);
Label3.set("alignment", "centred");

const var Label4 = Content.addLabel("Label4", 286, 285);
Label4.set("editable", false);

const var Depth5 = Content.addButton("Depth5", 512, 221);
Depth5.set("isMomentary", 1);

inline function onDepth5Control(component, value)
{
	Console.print("Depth5: " + value);
};

Depth5.setControlCallback(onDepth5Control);

const var Attack6 = Content.addKnob("Attack6", 356, 99);
Attack6.set("min", -100.0);
Attack6.set("max", 0.0);
Attack6.set("middlePosition", -25.0);
Attack6.set("style", "Vertical");

inline function onAttack6Control(component, value)
{
	ViolinsTremoloEffect.setAttribute(ViolinsTremoloEffect.Bypass, value);
};

Attack6.setControlCallback(onAttack6Control);

Synth.startTimer(0.05);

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
	if (Message.getControllerNumber() == 92)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
}
 
