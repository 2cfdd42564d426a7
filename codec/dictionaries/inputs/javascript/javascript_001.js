Content.makeFrontInterface(800, 450);

const var TextureSpiccatoChildSynth = Synth.getChildSynth("Texture Spiccato");
const var PianoLegatoChildSynth = Synth.getChildSynth("Piano Legato");
const var BellsSwellMidiProcessor = Synth.getMidiProcessor("Bells Swell");
const var TextureSwellChildSynth = Synth.getChildSynth("Texture Swell");

const var Panel1 = Content.addPanel("Panel1", 398, 237);
Panel1.set("height", 159);
Panel1.set("width", 351);
Panel1.set("allowCallbacks", "Clicks & Hover");
Panel1.set("bgColour", 0x3196CAEE);

const var Delay2 = Content.addKnob("Delay2", 364, 94);
Delay2.set("max", 1.0);
Delay2.set("middlePosition", 0.25);
Delay2.set("style", "Knob");
Delay2.set("stepSize", 1);

inline function onDelay2Control(component, value)
{
	Console.print("Delay2: " + value);
};

Delay2.setControlCallback(onDelay2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 157, 384);
ComboBox3.set("items", "Soft\nTremolo");

inline function onComboBox3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoLegatoChildSynth.setAttribute(0, v);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Delay4 = Content.addKnob("Delay4", 668, 77);
Delay4.set("middlePosition", 5000.0);
Delay4.set("text", "Delay");
Delay4.set("min", 0.0);
Delay4.set("style", "Knob");
Delay4.set("max", 20000.0);

inline function onDelay4Control(component, value)
{
	if (value)
		TextureSwellChildSynth.setAttribute(1, 1.0);
	else
		TextureSwellChildSynth.setAttribute(1, 0.0);
};

Delay4.setControlCallback(onDelay4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 222, 8);
ComboBox5.set("defaultValue", 1);
ComboBox5.set("items", "Legato\nSpiccato");

inline function onComboBox5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSpiccatoChildSynth.setAttribute(0, v);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Volume6 = Content.addButton("Volume6", 214, 147);
Volume6.set("radioGroup", 1);

inline function onVolume6Control(component, value)
{
	PianoLegatoChildSynth.setAttribute(PianoLegatoChildSynth.Bypass, value);
};

Volume6.setControlCallback(onVolume6Control);

const var Decay7 = Content.addButton("Decay7", 609, 75);
Decay7.set("text", "Decay");
Decay7.set("radioGroup", 2);

inline function onDecay7Control(component, value)
{
	TextureSpiccatoChildSynth.setAttribute(TextureSpiccatoChildSynth.Release, value);
};

Decay7.setControlCallback(onDecay7Control);

const var Image8 = Content.addImage("Image8", 9, 350);
Image8.set("allowCallbacks", "No Callbacks");

const var Image9 = Content.addImage("Image9", 651, 303);
Image9.set("fileName", "{PROJECT_FOLDER}background.png");
Image9.set("allowCallbacks", "No Callbacks");

const var Attack10 = Content.addKnob("Attack10", 517, 157);
Attack10.set("text", "Attack");
Attack10.set("style", "Horizontal");
Attack10.set("middlePosition", 0.25);
Attack10.set("mode", "Decibel");
Attack10.set("min", 0.0);
Attack10.set("max", 1.0);
Attack10.set("stepSize", 0.01);

inline function onAttack10Control(component, value)
{
	if (value)
		PianoLegatoChildSynth.setAttribute(1, 1.0);
	else
		PianoLegatoChildSynth.setAttribute(1, 0.0);
};

Attack10.setControlCallback(onAttack10Control);

const var Panel5 = Content.addPanel("Panel5", 0, 0);
Panel5.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.47));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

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
}
 
