Content.makeFrontInterface(700, 400);

include("Presets.js");

const var TextureLongSampler = Synth.getSampler("Texture Long");
const var GuitarTremoloSampler = Synth.getSampler("Guitar Tremolo");
const var StringsReleaseEffect = Synth.getEffect("Strings Release");

const var Panel1 = Content.addPanel("Panel1", 159, 193);
Panel1.set("bgColour", 0xE200EF2B);
Panel1.set("height", 199);
Panel1.set("width", 119);

const var Image2 = Content.addImage("Image2", 117, 260);
Image2.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image2.set("allowCallbacks", "No Callbacks");

const var Panel3 = Content.addPanel("Panel3", 270, 320);
Panel3.set("height", 68);

const var Reverb4 = Content.addButton("Reverb4", 166, 78);
Reverb4.set("text", "Reverb");
Reverb4.set("isMomentary", 0);
Reverb4.set("radioGroup", 1);

inline function onReverb4Control(component, value)
{
	StringsReleaseEffect.setAttribute(StringsReleaseEffect.Release, value);
};

Reverb4.setControlCallback(onReverb4Control);

const var Decay5 = Content.addKnob("Decay5", 362, 80);
Decay5.set("stepSize", 0.1);
Decay5.set("min", -24.0);

inline function onDecay5Control(component, value)
{
	if (value)
		TextureLongSampler.setAttribute(1, 1.0);
	else
		TextureLongSampler.setAttribute(1, 0.0);
};

Decay5.setControlCallback(onDecay5Control);

const var Legato6 = Content.addKnob("Legato6", 400, 143);
Legato6.set("max", 1.0);
Legato6.set("text", "Legato");
Legato6.set("middlePosition", 0.25);
Legato6.set("mode", "Linear");
Legato6.set("style", "Knob");
Legato6.set("min", 0.0);
Legato6.set("stepSize", 0.1);

inline function onLegato6Control(component, value)
{
	StringsReleaseEffect.setBypassed(!value);
};

Legato6.setControlCallback(onLegato6Control);

function onNoteOn()
{
	if (v < 38)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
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
 
