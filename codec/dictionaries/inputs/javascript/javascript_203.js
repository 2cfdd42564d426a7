Content.makeFrontInterface(600, 500);

include("Keyboard.js");

const var BassMutedSampler = Synth.getSampler("Bass Muted");
const var VoiceSpiccatoEffect = Synth.getEffect("Voice Spiccato");
const var FeltPianoSpiccatoChildSynth = Synth.getChildSynth("Felt Piano Spiccato");
const var BassReleaseSampler = Synth.getSampler("Bass Release");

const var ComboBox1 = Content.addComboBox("ComboBox1", 164, 346);
ComboBox1.set("items", "Pizzicato\nSoft\nLong\nStaccato\nShort\nSwell");

inline function onComboBox1Control(component, value)
{
	if (value)
		FeltPianoSpiccatoChildSynth.setAttribute(1, 1.0);
	else
		FeltPianoSpiccatoChildSynth.setAttribute(1, 0.0);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Mix2 = Content.addButton("Mix2", 32, 336);
Mix2.set("radioGroup", 3);
Mix2.set("isMomentary", 1);
Mix2.set("text", "Mix");

inline function onMix2Control(component, value)
{
	VoiceSpiccatoEffect.setBypassed(!value);
};

Mix2.setControlCallback(onMix2Control);

const var Legato3 = Content.addButton("Legato3", 271, 364);
Legato3.set("isMomentary", 0);

inline function onLegato3Control(component, value)
{
	BassReleaseSampler.setAttribute(BassReleaseSampler.Frequency, value);
};

Legato3.setControlCallback(onLegato3Control);

const var Glide4 = Content.addButton("Glide4", 349, 377);
Glide4.set("radioGroup", 2);

inline function onGlide4Control(component, value)
{
	Console.print("Glide4: " + value);
};

Glide4.setControlCallback(onGlide4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 455, 92);
ComboBox5.set("items", "Legato\nSpiccato\nTremolo\nShort\nSoft");

inline function onComboBox5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BassReleaseSampler.setAttribute(0, v);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Image6 = Content.addImage("Image6", 319, 221);
Image6.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Panel7 = Content.addPanel("Panel7", 93, 123);
Panel7.set("width", 141);

const var Legato8 = Content.addKnob("Legato8", 394, 99);
Legato8.set("stepSize", 0.01);
Legato8.set("text", "Legato");
Legato8.set("max", 1.0);
Legato8.set("middlePosition", 0.25);
Legato8.set("style", "Horizontal");
Legato8.set("mode", "NormalizedPercentage");
Legato8.set("min", 0.0);

inline function onLegato8Control(component, value)
{
	Console.print("Legato8: " + value);
};

Legato8.setControlCallback(onLegato8Control);

const var ComboBox9 = Content.addComboBox("ComboBox9", 210, 17);
ComboBox9.set("items", "Spiccato\nPizzicato\nSoft\nShort\nOpen\nRelease");
ComboBox9.set("defaultValue", 1);

inline function onComboBox9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BassMutedSampler.setAttribute(0, v);
};

ComboBox9.setControlCallback(onComboBox9Control);

const var Volume10 = Content.addButton("Volume10", 410, 159);
Volume10.set("isMomentary", 0);
Volume10.set("text", "Volume");

inline function onVolume10Control(component, value)
{
	BassReleaseSampler.setBypassed(!value);
};

Volume10.setControlCallback(onVolume10Control);

const var Mix11 = Content.addKnob("Mix11", 21, 92);
Mix11.set("middlePosition", -25.0);
Mix11.set("text", "Mix");
Mix11.set("max", 0.0);
Mix11.set("min", -100.0);

inline function onMix11Control(component, value)
{
	VoiceSpiccatoEffect.setBypassed(!value);
};

Mix11.setControlCallback(onMix11Control);

const var Label12 = Content.addLabel("Label12", 432, 102);
Label12.set("editable", false);
Label12.set("alignment", "centred");
Label12.set("fontSize", 12);

const var ComboBox13 = Content.addComboBox("ComboBox13", 39, 349);
ComboBox13.set("items", "Staccato\nPizzicato");

inline function onComboBox13Control(component, value)
{
	Console.print("ComboBox13: " + value);
};

ComboBox13.setControlCallback(onComboBox13Control);

const var Image14 = Content.addImage("Image14", 327, 0);
Image14.set("allowCallbacks", "No Callbacks");
Image14.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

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
	local n = Message.getNoteNumber();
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
}
 
function onControl(number, value)
{
	
}
 
