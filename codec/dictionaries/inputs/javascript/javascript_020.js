Content.makeFrontInterface(600, 500);

const var ChoirLegatoMidiProcessor = Synth.getMidiProcessor("Choir Legato");
const var TextureSwellModulator = Synth.getModulator("Texture Swell");
const var ViolinsReleaseMidiProcessor = Synth.getMidiProcessor("Violins Release");
const var HarpHardEffect = Synth.getEffect("Harp Hard");

const var ComboBox1 = Content.addComboBox("ComboBox1", 203, 356);
ComboBox1.set("defaultValue", 1);

inline function onComboBox1Control(component, value)
{
	TextureSwellModulator.setAttribute(TextureSwellModulator.Release, value);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Panel2 = Content.addPanel("Panel2", 323, 93);
Panel2.set("height", 120);
Panel2.set("bgColour", 0x14F667B2);
Panel2.set("allowCallbacks", "Clicks & Hover");
Panel2.set("width", 199);

const var ComboBox3 = Content.addComboBox("ComboBox3", 312, 333);
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSwellModulator.setAttribute(0, v);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Label4 = Content.addLabel("Label4", 33, 57);
Label4.set("text", "Glow");

const var Glide5 = Content.addKnob("Glide5", 405, 122);
Glide5.set("min", -100.0);
Glide5.set("stepSize", 0.01);

inline function onGlide5Control(component, value)
{
	Console.print("Glide5: " + value);
};

Glide5.setControlCallback(onGlide5Control);

const var Volume6 = Content.addKnob("Volume6", 448, 362);
Volume6.set("min", 0.0);

inline function onVolume6Control(component, value)
{
	if (value)
		ViolinsReleaseMidiProcessor.setAttribute(1, 1.0);
	else
		ViolinsReleaseMidiProcessor.setAttribute(1, 0.0);
};

Volume6.setControlCallback(onVolume6Control);

const var Panel7 = Content.addPanel("Panel7", 85, 238);
Panel7.set("height", 98);

const var Legato8 = Content.addKnob("Legato8", 121, 102);
Legato8.set("middlePosition", -25.0);

inline function onLegato8Control(component, value)
{
	Console.print("Legato8: " + value);
};

Legato8.setControlCallback(onLegato8Control);

const var Width9 = Content.addKnob("Width9", 222, 122);
Width9.set("max", 20000.0);
Width9.set("mode", "NormalizedPercentage");
Width9.set("text", "Width");

inline function onWidth9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ChoirLegatoMidiProcessor.setAttribute(0, v);
};

Width9.setControlCallback(onWidth9Control);

const var Glide10 = Content.addKnob("Glide10", 278, 246);
Glide10.set("max", 20000.0);
Glide10.set("stepSize", 0.1);

inline function onGlide10Control(component, value)
{
	TextureSwellModulator.setAttribute(TextureSwellModulator.Attack, value);
};

Glide10.setControlCallback(onGlide10Control);

const var Label11 = Content.addLabel("Label11", 211, 193);
Label11.set("text", "Glow");
Label11.set("fontSize", 14);
Label11.set("editable", false);

const var Volume12 = Content.addKnob("Volume12", 423, 247);
Volume12.set("max", 24.0);
Volume12.set("style", "Knob");

inline function onVolume12Control(component, value)
{
	TextureSwellModulator.setAttribute(TextureSwellModulator.Release, value);
};

Volume12.setControlCallback(onVolume12Control);

Synth.startTimer(0.5);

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
 
