Content.makeFrontInterface(800, 450);

include("Helpers.js");

const var BrassShortMidiProcessor = Synth.getMidiProcessor("Brass Short");
const var PadSoftEffect = Synth.getEffect("Pad Soft");
const var HarpLongMidiProcessor = Synth.getMidiProcessor("Harp Long");
const var TextureLegatoMidiProcessor = Synth.getMidiProcessor("Texture Legato");

const var Glide1 = Content.addKnob("Glide1", 122, 358);
Glide1.set("max", 100.0);
Glide1.set("min", 0.0);
Glide1.set("text", "Glide");

inline function onGlide1Control(component, value)
{
	Console.print("Glide1: " + value);
};

Glide1.setControlCallback(onGlide1Control);

const var Depth2 = Content.addButton("Depth2", 214, 326);
Depth2.set("radioGroup", 1);

inline function onDepth2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BrassShortMidiProcessor.setAttribute(0, v);
};

Depth2.setControlCallback(onDepth2Control);

const var Reverb3 = Content.addKnob("Reverb3", 276, 118);
Reverb3.set("min", -100.0);

inline function onReverb3Control(component, value)
{
	TextureLegatoMidiProcessor.setBypassed(!value);
};

Reverb3.setControlCallback(onReverb3Control);

const var Reverb4 = Content.addKnob("Reverb4", 72, 46);
Reverb4.set("text", "Reverb");
Reverb4.set("stepSize", 0.1);
Reverb4.set("style", "Horizontal");
Reverb4.set("mode", "NormalizedPercentage");
Reverb4.set("min", 0.0);
Reverb4.set("middlePosition", 0.25);

inline function onReverb4Control(component, value)
{
	if (value)
		HarpLongMidiProcessor.setAttribute(1, 1.0);
	else
		HarpLongMidiProcessor.setAttribute(1, 0.0);
};

Reverb4.setControlCallback(onReverb4Control);

const var Width5 = Content.addButton("Width5", 339, 251);
Width5.set("text", "Width");

inline function onWidth5Control(component, value)
{
	if (value)
		BrassShortMidiProcessor.setAttribute(1, 1.0);
	else
		BrassShortMidiProcessor.setAttribute(1, 0.0);
};

Width5.setControlCallback(onWidth5Control);

const var Glide6 = Content.addKnob("Glide6", 400, 247);
Glide6.set("max", 0.0);

inline function onGlide6Control(component, value)
{
	Console.print("Glide6: " + value);
};

Glide6.setControlCallback(onGlide6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 637, 50);
ComboBox7.set("defaultValue", 1);
ComboBox7.set("items", "Short\nMuted\nPizzicato\nSoft");

inline function onComboBox7Control(component, value)
{
	HarpLongMidiProcessor.setBypassed(!value);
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

function onNoteOn()
{
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 94)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	
}
 
