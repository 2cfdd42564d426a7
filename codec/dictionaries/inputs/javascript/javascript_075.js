Content.makeFrontInterface(600, 500);

include("LookAndFeel.js");

const var GlassPizzicatoSampler = Synth.getSampler("Glass Pizzicato");
const var SynthLeadPizzicatoEffect = Synth.getEffect("Synth Lead Pizzicato");
const var BrassSpiccatoChildSynth = Synth.getChildSynth("Brass Spiccato");

const var ComboBox1 = Content.addComboBox("ComboBox1", 97, 88);
ComboBox1.set("defaultValue", 1);
ComboBox1.set("items", "Open\nMuted\nSwell");

inline function onComboBox1Control(component, value)
{
	if (value)
		SynthLeadPizzicatoEffect.setAttribute(1, 1.0);
	else
		SynthLeadPizzicatoEffect.setAttribute(1, 0.0);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Legato2 = Content.addButton("Legato2", 297, 277);
Legato2.set("isMomentary", 0);
Legato2.set("radioGroup", 0);
Legato2.set("text", "Legato");

inline function onLegato2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadPizzicatoEffect.setAttribute(0, v);
};

Legato2.setControlCallback(onLegato2Control);

const var Reverb3 = Content.addKnob("Reverb3", 66, 357);
Reverb3.set("max", 100.0);
Reverb3.set("middlePosition", 25.0);
Reverb3.set("style", "Knob");
Reverb3.set("text", "Reverb");

inline function onReverb3Control(component, value)
{
	Console.print("Reverb3: " + value);
};

Reverb3.setControlCallback(onReverb3Control);

const var Image4 = Content.addImage("Image4", 213, 24);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Rate5 = Content.addKnob("Rate5", 227, 389);
Rate5.set("style", "Knob");
Rate5.set("max", 20000.0);
Rate5.set("text", "Rate");
Rate5.set("mode", "NormalizedPercentage");
Rate5.set("stepSize", 0.01);

inline function onRate5Control(component, value)
{
	if (value)
		BrassSpiccatoChildSynth.setAttribute(1, 1.0);
	else
		BrassSpiccatoChildSynth.setAttribute(1, 0.0);
};

Rate5.setControlCallback(onRate5Control);

const var Volume6 = Content.addButton("Volume6", 367, 163);
Volume6.set("text", "Volume");
Volume6.set("isMomentary", 1);

inline function onVolume6Control(component, value)
{
	BrassSpiccatoChildSynth.setBypassed(!value);
};

Volume6.setControlCallback(onVolume6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 435, 145);
ComboBox7.set("items", "Short\nSustain\nSwell");
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	SynthLeadPizzicatoEffect.setBypassed(!value);
};

ComboBox7.setControlCallback(onComboBox7Control);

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
	Message.ignoreEvent(false);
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
}
 
