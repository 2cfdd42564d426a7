Content.makeFrontInterface(700, 400);

const var StringsMutedMidiProcessor = Synth.getMidiProcessor("Strings Muted");
const var MusicBoxStaccatoModulator = Synth.getModulator("Music Box Staccato");
const var PadSwellChildSynth = Synth.getChildSynth("Pad Swell");
const var GlassLongMidiProcessor = Synth.getMidiProcessor("Glass Long");

const var Label1 = Content.addLabel("Label1", 484, 317);
Label1.set("text", "Ghost");
Label1.set("editable", false);
Label1.set("fontSize", 16);
Label1.set("alignment", "centred");

const var Volume2 = Content.addKnob("Volume2", 477, 8);
Volume2.set("middlePosition", 0.0);
Volume2.set("text", "Volume");
Volume2.set("min", -24.0);

inline function onVolume2Control(component, value)
{
	Console.print("Volume2: " + value);
};

Volume2.setControlCallback(onVolume2Control);

const var Pan3 = Content.addKnob("Pan3", 122, 310);
Pan3.set("mode", "Linear");
Pan3.set("style", "Vertical");
Pan3.set("min", 0.0);
Pan3.set("stepSize", 1);
Pan3.set("text", "Pan");
Pan3.set("middlePosition", 25.0);

inline function onPan3Control(component, value)
{
	GlassLongMidiProcessor.setAttribute(GlassLongMidiProcessor.Release, value);
};

Pan3.setControlCallback(onPan3Control);

const var Label4 = Content.addLabel("Label4", 486, 183);
Label4.set("fontSize", 12);
Label4.set("text", "Silver");
Label4.set("alignment", "centred");
Label4.set("editable", false);

const var ComboBox5 = Content.addComboBox("ComboBox5", 70, 252);
ComboBox5.set("items", "Swell\nMuted\nShort\nLong");

inline function onComboBox5Control(component, value)
{
	if (value)
		PadSwellChildSynth.setAttribute(1, 1.0);
	else
		PadSwellChildSynth.setAttribute(1, 0.0);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Decay6 = Content.addKnob("Decay6", 255, 145);
Decay6.set("max", 1.0);
Decay6.set("mode", "Decibel");

inline function onDecay6Control(component, value)
{
	PadSwellChildSynth.setBypassed(!value);
};

Decay6.setControlCallback(onDecay6Control);

const var Panel7 = Content.addPanel("Panel7", 199, 28);
Panel7.set("bgColour", 0x6DF1C2B2);
Panel7.set("width", 123);

const var Decay8 = Content.addKnob("Decay8", 233, 255);
Decay8.set("text", "Decay");
Decay8.set("middlePosition", -25.0);
Decay8.set("min", -100.0);
Decay8.set("max", 0.0);

inline function onDecay8Control(component, value)
{
	PadSwellChildSynth.setBypassed(!value);
};

Decay8.setControlCallback(onDecay8Control);

const var Mix9 = Content.addKnob("Mix9", 3, 105);
Mix9.set("max", 20000.0);
Mix9.set("stepSize", 1);
Mix9.set("middlePosition", 5000.0);
Mix9.set("mode", "Decibel");

inline function onMix9Control(component, value)
{
	MusicBoxStaccatoModulator.setBypassed(!value);
};

Mix9.setControlCallback(onMix9Control);

const var Delay10 = Content.addKnob("Delay10", 262, 165);
Delay10.set("text", "Delay");
Delay10.set("stepSize", 0.1);
Delay10.set("middlePosition", 0.25);
Delay10.set("max", 1.0);
Delay10.set("mode", "Decibel");
Delay10.set("style", "Knob");
Delay10.set("min", 0.0);

inline function onDelay10Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxStaccatoModulator.setAttribute(0, v);
};

Delay10.setControlCallback(onDelay10Control);

const var Label11 = Content.addLabel("Label11", 66, 110);
Label11.set("editable", false);
Label11.set("fontSize", 12);
Label11.set("text", "Cloud");
Label11.set("alignment", "centred");

const var Cutoff12 = Content.addKnob("Cutoff12", 496, 14);
Cutoff12.set("text", "Cutoff");
Cutoff12.set("style", "Horizontal");
Cutoff12.set("middlePosition", 0.0);
Cutoff12.set("max", 24.0);
Cutoff12.set("stepSize", 1);

inline function onCutoff12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxStaccatoModulator.setAttribute(0, v);
};

Cutoff12.setControlCallback(onCutoff12Control);

const var Drive13 = Content.addKnob("Drive13", 289, 156);
Drive13.set("mode", "Decibel");
Drive13.set("max", 0.0);
Drive13.set("text", "Drive");
Drive13.set("middlePosition", -25.0);
Drive13.set("min", -100.0);

inline function onDrive13Control(component, value)
{
	if (value)
		StringsMutedMidiProcessor.setAttribute(1, 1.0);
	else
		StringsMutedMidiProcessor.setAttribute(1, 0.0);
};

Drive13.setControlCallback(onDrive13Control);

function onNoteOn()
{
	Synth.addNoteOn(1, n + 7, v, 0);
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 100)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
}
 
