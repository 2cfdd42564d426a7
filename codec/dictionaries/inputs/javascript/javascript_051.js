Content.makeFrontInterface(800, 450);

include("Sequencer.js");

const var VoiceTremoloMidiProcessor = Synth.getMidiProcessor("Voice Tremolo");
const var PianoLongMidiProcessor = Synth.getMidiProcessor("Piano Long");

const var Sustain1 = Content.addKnob("Sustain1", 638, 20);
Sustain1.set("middlePosition", 5000.0);
Sustain1.set("max", 20000.0);
Sustain1.set("style", "Knob");
Sustain1.set("text", "Sustain");
Sustain1.set("mode", "Pan");

inline function onSustain1Control(component, value)
{
	if (value)
		VoiceTremoloMidiProcessor.setAttribute(1, 1.0);
	else
		VoiceTremoloMidiProcessor.setAttribute(1, 0.0);
};

Sustain1.setControlCallback(onSustain1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 157, 99);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	Console.print("ComboBox2: " + value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 631, 341);
ComboBox3.set("items", "Short\nSpiccato\nSoft");
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	Console.print("ComboBox3: " + value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Glide4 = Content.addKnob("Glide4", 654, 170);
Glide4.set("text", "Glide");
Glide4.set("style", "Horizontal");

inline function onGlide4Control(component, value)
{
	Console.print("Glide4: " + value);
};

Glide4.setControlCallback(onGlide4Control);

const var Width5 = Content.addKnob("Width5", 125, 291);
Width5.set("style", "Horizontal");
Width5.set("middlePosition", 5000.0);
Width5.set("text", "Width");
Width5.set("min", 0.0);
Width5.set("max", 20000.0);
Width5.set("mode", "Time");

inline function onWidth5Control(component, value)
{
	VoiceTremoloMidiProcessor.setBypassed(!value);
};

Width5.setControlCallback(onWidth5Control);

const var Image6 = Content.addImage("Image6", 424, 83);
Image6.set("allowCallbacks", "No Callbacks");

const var Image7 = Content.addImage("Image7", 356, 280);
Image7.set("fileName", "{PROJECT_FOLDER}logo.png");
Image7.set("allowCallbacks", "No Callbacks");

const var Attack8 = Content.addButton("Attack8", 202, 104);
Attack8.set("isMomentary", 0);
Attack8.set("text", "Attack");
Attack8.set("radioGroup", 1);

inline function onAttack8Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	VoiceTremoloMidiProcessor.setAttribute(0, v);
};

Attack8.setControlCallback(onAttack8Control);

const var Panel9 = Content.addPanel("Panel9", 612, 354);
Panel9.set("width", 171);
Panel9.set("height", 52);
Panel9.set("allowCallbacks", "Clicks & Hover");
Panel9.set("bgColour", 0x2A8B9303);

const var Width10 = Content.addKnob("Width10", 346, 222);
Width10.set("min", -24.0);
Width10.set("stepSize", 0.01);
Width10.set("max", 24.0);
Width10.set("style", "Vertical");
Width10.set("middlePosition", 0.0);
Width10.set("text", "Width");

inline function onWidth10Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoLongMidiProcessor.setAttribute(0, v);
};

Width10.setControlCallback(onWidth10Control);

const var ComboBox11 = Content.addComboBox("ComboBox11", 287, 79);
ComboBox11.set("defaultValue", 1);

inline function onComboBox11Control(component, value)
{
	VoiceTremoloMidiProcessor.setAttribute(VoiceTremoloMidiProcessor.Gain, value);
};

ComboBox11.setControlCallback(onComboBox11Control);

function onNoteOn()
{
	local v = Message.getVelocity();
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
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
	Console.print(number.getId() + ": " + value);
}
 
