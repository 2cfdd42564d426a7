Content.makeFrontInterface(600, 500);

const var GlassSoftEffect = Synth.getEffect("Glass Soft");
const var BassHardEffect = Synth.getEffect("Bass Hard");
const var BrassHardSampler = Synth.getSampler("Brass Hard");
const var DulcimerTremoloMidiProcessor = Synth.getMidiProcessor("Dulcimer Tremolo");

const var Image1 = Content.addImage("Image1", 319, 266);
Image1.set("allowCallbacks", "No Callbacks");
Image1.set("fileName", "{PROJECT_FOLDER}background.png");

const var Tone2 = Content.addKnob("Tone2", 18, 120);
Tone2.set("middlePosition", 25.0);

inline function onTone2Control(component, value)
{
	GlassSoftEffect.setAttribute(GlassSoftEffect.Bypass, value);
};

Tone2.setControlCallback(onTone2Control);

const var Decay3 = Content.addKnob("Decay3", 162, 393);
Decay3.set("stepSize", 0.1);
Decay3.set("max", 20000.0);
Decay3.set("middlePosition", 5000.0);
Decay3.set("text", "Decay");
Decay3.set("style", "Horizontal");
Decay3.set("mode", "Decibel");
Decay3.set("min", 0.0);

inline function onDecay3Control(component, value)
{
	BassHardEffect.setBypassed(!value);
};

Decay3.setControlCallback(onDecay3Control);

const var Attack4 = Content.addButton("Attack4", 113, 67);
Attack4.set("radioGroup", 3);

inline function onAttack4Control(component, value)
{
	if (value)
		BrassHardSampler.setAttribute(1, 1.0);
	else
		BrassHardSampler.setAttribute(1, 0.0);
};

Attack4.setControlCallback(onAttack4Control);

const var Width5 = Content.addKnob("Width5", 84, 18);
Width5.set("text", "Width");
Width5.set("middlePosition", 25.0);
Width5.set("min", 0.0);
Width5.set("mode", "Time");
Width5.set("style", "Vertical");

inline function onWidth5Control(component, value)
{
	GlassSoftEffect.setBypassed(!value);
};

Width5.setControlCallback(onWidth5Control);

const var Image6 = Content.addImage("Image6", 184, 55);
Image6.set("fileName", "{PROJECT_FOLDER}button.png");
Image6.set("allowCallbacks", "No Callbacks");

const var ComboBox7 = Content.addComboBox("ComboBox7", 499, 317);
ComboBox7.set("defaultValue", 1);
ComboBox7.set("items", "Muted\nRelease");

inline function onComboBox7Control(component, value)
{
	BrassHardSampler.setBypassed(!value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Depth8 = Content.addKnob("Depth8", 448, 439);
Depth8.set("max", 100.0);
Depth8.set("mode", "Decibel");
Depth8.set("stepSize", 0.1);
Depth8.set("middlePosition", 25.0);
Depth8.set("text", "Depth");

inline function onDepth8Control(component, value)
{
	GlassSoftEffect.setAttribute(GlassSoftEffect.Frequency, value);
};

Depth8.setControlCallback(onDepth8Control);

const var Image9 = Content.addImage("Image9", 93, 179);
Image9.set("fileName", "{PROJECT_FOLDER}logo.png");
Image9.set("allowCallbacks", "No Callbacks");

const var Panel10 = Content.addPanel("Panel10", 449, 140);
Panel10.set("width", 119);
Panel10.set("allowCallbacks", "Clicks & Hover");
Panel10.set("height", 177);
Panel10.set("bgColour", 0x201CD985);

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

Synth.startTimer(0.05);

function onNoteOn()
{
	Synth.addNoteOn(1, n + 7, v, 0);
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
	Console.print(number.getId() + ": " + value);
}
 
