Content.makeFrontInterface(800, 450);

include("Helpers.js");

const var HarpSwellModulator = Synth.getModulator("Harp Swell");
const var GlassTremoloMidiProcessor = Synth.getMidiProcessor("Glass Tremolo");
const var SynthLeadMutedMidiProcessor = Synth.getMidiProcessor("Synth Lead Muted");
const var HarpLongEffect = Synth.getEffect("Harp Long");

const var Panel1 = Content.addPanel("Panel1", 314, 160);
Panel1.set("height", 149);
Panel1.set("width", 325);
Panel1.set("bgColour", 0x4B1A05B3);
Panel1.set("allowCallbacks", "Clicks & Hover");

const var Tone2 = Content.addButton("Tone2", 600, 319);
Tone2.set("isMomentary", 1);
Tone2.set("text", "Tone");
Tone2.set("radioGroup", 2);

inline function onTone2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GlassTremoloMidiProcessor.setAttribute(0, v);
};

Tone2.setControlCallback(onTone2Control);

const var Tone3 = Content.addKnob("Tone3", 639, 347);
Tone3.set("stepSize", 1);
Tone3.set("style", "Vertical");

inline function onTone3Control(component, value)
{
	if (value)
		HarpLongEffect.setAttribute(1, 1.0);
	else
		HarpLongEffect.setAttribute(1, 0.0);
};

Tone3.setControlCallback(onTone3Control);

const var Panel4 = Content.addPanel("Panel4", 458, 142);
Panel4.set("allowCallbacks", "Clicks & Hover");
Panel4.set("height", 64);

const var ComboBox5 = Content.addComboBox("ComboBox5", 652, 380);
ComboBox5.set("items", "Pizzicato\nLong\nSustain\nLegato");

inline function onComboBox5Control(component, value)
{
	Console.print("ComboBox5: " + value);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Panel6 = Content.addPanel("Panel6", 521, 100);
Panel6.set("allowCallbacks", "Clicks & Hover");

const var ComboBox7 = Content.addComboBox("ComboBox7", 563, 201);
ComboBox7.set("items", "Short\nRelease\nMuted\nStaccato");

inline function onComboBox7Control(component, value)
{
	if (value)
		SynthLeadMutedMidiProcessor.setAttribute(1, 1.0);
	else
		SynthLeadMutedMidiProcessor.setAttribute(1, 0.0);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Panel8 = Content.addPanel("Panel8", 216, 326);
Panel8.set("allowCallbacks", "Clicks & Hover");
Panel8.set("bgColour", 0xC6C34574);
Panel8.set("height", 101);

const var Depth9 = Content.addKnob("Depth9", 135, 273);
Depth9.set("max", 20000.0);

inline function onDepth9Control(component, value)
{
	GlassTremoloMidiProcessor.setBypassed(!value);
};

Depth9.setControlCallback(onDepth9Control);

const var Mix10 = Content.addButton("Mix10", 91, 290);
Mix10.set("radioGroup", 3);
Mix10.set("isMomentary", 0);
Mix10.set("text", "Mix");

inline function onMix10Control(component, value)
{
	HarpSwellModulator.setBypassed(!value);
};

Mix10.setControlCallback(onMix10Control);

const var Image11 = Content.addImage("Image11", 311, 178);
Image11.set("fileName", "{PROJECT_FOLDER}button.png");

const var Label12 = Content.addLabel("Label12", 412, 210);
Label12.set("editable", false);

const var ComboBox13 = Content.addComboBox("ComboBox13", 94, 16);
ComboBox13.set("items", "Legato\nMuted\nSwell\nSoft\nSustain\nPizzicato");

inline function onComboBox13Control(component, value)
{
	GlassTremoloMidiProcessor.setAttribute(GlassTremoloMidiProcessor.Attack, value);
};

ComboBox13.setControlCallback(onComboBox13Control);

const var ComboBox14 = Content.addComboBox("ComboBox14", 54, 167);
ComboBox14.set("defaultValue", 1);
ComboBox14.set("items", "Short\nSwell");

inline function onComboBox14Control(component, value)
{
	HarpSwellModulator.setAttribute(HarpSwellModulator.Mix, value);
};

ComboBox14.setControlCallback(onComboBox14Control);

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
 
