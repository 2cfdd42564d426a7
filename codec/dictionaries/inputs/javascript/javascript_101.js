Content.makeFrontInterface(800, 450);

include("Presets.js");

const var DrumsShortChildSynth = Synth.getChildSynth("Drums Short");
const var GuitarReleaseMidiProcessor = Synth.getMidiProcessor("Guitar Release");
const var KalimbaStaccatoEffect = Synth.getEffect("Kalimba Staccato");

const var Attack1 = Content.addKnob("Attack1", 604, 384);
Attack1.set("style", "Vertical");
Attack1.set("middlePosition", 25.0);
Attack1.set("stepSize", 0.1);

inline function onAttack1Control(component, value)
{
	if (value)
		DrumsShortChildSynth.setAttribute(1, 1.0);
	else
		DrumsShortChildSynth.setAttribute(1, 0.0);
};

Attack1.setControlCallback(onAttack1Control);

const var Label2 = Content.addLabel("Label2", 480, 115);
Label2.set("editable", false);
Label2.set("alignment", "centred");

const var ComboBox3 = Content.addComboBox("ComboBox3", 548, 155);
ComboBox3.set("defaultValue", 1);
ComboBox3.set("items", "Swell\nSustain\nHard\nStaccato\nRelease\nLegato");

inline function onComboBox3Control(component, value)
{
	GuitarReleaseMidiProcessor.setBypassed(!value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 182, 201);
ComboBox4.set("defaultValue", 1);
ComboBox4.set("items", "Tremolo\nLegato\nSoft\nPizzicato");

inline function onComboBox4Control(component, value)
{
	DrumsShortChildSynth.setAttribute(DrumsShortChildSynth.Bypass, value);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Decay5 = Content.addKnob("Decay5", 255, 192);
Decay5.set("mode", "Decibel");
Decay5.set("stepSize", 0.1);
Decay5.set("middlePosition", -25.0);
Decay5.set("min", -100.0);
Decay5.set("text", "Decay");

inline function onDecay5Control(component, value)
{
	KalimbaStaccatoEffect.setBypassed(!value);
};

Decay5.setControlCallback(onDecay5Control);

const var Image6 = Content.addImage("Image6", 518, 237);
Image6.set("allowCallbacks", "No Callbacks");

const var ComboBox7 = Content.addComboBox("ComboBox7", 444, 362);
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	Console.print("ComboBox7: " + value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var ComboBox8 = Content.addComboBox("ComboBox8", 258, 233);
ComboBox8.set("defaultValue", 1);

inline function onComboBox8Control(component, value)
{
	Console.print("ComboBox8: " + value);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Rate9 = Content.addKnob("Rate9", 620, 344);
Rate9.set("style", "Horizontal");
Rate9.set("mode", "Frequency");
Rate9.set("stepSize", 1);
Rate9.set("max", 1.0);
Rate9.set("min", 0.0);
Rate9.set("middlePosition", 0.25);

inline function onRate9Control(component, value)
{
	DrumsShortChildSynth.setAttribute(DrumsShortChildSynth.Frequency, value);
};

Rate9.setControlCallback(onRate9Control);

const var Image10 = Content.addImage("Image10", 353, 350);
Image10.set("fileName", "{PROJECT_FOLDER}background.png");
Image10.set("allowCallbacks", "No Callbacks");

const var ComboBox11 = Content.addComboBox("ComboBox11", 512, 343);
ComboBox11.set("defaultValue", 1);
ComboBox11.set("items", "Release\nPizzicato\nLegato\nTremolo\nMuted");

inline function onComboBox11Control(component, value)
{
	KalimbaStaccatoEffect.setAttribute(KalimbaStaccatoEffect.Mix, value);
};

ComboBox11.setControlCallback(onComboBox11Control);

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
	Console.print(number.getId() + ": " + value);
}
 
