Content.makeFrontInterface(800, 450);

include("Helpers.js");

const var PadSpiccatoMidiProcessor = Synth.getMidiProcessor("Pad Spiccato");
const var CelestaHardChildSynth = Synth.getChildSynth("Celesta Hard");
const var MarimbaReleaseMidiProcessor = Synth.getMidiProcessor("Marimba Release");
const var PianoSpiccatoEffect = Synth.getEffect("Piano Spiccato");

const var Reverb1 = Content.addButton("Reverb1", 142, 271);
Reverb1.set("radioGroup", 3);

inline function onReverb1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaHardChildSynth.setAttribute(0, v);
};

Reverb1.setControlCallback(onReverb1Control);

const var Mix2 = Content.addKnob("Mix2", 332, 229);
Mix2.set("max", 1.0);
Mix2.set("stepSize", 0.01);
Mix2.set("min", 0.0);
Mix2.set("mode", "Linear");

inline function onMix2Control(component, value)
{
	MarimbaReleaseMidiProcessor.setAttribute(MarimbaReleaseMidiProcessor.Attack, value);
};

Mix2.setControlCallback(onMix2Control);

const var Decay3 = Content.addKnob("Decay3", 644, 125);
Decay3.set("middlePosition", 5000.0);
Decay3.set("mode", "Frequency");
Decay3.set("text", "Decay");

inline function onDecay3Control(component, value)
{
	if (value)
		MarimbaReleaseMidiProcessor.setAttribute(1, 1.0);
	else
		MarimbaReleaseMidiProcessor.setAttribute(1, 0.0);
};

Decay3.setControlCallback(onDecay3Control);

const var Reverb4 = Content.addButton("Reverb4", 527, 117);
Reverb4.set("isMomentary", 0);
Reverb4.set("radioGroup", 0);

inline function onReverb4Control(component, value)
{
	if (value)
		MarimbaReleaseMidiProcessor.setAttribute(1, 1.0);
	else
		MarimbaReleaseMidiProcessor.setAttribute(1, 0.0);
};

Reverb4.setControlCallback(onReverb4Control);

const var Label5 = Content.addLabel("Label5", 80, 326);
Label5.set("text", "Pulse");

const var ComboBox6 = Content.addComboBox("ComboBox6", 576, 330);
ComboBox6.set("items", "Swell\nPizzicato\nSoft");

inline function onComboBox6Control(component, value)
{
	if (value)
		MarimbaReleaseMidiProcessor.setAttribute(1, 1.0);
	else
		MarimbaReleaseMidiProcessor.setAttribute(1, 0.0);
};

ComboBox6.setControlCallback(onComboBox6Control);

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
	
}
 
function onNoteOff()
{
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
 
