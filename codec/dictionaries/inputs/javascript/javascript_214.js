Content.makeFrontInterface(600, 500);

include("LookAndFeel.js");

const var DrumsShortModulator = Synth.getModulator("Drums Short");
const var MusicBoxPizzicatoEffect = Synth.getEffect("Music Box Pizzicato");

const var Delay1 = Content.addKnob("Delay1", 78, 146);
Delay1.set("style", "Vertical");
Delay1.set("middlePosition", 0.0);
Delay1.set("text", "Delay");
Delay1.set("min", -24.0);
Delay1.set("mode", "Linear");

inline function onDelay1Control(component, value)
{
	DrumsShortModulator.setAttribute(DrumsShortModulator.Attack, value);
};

Delay1.setControlCallback(onDelay1Control);

const var Label2 = Content.addLabel("Label2", 420, 263);
Label2.set("alignment", "centred");
Label2.set("fontSize", 14);

const var Cutoff3 = Content.addKnob("Cutoff3", 310, 432);
Cutoff3.set("text", "Cutoff");

inline function onCutoff3Control(component, value)
{
	MusicBoxPizzicatoEffect.setBypassed(!value);
};

Cutoff3.setControlCallback(onCutoff3Control);

const var Mix4 = Content.addKnob("Mix4", 382, 422);
Mix4.set("middlePosition", 5000.0);
Mix4.set("min", 0.0);
Mix4.set("max", 20000.0);
Mix4.set("text", "Mix");
Mix4.set("mode", "Linear");

inline function onMix4Control(component, value)
{
	MusicBoxPizzicatoEffect.setBypassed(!value);
};

Mix4.setControlCallback(onMix4Control);

const var Label5 = Content.addLabel("Label5", 259, 360);
Label5.set("text", "Wire");
Label5.set("editable", false);

const var Image6 = Content.addImage("Image6", 170, 71);
Image6.set("fileName", "{PROJECT_FOLDER}background.png");
Image6.set("allowCallbacks", "No Callbacks");

const var Image7 = Content.addImage("Image7", 470, 9);
Image7.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Rate8 = Content.addButton("Rate8", 138, 220);
Rate8.set("text", "Rate");
Rate8.set("isMomentary", 0);

inline function onRate8Control(component, value)
{
	Console.print("Rate8: " + value);
};

Rate8.setControlCallback(onRate8Control);

const var Delay9 = Content.addKnob("Delay9", 315, 223);
Delay9.set("mode", "Time");
Delay9.set("middlePosition", 5000.0);
Delay9.set("stepSize", 0.01);
Delay9.set("max", 20000.0);
Delay9.set("min", 0.0);
Delay9.set("text", "Delay");

inline function onDelay9Control(component, value)
{
	MusicBoxPizzicatoEffect.setAttribute(MusicBoxPizzicatoEffect.Gain, value);
};

Delay9.setControlCallback(onDelay9Control);

const var Decay10 = Content.addButton("Decay10", 234, 105);
Decay10.set("radioGroup", 2);
Decay10.set("text", "Decay");

inline function onDecay10Control(component, value)
{
	if (value)
		MusicBoxPizzicatoEffect.setAttribute(1, 1.0);
	else
		MusicBoxPizzicatoEffect.setAttribute(1, 0.0);
};

Decay10.setControlCallback(onDecay10Control);

const var Panel11 = Content.addPanel("Panel11", 464, 193);
Panel11.set("width", 242);
Panel11.set("bgColour", 0xE972E605);
Panel11.set("height", 148);
Panel11.set("allowCallbacks", "Clicks & Hover");

const var ComboBox12 = Content.addComboBox("ComboBox12", 497, 54);
ComboBox12.set("defaultValue", 1);
ComboBox12.set("items", "Legato\nMuted\nStaccato\nOpen\nTremolo\nSwell");

inline function onComboBox12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DrumsShortModulator.setAttribute(0, v);
};

ComboBox12.setControlCallback(onComboBox12Control);

const var ComboBox13 = Content.addComboBox("ComboBox13", 253, 317);
ComboBox13.set("defaultValue", 1);

inline function onComboBox13Control(component, value)
{
	Console.print("ComboBox13: " + value);
};

ComboBox13.setControlCallback(onComboBox13Control);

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
	if (v < 17)
		Message.ignoreEvent(true);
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
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	
}
 
