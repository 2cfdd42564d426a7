Content.makeFrontInterface(1000, 650);

const var PadShortChildSynth = Synth.getChildSynth("Pad Short");

const var Attack1 = Content.addKnob("Attack1", 452, 235);
Attack1.set("mode", "Frequency");

inline function onAttack1Control(component, value)
{
	if (value)
		PadShortChildSynth.setAttribute(1, 1.0);
	else
		PadShortChildSynth.setAttribute(1, 0.0);
};

Attack1.setControlCallback(onAttack1Control);

const var Image2 = Content.addImage("Image2", 137, 435);
Image2.set("allowCallbacks", "No Callbacks");

const var Image3 = Content.addImage("Image3", 346, 535);
Image3.set("fileName", "{PROJECT_FOLDER}button.png");

const var Release4 = Content.addKnob("Release4", 853, 56);
Release4.set("text", "Release");
Release4.set("stepSize", 0.1);
Release4.set("min", 0.0);
Release4.set("max", 100.0);
Release4.set("mode", "NormalizedPercentage");

inline function onRelease4Control(component, value)
{
	PadShortChildSynth.setAttribute(PadShortChildSynth.Gain, value);
};

Release4.setControlCallback(onRelease4Control);

const var Label5 = Content.addLabel("Label5", 367, 92);
Label5.set("editable", false);

const var Legato6 = Content.addKnob("Legato6", 797, 16);
Legato6.set("stepSize", 1);
Legato6.set("min", 0.0);
Legato6.set("max", 20000.0);

inline function onLegato6Control(component, value)
{
	PadShortChildSynth.setBypassed(!value);
};

Legato6.setControlCallback(onLegato6Control);

const var Tone7 = Content.addButton("Tone7", 693, 246);
Tone7.set("text", "Tone");
Tone7.set("radioGroup", 1);
Tone7.set("isMomentary", 0);

inline function onTone7Control(component, value)
{
	if (value)
		PadShortChildSynth.setAttribute(1, 1.0);
	else
		PadShortChildSynth.setAttribute(1, 0.0);
};

Tone7.setControlCallback(onTone7Control);

const var Label8 = Content.addLabel("Label8", 339, 45);
Label8.set("editable", false);
Label8.set("text", "Dust");
Label8.set("alignment", "centred");
Label8.set("fontSize", 18);

const var Reverb9 = Content.addKnob("Reverb9", 264, 393);
Reverb9.set("text", "Reverb");

inline function onReverb9Control(component, value)
{
	PadShortChildSynth.setAttribute(PadShortChildSynth.Release, value);
};

Reverb9.setControlCallback(onReverb9Control);

const var Panel10 = Content.addPanel("Panel10", 275, 186);
Panel10.set("width", 284);
Panel10.set("bgColour", 0xA2B43A80);
Panel10.set("height", 213);

const var Depth11 = Content.addKnob("Depth11", 630, 235);
Depth11.set("middlePosition", 0.25);
Depth11.set("stepSize", 1);
Depth11.set("min", 0.0);
Depth11.set("style", "Horizontal");
Depth11.set("text", "Depth");

inline function onDepth11Control(component, value)
{
	if (value)
		PadShortChildSynth.setAttribute(1, 1.0);
	else
		PadShortChildSynth.setAttribute(1, 0.0);
};

Depth11.setControlCallback(onDepth11Control);

const var Panel12 = Content.addPanel("Panel12", 642, 98);
Panel12.set("allowCallbacks", "Clicks & Hover");
Panel12.set("bgColour", 0x0981C7AE);

const var ComboBox13 = Content.addComboBox("ComboBox13", 236, 290);
ComboBox13.set("items", "Legato\nTremolo");
ComboBox13.set("defaultValue", 1);

inline function onComboBox13Control(component, value)
{
	PadShortChildSynth.setAttribute(PadShortChildSynth.Bypass, value);
};

ComboBox13.setControlCallback(onComboBox13Control);

Synth.startTimer(1.0);

function onNoteOn()
{
	Synth.addNoteOn(1, n + 7, v, 0);
	local v = Message.getVelocity();
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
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
 
