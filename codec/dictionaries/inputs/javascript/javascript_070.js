Content.makeFrontInterface(900, 600);

include("LookAndFeel.js");

const var DulcimerMutedModulator = Synth.getModulator("Dulcimer Muted");
const var SynthLeadSpiccatoSampler = Synth.getSampler("Synth Lead Spiccato");
const var ViolinsReleaseMidiProcessor = Synth.getMidiProcessor("Violins Release");
const var BellsLegatoSampler = Synth.getSampler("Bells Legato");

const var Drive1 = Content.addKnob("Drive1", 786, 210);
Drive1.set("text", "Drive");
Drive1.set("min", 0.0);
Drive1.set("stepSize", 0.01);
Drive1.set("style", "Vertical");
Drive1.set("max", 100.0);
Drive1.set("mode", "Decibel");
Drive1.set("middlePosition", 25.0);

inline function onDrive1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ViolinsReleaseMidiProcessor.setAttribute(0, v);
};

Drive1.setControlCallback(onDrive1Control);

const var Pan2 = Content.addKnob("Pan2", 92, 529);
Pan2.set("text", "Pan");

inline function onPan2Control(component, value)
{
	if (value)
		SynthLeadSpiccatoSampler.setAttribute(1, 1.0);
	else
		SynthLeadSpiccatoSampler.setAttribute(1, 0.0);
};

Pan2.setControlCallback(onPan2Control);

const var Decay3 = Content.addKnob("Decay3", 719, 32);
Decay3.set("text", "Decay");
Decay3.set("stepSize", 1);

inline function onDecay3Control(component, value)
{
	SynthLeadSpiccatoSampler.setAttribute(SynthLeadSpiccatoSampler.Release, value);
};

Decay3.setControlCallback(onDecay3Control);

const var Image4 = Content.addImage("Image4", 343, 326);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Panel5 = Content.addPanel("Panel5", 564, 218);
Panel5.set("allowCallbacks", "Clicks & Hover");
Panel5.set("bgColour", 0xE399B2E0);
Panel5.set("width", 389);

const var Image6 = Content.addImage("Image6", 204, 534);
Image6.set("fileName", "{PROJECT_FOLDER}logo.png");
Image6.set("allowCallbacks", "No Callbacks");

const var Delay7 = Content.addKnob("Delay7", 406, 353);
Delay7.set("mode", "Pan");

inline function onDelay7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsLegatoSampler.setAttribute(0, v);
};

Delay7.setControlCallback(onDelay7Control);

const var Release8 = Content.addKnob("Release8", 387, 271);
Release8.set("stepSize", 0.01);

inline function onRelease8Control(component, value)
{
	DulcimerMutedModulator.setBypassed(!value);
};

Release8.setControlCallback(onRelease8Control);

const var Legato9 = Content.addKnob("Legato9", 329, 79);
Legato9.set("min", -24.0);
Legato9.set("mode", "Frequency");
Legato9.set("max", 24.0);
Legato9.set("text", "Legato");

inline function onLegato9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DulcimerMutedModulator.setAttribute(0, v);
};

Legato9.setControlCallback(onLegato9Control);

const var Tone10 = Content.addKnob("Tone10", 473, 539);
Tone10.set("stepSize", 0.1);
Tone10.set("min", -100.0);
Tone10.set("middlePosition", -25.0);

inline function onTone10Control(component, value)
{
	DulcimerMutedModulator.setBypassed(!value);
};

Tone10.setControlCallback(onTone10Control);

const var Attack11 = Content.addKnob("Attack11", 786, 279);
Attack11.set("text", "Attack");

inline function onAttack11Control(component, value)
{
	ViolinsReleaseMidiProcessor.setAttribute(ViolinsReleaseMidiProcessor.Mix, value);
};

Attack11.setControlCallback(onAttack11Control);

const var Panel12 = Content.addPanel("Panel12", 413, 513);
Panel12.set("height", 179);
Panel12.set("bgColour", 0x829FA41B);
Panel12.set("allowCallbacks", "Clicks & Hover");
Panel12.set("width", 284);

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
	
}
 
function onNoteOff()
{
	
}
 
function onController()
{
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
