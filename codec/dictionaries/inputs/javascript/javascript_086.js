Content.makeFrontInterface(800, 450);

const var GlassShortEffect = Synth.getEffect("Glass Short");
const var CelloHardChildSynth = Synth.getChildSynth("Cello Hard");
const var ChoirSpiccatoChildSynth = Synth.getChildSynth("Choir Spiccato");
const var OrganSpiccatoEffect = Synth.getEffect("Organ Spiccato");

const var Glide1 = Content.addKnob("Glide1", 391, 342);
Glide1.set("stepSize", 1);

inline function onGlide1Control(component, value)
{
	OrganSpiccatoEffect.setAttribute(OrganSpiccatoEffect.Bypass, value);
};

Glide1.setControlCallback(onGlide1Control);

const var Mix2 = Content.addKnob("Mix2", 491, 231);
Mix2.set("max", 0.0);
Mix2.set("stepSize", 1);
Mix2.set("middlePosition", -25.0);
Mix2.set("style", "Horizontal");
Mix2.set("min", -100.0);

inline function onMix2Control(component, value)
{
	ChoirSpiccatoChildSynth.setBypassed(!value);
};

Mix2.setControlCallback(onMix2Control);

const var Rate3 = Content.addKnob("Rate3", 480, 62);
Rate3.set("min", -100.0);
Rate3.set("mode", "Time");
Rate3.set("max", 0.0);
Rate3.set("middlePosition", -25.0);

inline function onRate3Control(component, value)
{
	GlassShortEffect.setAttribute(GlassShortEffect.Mix, value);
};

Rate3.setControlCallback(onRate3Control);

const var Panel4 = Content.addPanel("Panel4", 671, 32);
Panel4.set("height", 216);

function onNoteOn()
{
	local v = Message.getVelocity();
	if (v < 39)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 75)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
