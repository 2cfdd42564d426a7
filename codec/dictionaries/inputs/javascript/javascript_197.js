Content.makeFrontInterface(1000, 650);

include("Sequencer.js");

const var BassSpiccatoModulator = Synth.getModulator("Bass Spiccato");

const var Image1 = Content.addImage("Image1", 39, 575);
Image1.set("allowCallbacks", "No Callbacks");

const var Pan2 = Content.addKnob("Pan2", 447, 194);
Pan2.set("min", -100.0);
Pan2.set("stepSize", 0.1);
Pan2.set("max", 0.0);
Pan2.set("mode", "Linear");

inline function onPan2Control(component, value)
{
	if (value)
		BassSpiccatoModulator.setAttribute(1, 1.0);
	else
		BassSpiccatoModulator.setAttribute(1, 0.0);
};

Pan2.setControlCallback(onPan2Control);

const var Image3 = Content.addImage("Image3", 381, 95);
Image3.set("allowCallbacks", "No Callbacks");

const var Label4 = Content.addLabel("Label4", 524, 139);
Label4.set("fontSize", 18);
Label4.set("editable", false);
Label4.set("text", "Pulse");

const var Pan5 = Content.addKnob("Pan5", 304, 403);
Pan5.set("mode", "Frequency");
Pan5.set("text", "Pan");
Pan5.set("middlePosition", 5000.0);
Pan5.set("stepSize", 1);
Pan5.set("style", "Knob");
Pan5.set("max", 20000.0);
Pan5.set("min", 0.0);

inline function onPan5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BassSpiccatoModulator.setAttribute(0, v);
};

Pan5.setControlCallback(onPan5Control);

const var Cutoff6 = Content.addKnob("Cutoff6", 675, 446);
Cutoff6.set("middlePosition", -25.0);
Cutoff6.set("stepSize", 0.01);
Cutoff6.set("min", -100.0);
Cutoff6.set("style", "Knob");

inline function onCutoff6Control(component, value)
{
	BassSpiccatoModulator.setAttribute(BassSpiccatoModulator.Mix, value);
};

Cutoff6.setControlCallback(onCutoff6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 811, 142);
ComboBox7.set("items", "Spiccato\nTremolo\nHard\nStaccato\nRelease");
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	BassSpiccatoModulator.setAttribute(BassSpiccatoModulator.Gain, value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Reverb8 = Content.addKnob("Reverb8", 558, 209);
Reverb8.set("max", 20000.0);
Reverb8.set("style", "Vertical");
Reverb8.set("middlePosition", 5000.0);
Reverb8.set("text", "Reverb");
Reverb8.set("stepSize", 1);
Reverb8.set("mode", "NormalizedPercentage");

inline function onReverb8Control(component, value)
{
	BassSpiccatoModulator.setAttribute(BassSpiccatoModulator.Bypass, value);
};

Reverb8.setControlCallback(onReverb8Control);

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
	Synth.addNoteOn(1, n + -12, v, 0);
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
 
