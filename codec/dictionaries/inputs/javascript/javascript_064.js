Content.makeFrontInterface(700, 400);

include("Keyboard.js");

const var HarpLongEffect = Synth.getEffect("Harp Long");
const var ChoirSpiccatoEffect = Synth.getEffect("Choir Spiccato");

const var Label1 = Content.addLabel("Label1", 122, 321);
Label1.set("alignment", "centred");
Label1.set("fontSize", 14);
Label1.set("text", "Stone");

const var Label2 = Content.addLabel("Label2", 164, 68);
Label2.set("fontSize", 24);
Label2.set("editable", false);
Label2.set("alignment", "centred");

const var Label3 = Content.addLabel("Label3", 105, 313);
Label3.set("fontSize", 24);
Label3.set("editable", false);
Label3.set("alignment", "centred");
Label3.set("text", "Drift");

const var Release4 = Content.addKnob("Release4", 347, 58);
Release4.set("style", "Horizontal");
Release4.set("stepSize", 0.01);
Release4.set("min", -24.0);

inline function onRelease4Control(component, value)
{
	Console.print("Release4: " + value);
};

Release4.setControlCallback(onRelease4Control);

const var Attack5 = Content.addKnob("Attack5", 207, 101);
Attack5.set("middlePosition", 5000.0);
Attack5.set("min", 0.0);

inline function onAttack5Control(component, value)
{
	ChoirSpiccatoEffect.setBypassed(!value);
};

Attack5.setControlCallback(onAttack5Control);

const var ComboBox6 = Content.addComboBox("ComboBox6", 324, 238);
ComboBox6.set("items", "Legato\nMuted");
ComboBox6.set("defaultValue", 1);

inline function onComboBox6Control(component, value)
{
	if (value)
		HarpLongEffect.setAttribute(1, 1.0);
	else
		HarpLongEffect.setAttribute(1, 0.0);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Sustain7 = Content.addKnob("Sustain7", 2, 75);
Sustain7.set("style", "Horizontal");
Sustain7.set("text", "Sustain");
Sustain7.set("middlePosition", 0.25);
Sustain7.set("min", 0.0);

inline function onSustain7Control(component, value)
{
	HarpLongEffect.setAttribute(HarpLongEffect.Frequency, value);
};

Sustain7.setControlCallback(onSustain7Control);

const var Image8 = Content.addImage("Image8", 293, 31);
Image8.set("allowCallbacks", "No Callbacks");

const var Glide9 = Content.addButton("Glide9", 247, 218);
Glide9.set("isMomentary", 1);

inline function onGlide9Control(component, value)
{
	HarpLongEffect.setBypassed(!value);
};

Glide9.setControlCallback(onGlide9Control);

const var Label10 = Content.addLabel("Label10", 232, 151);
Label10.set("alignment", "centred");

const var Cutoff11 = Content.addKnob("Cutoff11", 68, 334);
Cutoff11.set("max", 20000.0);
Cutoff11.set("style", "Knob");

inline function onCutoff11Control(component, value)
{
	HarpLongEffect.setAttribute(HarpLongEffect.Mix, value);
};

Cutoff11.setControlCallback(onCutoff11Control);

const var ComboBox12 = Content.addComboBox("ComboBox12", 431, 112);
ComboBox12.set("defaultValue", 1);

inline function onComboBox12Control(component, value)
{
	HarpLongEffect.setAttribute(HarpLongEffect.Release, value);
};

ComboBox12.setControlCallback(onComboBox12Control);

const var Panel13 = Content.addPanel("Panel13", 103, 18);
Panel13.set("allowCallbacks", "Clicks & Hover");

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
 
