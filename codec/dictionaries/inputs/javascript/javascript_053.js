Content.makeFrontInterface(900, 600);

const var DulcimerLongMidiProcessor = Synth.getMidiProcessor("Dulcimer Long");
const var VoiceLegatoChildSynth = Synth.getChildSynth("Voice Legato");
const var FluteSustainMidiProcessor = Synth.getMidiProcessor("Flute Sustain");
const var BrassSoftMidiProcessor = Synth.getMidiProcessor("Brass Soft");

const var Glide1 = Content.addKnob("Glide1", 327, 195);
Glide1.set("style", "Horizontal");
Glide1.set("stepSize", 0.01);
Glide1.set("middlePosition", 5000.0);
Glide1.set("mode", "Linear");
Glide1.set("max", 20000.0);

inline function onGlide1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteSustainMidiProcessor.setAttribute(0, v);
};

Glide1.setControlCallback(onGlide1Control);

const var Volume2 = Content.addKnob("Volume2", 242, 232);
Volume2.set("min", 0.0);
Volume2.set("max", 100.0);
Volume2.set("mode", "Frequency");
Volume2.set("style", "Knob");
Volume2.set("text", "Volume");
Volume2.set("middlePosition", 25.0);

inline function onVolume2Control(component, value)
{
	VoiceLegatoChildSynth.setBypassed(!value);
};

Volume2.setControlCallback(onVolume2Control);

const var Panel3 = Content.addPanel("Panel3", 770, 180);
Panel3.set("width", 100);
Panel3.set("allowCallbacks", "Clicks & Hover");
Panel3.set("height", 208);
Panel3.set("bgColour", 0x8D61BDE1);

const var Cutoff4 = Content.addKnob("Cutoff4", 95, 330);
Cutoff4.set("min", -24.0);

inline function onCutoff4Control(component, value)
{
	if (value)
		DulcimerLongMidiProcessor.setAttribute(1, 1.0);
	else
		DulcimerLongMidiProcessor.setAttribute(1, 0.0);
};

Cutoff4.setControlCallback(onCutoff4Control);

const var Label5 = Content.addLabel("Label5", 133, 417);
Label5.set("text", "Velvet");
Label5.set("alignment", "centred");

const var ComboBox6 = Content.addComboBox("ComboBox6", 204, 302);
ComboBox6.set("defaultValue", 1);
ComboBox6.set("items", "Legato\nHard\nSoft\nShort");

inline function onComboBox6Control(component, value)
{
	if (value)
		FluteSustainMidiProcessor.setAttribute(1, 1.0);
	else
		FluteSustainMidiProcessor.setAttribute(1, 0.0);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Image7 = Content.addImage("Image7", 584, 477);
Image7.set("allowCallbacks", "No Callbacks");
Image7.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Depth8 = Content.addKnob("Depth8", 187, 312);
Depth8.set("mode", "Pan");
Depth8.set("style", "Knob");
Depth8.set("max", 1.0);
Depth8.set("stepSize", 0.01);
Depth8.set("middlePosition", 0.25);
Depth8.set("min", 0.0);

inline function onDepth8Control(component, value)
{
	Console.print("Depth8: " + value);
};

Depth8.setControlCallback(onDepth8Control);

const var Panel9 = Content.addPanel("Panel9", 220, 34);
Panel9.set("width", 209);
Panel9.set("height", 74);
Panel9.set("allowCallbacks", "Clicks & Hover");

const var Sustain10 = Content.addButton("Sustain10", 174, 190);
Sustain10.set("radioGroup", 1);
Sustain10.set("isMomentary", 1);

inline function onSustain10Control(component, value)
{
	FluteSustainMidiProcessor.setBypassed(!value);
};

Sustain10.setControlCallback(onSustain10Control);

const var Panel11 = Content.addPanel("Panel11", 105, 461);
Panel11.set("height", 164);
Panel11.set("width", 104);

const var Panel12 = Content.addPanel("Panel12", 142, 22);
Panel12.set("height", 89);

function onNoteOn()
{
	if (v < 37)
		Message.ignoreEvent(true);
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
