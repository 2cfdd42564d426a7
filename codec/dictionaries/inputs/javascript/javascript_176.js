Content.makeFrontInterface(800, 450);

include("Sequencer.js");

const var PadSoftMidiProcessor = Synth.getMidiProcessor("Pad Soft");
const var DulcimerReleaseModulator = Synth.getModulator("Dulcimer Release");
const var OrganPizzicatoEffect = Synth.getEffect("Organ Pizzicato");
const var TextureLegatoChildSynth = Synth.getChildSynth("Texture Legato");

const var Delay1 = Content.addKnob("Delay1", 328, 390);
Delay1.set("stepSize", 1);
Delay1.set("min", 0.0);
Delay1.set("style", "Knob");

inline function onDelay1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureLegatoChildSynth.setAttribute(0, v);
};

Delay1.setControlCallback(onDelay1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 228, 327);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	PadSoftMidiProcessor.setAttribute(PadSoftMidiProcessor.Attack, value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Image3 = Content.addImage("Image3", 500, 255);
Image3.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Panel4 = Content.addPanel("Panel4", 184, 167);
Panel4.set("height", 291);
Panel4.set("allowCallbacks", "Clicks & Hover");

const var Label5 = Content.addLabel("Label5", 230, 95);
Label5.set("fontSize", 18);

const var ComboBox6 = Content.addComboBox("ComboBox6", 515, 156);
ComboBox6.set("defaultValue", 1);
ComboBox6.set("items", "Sustain\nLegato\nPizzicato\nLong\nShort\nOpen");

inline function onComboBox6Control(component, value)
{
	Console.print("ComboBox6: " + value);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Panel7 = Content.addPanel("Panel7", 659, 255);
Panel7.set("height", 299);
Panel7.set("width", 187);

const var Image8 = Content.addImage("Image8", 93, 334);
Image8.set("allowCallbacks", "No Callbacks");
Image8.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Drive9 = Content.addKnob("Drive9", 694, 7);
Drive9.set("max", 20000.0);
Drive9.set("middlePosition", 5000.0);
Drive9.set("min", 0.0);
Drive9.set("style", "Horizontal");
Drive9.set("mode", "NormalizedPercentage");
Drive9.set("stepSize", 1);

inline function onDrive9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PadSoftMidiProcessor.setAttribute(0, v);
};

Drive9.setControlCallback(onDrive9Control);

const var Image10 = Content.addImage("Image10", 46, 310);
Image10.set("allowCallbacks", "No Callbacks");

const var Depth11 = Content.addKnob("Depth11", 56, 305);
Depth11.set("mode", "Decibel");
Depth11.set("min", -24.0);
Depth11.set("stepSize", 0.1);
Depth11.set("text", "Depth");

inline function onDepth11Control(component, value)
{
	OrganPizzicatoEffect.setAttribute(OrganPizzicatoEffect.Gain, value);
};

Depth11.setControlCallback(onDepth11Control);

const var Glide12 = Content.addKnob("Glide12", 8, 207);
Glide12.set("stepSize", 1);
Glide12.set("text", "Glide");
Glide12.set("max", 0.0);
Glide12.set("mode", "Decibel");
Glide12.set("min", -100.0);
Glide12.set("middlePosition", -25.0);
Glide12.set("style", "Knob");

inline function onGlide12Control(component, value)
{
	if (value)
		DulcimerReleaseModulator.setAttribute(1, 1.0);
	else
		DulcimerReleaseModulator.setAttribute(1, 0.0);
};

Glide12.setControlCallback(onGlide12Control);

const var Release13 = Content.addKnob("Release13", 229, 241);
Release13.set("middlePosition", 25.0);

inline function onRelease13Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PadSoftMidiProcessor.setAttribute(0, v);
};

Release13.setControlCallback(onRelease13Control);

function onNoteOn()
{
	Synth.addNoteOn(1, n + -12, v, 0);
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
	if (v < 32)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 30)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	
}
 
