Content.makeFrontInterface(600, 500);

const var HarpMutedSampler = Synth.getSampler("Harp Muted");
const var FeltPianoPizzicatoChildSynth = Synth.getChildSynth("Felt Piano Pizzicato");
const var MarimbaLongMidiProcessor = Synth.getMidiProcessor("Marimba Long");
const var StringsSoftMidiProcessor = Synth.getMidiProcessor("Strings Soft");

const var Depth1 = Content.addKnob("Depth1", 2, 408);
Depth1.set("mode", "Frequency");
Depth1.set("stepSize", 0.1);
Depth1.set("text", "Depth");
Depth1.set("style", "Horizontal");

inline function onDepth1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MarimbaLongMidiProcessor.setAttribute(0, v);
};

Depth1.setControlCallback(onDepth1Control);

const var Panel2 = Content.addPanel("Panel2", 213, 59);
Panel2.set("bgColour", 0x8FC400A6);
Panel2.set("width", 220);
Panel2.set("height", 257);

const var ComboBox3 = Content.addComboBox("ComboBox3", 147, 233);
ComboBox3.set("defaultValue", 1);
ComboBox3.set("items", "Release\nPizzicato\nMuted\nOpen");

inline function onComboBox3Control(component, value)
{
	Console.print("ComboBox3: " + value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Panel4 = Content.addPanel("Panel4", 305, 62);
Panel4.set("height", 189);
Panel4.set("width", 398);

const var Sustain5 = Content.addKnob("Sustain5", 68, 406);
Sustain5.set("min", -100.0);
Sustain5.set("stepSize", 0.1);
Sustain5.set("max", 0.0);
Sustain5.set("text", "Sustain");
Sustain5.set("mode", "Pan");

inline function onSustain5Control(component, value)
{
	StringsSoftMidiProcessor.setAttribute(StringsSoftMidiProcessor.Mix, value);
};

Sustain5.setControlCallback(onSustain5Control);

const var Glide6 = Content.addKnob("Glide6", 429, 403);
Glide6.set("max", 20000.0);
Glide6.set("middlePosition", 5000.0);
Glide6.set("min", 0.0);
Glide6.set("style", "Vertical");
Glide6.set("mode", "Decibel");

inline function onGlide6Control(component, value)
{
	if (value)
		MarimbaLongMidiProcessor.setAttribute(1, 1.0);
	else
		MarimbaLongMidiProcessor.setAttribute(1, 0.0);
};

Glide6.setControlCallback(onGlide6Control);

const var Panel7 = Content.addPanel("Panel7", 140, 2);
Panel7.set("allowCallbacks", "Clicks & Hover");

const var Sustain8 = Content.addButton("Sustain8", 79, 411);
Sustain8.set("text", "Sustain");
Sustain8.set("radioGroup", 3);

inline function onSustain8Control(component, value)
{
	MarimbaLongMidiProcessor.setAttribute(MarimbaLongMidiProcessor.Release, value);
};

Sustain8.setControlCallback(onSustain8Control);

const var Label9 = Content.addLabel("Label9", 21, 426);
Label9.set("text", "Glow");
Label9.set("editable", false);

const var Sustain10 = Content.addKnob("Sustain10", 185, 250);
Sustain10.set("max", 20000.0);
Sustain10.set("text", "Sustain");
Sustain10.set("min", 0.0);
Sustain10.set("mode", "Linear");
Sustain10.set("stepSize", 0.1);
Sustain10.set("middlePosition", 5000.0);

inline function onSustain10Control(component, value)
{
	Console.print("Sustain10: " + value);
};

Sustain10.setControlCallback(onSustain10Control);

const var Image11 = Content.addImage("Image11", 29, 175);
Image11.set("allowCallbacks", "No Callbacks");
Image11.set("fileName", "{PROJECT_FOLDER}button.png");

const var Reverb12 = Content.addButton("Reverb12", 440, 136);
Reverb12.set("radioGroup", 0);
Reverb12.set("isMomentary", 1);
Reverb12.set("text", "Reverb");

inline function onReverb12Control(component, value)
{
	HarpMutedSampler.setAttribute(HarpMutedSampler.Release, value);
};

Reverb12.setControlCallback(onReverb12Control);

const var Label13 = Content.addLabel("Label13", 45, 38);
Label13.set("alignment", "centred");

Synth.startTimer(0.05);

function onNoteOn()
{
	if (v < 20)
		Message.ignoreEvent(true);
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
 
