Content.makeFrontInterface(600, 500);

include("Presets.js");

const var DrumsSoftMidiProcessor = Synth.getMidiProcessor("Drums Soft");
const var KalimbaReleaseModulator = Synth.getModulator("Kalimba Release");
const var StringsSoftModulator = Synth.getModulator("Strings Soft");
const var FeltPianoHardChildSynth = Synth.getChildSynth("Felt Piano Hard");

const var Rate1 = Content.addKnob("Rate1", 177, 438);
Rate1.set("middlePosition", 0.25);
Rate1.set("max", 1.0);
Rate1.set("style", "Vertical");

inline function onRate1Control(component, value)
{
	StringsSoftModulator.setAttribute(StringsSoftModulator.Release, value);
};

Rate1.setControlCallback(onRate1Control);

const var Tone2 = Content.addKnob("Tone2", 165, 102);
Tone2.set("style", "Horizontal");
Tone2.set("text", "Tone");
Tone2.set("mode", "Time");
Tone2.set("min", 0.0);
Tone2.set("max", 100.0);
Tone2.set("stepSize", 0.1);
Tone2.set("middlePosition", 25.0);

inline function onTone2Control(component, value)
{
	DrumsSoftMidiProcessor.setBypassed(!value);
};

Tone2.setControlCallback(onTone2Control);

const var Cutoff3 = Content.addKnob("Cutoff3", 111, 136);
Cutoff3.set("stepSize", 1);
Cutoff3.set("style", "Horizontal");
Cutoff3.set("min", -24.0);
Cutoff3.set("text", "Cutoff");
Cutoff3.set("mode", "Frequency");
Cutoff3.set("middlePosition", 0.0);

inline function onCutoff3Control(component, value)
{
	if (value)
		DrumsSoftMidiProcessor.setAttribute(1, 1.0);
	else
		DrumsSoftMidiProcessor.setAttribute(1, 0.0);
};

Cutoff3.setControlCallback(onCutoff3Control);

const var Image4 = Content.addImage("Image4", 161, 153);
Image4.set("fileName", "{PROJECT_FOLDER}button.png");
Image4.set("allowCallbacks", "No Callbacks");

const var Cutoff5 = Content.addKnob("Cutoff5", 339, 36);
Cutoff5.set("max", 20000.0);
Cutoff5.set("middlePosition", 5000.0);
Cutoff5.set("mode", "Decibel");
Cutoff5.set("stepSize", 1);
Cutoff5.set("text", "Cutoff");
Cutoff5.set("min", 0.0);
Cutoff5.set("style", "Vertical");

inline function onCutoff5Control(component, value)
{
	if (value)
		StringsSoftModulator.setAttribute(1, 1.0);
	else
		StringsSoftModulator.setAttribute(1, 0.0);
};

Cutoff5.setControlCallback(onCutoff5Control);

const var Delay6 = Content.addKnob("Delay6", 346, 361);
Delay6.set("min", 0.0);
Delay6.set("stepSize", 1);
Delay6.set("mode", "Pan");
Delay6.set("middlePosition", 25.0);
Delay6.set("text", "Delay");

inline function onDelay6Control(component, value)
{
	StringsSoftModulator.setBypassed(!value);
};

Delay6.setControlCallback(onDelay6Control);

const var Label7 = Content.addLabel("Label7", 30, 73);
Label7.set("text", "Stone");
Label7.set("fontSize", 16);
Label7.set("alignment", "centred");

const var Label8 = Content.addLabel("Label8", 66, 418);
Label8.set("alignment", "centred");

const var Depth9 = Content.addKnob("Depth9", 473, 145);
Depth9.set("middlePosition", 25.0);
Depth9.set("min", 0.0);
Depth9.set("style", "Knob");
Depth9.set("max", 100.0);

inline function onDepth9Control(component, value)
{
	if (value)
		StringsSoftModulator.setAttribute(1, 1.0);
	else
		StringsSoftModulator.setAttribute(1, 0.0);
};

Depth9.setControlCallback(onDepth9Control);

const var Width10 = Content.addKnob("Width10", 441, 371);
Width10.set("middlePosition", 5000.0);
Width10.set("text", "Width");
Width10.set("min", 0.0);
Width10.set("stepSize", 0.1);
Width10.set("style", "Vertical");
Width10.set("max", 20000.0);
Width10.set("mode", "Frequency");

inline function onWidth10Control(component, value)
{
	if (value)
		KalimbaReleaseModulator.setAttribute(1, 1.0);
	else
		KalimbaReleaseModulator.setAttribute(1, 0.0);
};

Width10.setControlCallback(onWidth10Control);

const var Image11 = Content.addImage("Image11", 281, 225);
Image11.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image11.set("allowCallbacks", "No Callbacks");

const var Panel19 = Content.addPanel("Panel19", 0, 0);
Panel19.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.42));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

Synth.startTimer(0.5);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 76)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
}
 
