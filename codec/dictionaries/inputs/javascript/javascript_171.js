Content.makeFrontInterface(1000, 650);

const var PianoSwellChildSynth = Synth.getChildSynth("Piano Swell");
const var PadMutedMidiProcessor = Synth.getMidiProcessor("Pad Muted");
const var PadTremoloSampler = Synth.getSampler("Pad Tremolo");
const var FluteHardModulator = Synth.getModulator("Flute Hard");

const var Rate1 = Content.addKnob("Rate1", 556, 365);
Rate1.set("min", 0.0);
Rate1.set("text", "Rate");

inline function onRate1Control(component, value)
{
	PadTremoloSampler.setBypassed(!value);
};

Rate1.setControlCallback(onRate1Control);

const var Legato2 = Content.addButton("Legato2", 743, 510);
Legato2.set("isMomentary", 0);

inline function onLegato2Control(component, value)
{
	PianoSwellChildSynth.setBypassed(!value);
};

Legato2.setControlCallback(onLegato2Control);

const var Reverb3 = Content.addKnob("Reverb3", 217, 470);
Reverb3.set("stepSize", 0.01);
Reverb3.set("min", 0.0);
Reverb3.set("middlePosition", 5000.0);

inline function onReverb3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PadTremoloSampler.setAttribute(0, v);
};

Reverb3.setControlCallback(onReverb3Control);

const var Label4 = Content.addLabel("Label4", 869, 561);
Label4.set("text", "Drift");

const var Label5 = Content.addLabel("Label5", 166, 279);
Label5.set("fontSize", 24);
Label5.set("alignment", "centred");

const var Image6 = Content.addImage("Image6", 535, 330);
Image6.set("allowCallbacks", "No Callbacks");

const var Tone7 = Content.addKnob("Tone7", 5, 414);
Tone7.set("stepSize", 0.01);
Tone7.set("min", 0.0);
Tone7.set("style", "Knob");
Tone7.set("max", 20000.0);

inline function onTone7Control(component, value)
{
	if (value)
		PadMutedMidiProcessor.setAttribute(1, 1.0);
	else
		PadMutedMidiProcessor.setAttribute(1, 0.0);
};

Tone7.setControlCallback(onTone7Control);

const var Sustain8 = Content.addKnob("Sustain8", 127, 63);
Sustain8.set("min", -24.0);
Sustain8.set("style", "Horizontal");
Sustain8.set("text", "Sustain");
Sustain8.set("mode", "Frequency");
Sustain8.set("stepSize", 1);
Sustain8.set("max", 24.0);
Sustain8.set("middlePosition", 0.0);

inline function onSustain8Control(component, value)
{
	PianoSwellChildSynth.setAttribute(PianoSwellChildSynth.Mix, value);
};

Sustain8.setControlCallback(onSustain8Control);

const var Image9 = Content.addImage("Image9", 723, 558);
Image9.set("allowCallbacks", "No Callbacks");

const var ComboBox10 = Content.addComboBox("ComboBox10", 295, 525);
ComboBox10.set("defaultValue", 1);
ComboBox10.set("items", "Legato\nRelease\nSpiccato");

inline function onComboBox10Control(component, value)
{
	Console.print("ComboBox10: " + value);
};

ComboBox10.setControlCallback(onComboBox10Control);

const var ComboBox11 = Content.addComboBox("ComboBox11", 119, 22);
ComboBox11.set("items", "Pizzicato\nRelease\nShort\nStaccato\nSustain\nSoft");

inline function onComboBox11Control(component, value)
{
	Console.print("ComboBox11: " + value);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Drive12 = Content.addKnob("Drive12", 831, 231);
Drive12.set("text", "Drive");
Drive12.set("max", 20000.0);
Drive12.set("mode", "Pan");

inline function onDrive12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PadMutedMidiProcessor.setAttribute(0, v);
};

Drive12.setControlCallback(onDrive12Control);

const var Panel19 = Content.addPanel("Panel19", 0, 0);
Panel19.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.27));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	if (v < 17)
		Message.ignoreEvent(true);
	local v = Message.getVelocity();
	Synth.addNoteOn(1, n + -12, v, 0);
}
 
function onNoteOff()
{
	
}
 
function onController()
{
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	
}
 
