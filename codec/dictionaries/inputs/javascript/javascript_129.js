Content.makeFrontInterface(900, 600);

include("Sequencer.js");

const var VoiceSwellMidiProcessor = Synth.getMidiProcessor("Voice Swell");
const var MarimbaReleaseMidiProcessor = Synth.getMidiProcessor("Marimba Release");
const var BassShortEffect = Synth.getEffect("Bass Short");

const var Label1 = Content.addLabel("Label1", 592, 390);
Label1.set("fontSize", 24);
Label1.set("alignment", "centred");
Label1.set("editable", false);
Label1.set("text", "Glow");

const var Glide2 = Content.addKnob("Glide2", 595, 423);
Glide2.set("min", -100.0);
Glide2.set("max", 0.0);
Glide2.set("style", "Vertical");
Glide2.set("middlePosition", -25.0);
Glide2.set("stepSize", 1);
Glide2.set("text", "Glide");
Glide2.set("mode", "Frequency");

inline function onGlide2Control(component, value)
{
	VoiceSwellMidiProcessor.setBypassed(!value);
};

Glide2.setControlCallback(onGlide2Control);

const var Panel3 = Content.addPanel("Panel3", 198, 161);
Panel3.set("width", 365);
Panel3.set("height", 57);
Panel3.set("bgColour", 0xC146D83D);
Panel3.set("allowCallbacks", "Clicks & Hover");

const var Sustain4 = Content.addKnob("Sustain4", 582, 236);
Sustain4.set("max", 1.0);
Sustain4.set("min", 0.0);
Sustain4.set("stepSize", 1);

inline function onSustain4Control(component, value)
{
	BassShortEffect.setBypassed(!value);
};

Sustain4.setControlCallback(onSustain4Control);

const var Drive5 = Content.addButton("Drive5", 564, 129);
Drive5.set("text", "Drive");

inline function onDrive5Control(component, value)
{
	VoiceSwellMidiProcessor.setAttribute(VoiceSwellMidiProcessor.Frequency, value);
};

Drive5.setControlCallback(onDrive5Control);

const var Label6 = Content.addLabel("Label6", 692, 264);
Label6.set("fontSize", 16);
Label6.set("alignment", "centred");
Label6.set("editable", false);
Label6.set("text", "Night");

const var Width7 = Content.addKnob("Width7", 259, 110);
Width7.set("middlePosition", 0.0);
Width7.set("mode", "Linear");
Width7.set("min", -24.0);
Width7.set("stepSize", 1);

inline function onWidth7Control(component, value)
{
	if (value)
		MarimbaReleaseMidiProcessor.setAttribute(1, 1.0);
	else
		MarimbaReleaseMidiProcessor.setAttribute(1, 0.0);
};

Width7.setControlCallback(onWidth7Control);

const var Attack8 = Content.addButton("Attack8", 174, 201);
Attack8.set("radioGroup", 3);
Attack8.set("text", "Attack");

inline function onAttack8Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	VoiceSwellMidiProcessor.setAttribute(0, v);
};

Attack8.setControlCallback(onAttack8Control);

const var ComboBox9 = Content.addComboBox("ComboBox9", 331, 382);
ComboBox9.set("defaultValue", 1);
ComboBox9.set("items", "Hard\nRelease\nLong\nTremolo\nSwell\nShort");

inline function onComboBox9Control(component, value)
{
	MarimbaReleaseMidiProcessor.setAttribute(MarimbaReleaseMidiProcessor.Attack, value);
};

ComboBox9.setControlCallback(onComboBox9Control);

const var Sustain10 = Content.addKnob("Sustain10", 269, 480);
Sustain10.set("middlePosition", 5000.0);
Sustain10.set("style", "Vertical");
Sustain10.set("mode", "Linear");
Sustain10.set("text", "Sustain");
Sustain10.set("stepSize", 0.1);
Sustain10.set("max", 20000.0);
Sustain10.set("min", 0.0);

inline function onSustain10Control(component, value)
{
	VoiceSwellMidiProcessor.setAttribute(VoiceSwellMidiProcessor.Bypass, value);
};

Sustain10.setControlCallback(onSustain10Control);

const var Glide11 = Content.addButton("Glide11", 433, 185);
Glide11.set("isMomentary", 1);
Glide11.set("radioGroup", 0);

inline function onGlide11Control(component, value)
{
	if (value)
		VoiceSwellMidiProcessor.setAttribute(1, 1.0);
	else
		VoiceSwellMidiProcessor.setAttribute(1, 0.0);
};

Glide11.setControlCallback(onGlide11Control);

const var Tone12 = Content.addKnob("Tone12", 648, 296);
Tone12.set("text", "Tone");
Tone12.set("style", "Horizontal");

inline function onTone12Control(component, value)
{
	MarimbaReleaseMidiProcessor.setBypassed(!value);
};

Tone12.setControlCallback(onTone12Control);

const var Image13 = Content.addImage("Image13", 771, 275);
Image13.set("fileName", "{PROJECT_FOLDER}logo.png");
Image13.set("allowCallbacks", "No Callbacks");

const var Pan14 = Content.addKnob("Pan14", 781, 438);
Pan14.set("mode", "Decibel");
Pan14.set("min", -24.0);
Pan14.set("style", "Horizontal");
Pan14.set("middlePosition", 0.0);
Pan14.set("text", "Pan");

inline function onPan14Control(component, value)
{
	VoiceSwellMidiProcessor.setAttribute(VoiceSwellMidiProcessor.Bypass, value);
};

Pan14.setControlCallback(onPan14Control);

function onNoteOn()
{
	if (v < 23)
		Message.ignoreEvent(true);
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
	
}
 
