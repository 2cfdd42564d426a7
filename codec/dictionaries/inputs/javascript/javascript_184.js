Content.makeFrontInterface(700, 400);

include("Presets.js");

const var SynthLeadSustainMidiProcessor = Synth.getMidiProcessor("Synth Lead Sustain");

const var Panel1 = Content.addPanel("Panel1", 378, 222);
Panel1.set("width", 127);
Panel1.set("height", 236);

const var Release2 = Content.addKnob("Release2", 456, 259);
Release2.set("stepSize", 0.1);
Release2.set("style", "Vertical");
Release2.set("middlePosition", 5000.0);

inline function onRelease2Control(component, value)
{
	Console.print("Release2: " + value);
};

Release2.setControlCallback(onRelease2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 118, 70);
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	Console.print("ComboBox3: " + value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Panel4 = Content.addPanel("Panel4", 489, 27);
Panel4.set("width", 255);
Panel4.set("allowCallbacks", "Clicks & Hover");
Panel4.set("height", 253);

const var Image5 = Content.addImage("Image5", 68, 323);
Image5.set("allowCallbacks", "No Callbacks");

const var ComboBox6 = Content.addComboBox("ComboBox6", 290, 10);
ComboBox6.set("defaultValue", 1);
ComboBox6.set("items", "Open\nTremolo\nHard\nSustain\nSoft");

inline function onComboBox6Control(component, value)
{
	Console.print("ComboBox6: " + value);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Image7 = Content.addImage("Image7", 523, 54);
Image7.set("allowCallbacks", "No Callbacks");

const var Image8 = Content.addImage("Image8", 9, 152);
Image8.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Image9 = Content.addImage("Image9", 447, 312);
Image9.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Sustain10 = Content.addButton("Sustain10", 552, 218);
Sustain10.set("isMomentary", 1);
Sustain10.set("radioGroup", 2);

inline function onSustain10Control(component, value)
{
	SynthLeadSustainMidiProcessor.setBypassed(!value);
};

Sustain10.setControlCallback(onSustain10Control);

const var Decay11 = Content.addKnob("Decay11", 461, 323);
Decay11.set("mode", "Time");

inline function onDecay11Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadSustainMidiProcessor.setAttribute(0, v);
};

Decay11.setControlCallback(onDecay11Control);

const var ComboBox12 = Content.addComboBox("ComboBox12", 271, 213);
ComboBox12.set("defaultValue", 1);
ComboBox12.set("items", "Sustain\nStaccato");

inline function onComboBox12Control(component, value)
{
	if (value)
		SynthLeadSustainMidiProcessor.setAttribute(1, 1.0);
	else
		SynthLeadSustainMidiProcessor.setAttribute(1, 0.0);
};

ComboBox12.setControlCallback(onComboBox12Control);

const var ComboBox13 = Content.addComboBox("ComboBox13", 235, 241);
ComboBox13.set("defaultValue", 1);

inline function onComboBox13Control(component, value)
{
	if (value)
		SynthLeadSustainMidiProcessor.setAttribute(1, 1.0);
	else
		SynthLeadSustainMidiProcessor.setAttribute(1, 0.0);
};

ComboBox13.setControlCallback(onComboBox13Control);

const var Release14 = Content.addKnob("Release14", 543, 285);
Release14.set("mode", "Decibel");
Release14.set("text", "Release");
Release14.set("stepSize", 0.1);

inline function onRelease14Control(component, value)
{
	Console.print("Release14: " + value);
};

Release14.setControlCallback(onRelease14Control);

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
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
	Synth.addNoteOn(1, n + 7, v, 0);
	if (v < 5)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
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
 
