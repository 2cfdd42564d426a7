Content.makeFrontInterface(800, 450);

const var StringsShortModulator = Synth.getModulator("Strings Short");

const var Decay1 = Content.addKnob("Decay1", 294, 179);
Decay1.set("text", "Decay");
Decay1.set("min", 0.0);
Decay1.set("mode", "NormalizedPercentage");
Decay1.set("stepSize", 0.1);

inline function onDecay1Control(component, value)
{
	Console.print("Decay1: " + value);
};

Decay1.setControlCallback(onDecay1Control);

const var Panel2 = Content.addPanel("Panel2", 616, 202);
Panel2.set("allowCallbacks", "Clicks & Hover");
Panel2.set("width", 393);
Panel2.set("height", 274);

const var ComboBox3 = Content.addComboBox("ComboBox3", 307, 269);
ComboBox3.set("items", "Spiccato\nLong\nSustain");
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	StringsShortModulator.setAttribute(StringsShortModulator.Bypass, value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Legato4 = Content.addKnob("Legato4", 560, 239);
Legato4.set("max", 20000.0);
Legato4.set("stepSize", 0.01);
Legato4.set("mode", "Frequency");
Legato4.set("style", "Knob");
Legato4.set("middlePosition", 5000.0);

inline function onLegato4Control(component, value)
{
	StringsShortModulator.setBypassed(!value);
};

Legato4.setControlCallback(onLegato4Control);

const var Drive5 = Content.addKnob("Drive5", 617, 310);
Drive5.set("min", 0.0);
Drive5.set("stepSize", 0.1);
Drive5.set("mode", "Pan");

inline function onDrive5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	StringsShortModulator.setAttribute(0, v);
};

Drive5.setControlCallback(onDrive5Control);

const var Image6 = Content.addImage("Image6", 444, 169);
Image6.set("allowCallbacks", "No Callbacks");
Image6.set("fileName", "{PROJECT_FOLDER}button.png");

const var Glide7 = Content.addKnob("Glide7", 368, 29);
Glide7.set("middlePosition", 5000.0);

inline function onGlide7Control(component, value)
{
	StringsShortModulator.setBypassed(!value);
};

Glide7.setControlCallback(onGlide7Control);

const var Image8 = Content.addImage("Image8", 97, 285);
Image8.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Image9 = Content.addImage("Image9", 86, 345);
Image9.set("fileName", "{PROJECT_FOLDER}button.png");

const var Image10 = Content.addImage("Image10", 504, 386);
Image10.set("fileName", "{PROJECT_FOLDER}background.png");
Image10.set("allowCallbacks", "No Callbacks");

const var Label11 = Content.addLabel("Label11", 78, 229);
Label11.set("text", "Pulse");

const var Sustain12 = Content.addKnob("Sustain12", 640, 336);
Sustain12.set("max", 0.0);
Sustain12.set("middlePosition", -25.0);
Sustain12.set("mode", "NormalizedPercentage");
Sustain12.set("text", "Sustain");
Sustain12.set("min", -100.0);
Sustain12.set("stepSize", 0.1);
Sustain12.set("style", "Knob");

inline function onSustain12Control(component, value)
{
	StringsShortModulator.setBypassed(!value);
};

Sustain12.setControlCallback(onSustain12Control);

const var Label13 = Content.addLabel("Label13", 381, 148);
Label13.set("editable", false);
Label13.set("alignment", "centred");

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
 
