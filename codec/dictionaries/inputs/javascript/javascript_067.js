Content.makeFrontInterface(700, 400);

include("Sequencer.js");

const var DulcimerLongMidiProcessor = Synth.getMidiProcessor("Dulcimer Long");
const var CelloTremoloModulator = Synth.getModulator("Cello Tremolo");
const var PadSustainChildSynth = Synth.getChildSynth("Pad Sustain");
const var DrumsSustainChildSynth = Synth.getChildSynth("Drums Sustain");

const var Pan1 = Content.addKnob("Pan1", 78, 12);
Pan1.set("min", -24.0);
Pan1.set("stepSize", 0.01);
Pan1.set("mode", "Time");
Pan1.set("middlePosition", 0.0);
Pan1.set("max", 24.0);

inline function onPan1Control(component, value)
{
	if (value)
		PadSustainChildSynth.setAttribute(1, 1.0);
	else
		PadSustainChildSynth.setAttribute(1, 0.0);
};

Pan1.setControlCallback(onPan1Control);

const var Volume2 = Content.addKnob("Volume2", 291, 228);
Volume2.set("stepSize", 0.01);
Volume2.set("text", "Volume");
Volume2.set("max", 1.0);
Volume2.set("middlePosition", 0.25);
Volume2.set("mode", "Linear");

inline function onVolume2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PadSustainChildSynth.setAttribute(0, v);
};

Volume2.setControlCallback(onVolume2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 71, 119);
ComboBox3.set("defaultValue", 1);
ComboBox3.set("items", "Short\nSoft\nSustain\nSwell\nRelease\nStaccato");

inline function onComboBox3Control(component, value)
{
	Console.print("ComboBox3: " + value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Panel4 = Content.addPanel("Panel4", 48, 36);
Panel4.set("allowCallbacks", "Clicks & Hover");
Panel4.set("width", 173);
Panel4.set("bgColour", 0x5AFB2AA6);

const var Tone5 = Content.addKnob("Tone5", 256, 4);
Tone5.set("max", 24.0);
Tone5.set("text", "Tone");
Tone5.set("style", "Vertical");

inline function onTone5Control(component, value)
{
	DrumsSustainChildSynth.setAttribute(DrumsSustainChildSynth.Mix, value);
};

Tone5.setControlCallback(onTone5Control);

const var Rate6 = Content.addButton("Rate6", 516, 240);
Rate6.set("radioGroup", 1);

inline function onRate6Control(component, value)
{
	CelloTremoloModulator.setBypassed(!value);
};

Rate6.setControlCallback(onRate6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 540, 283);
ComboBox7.set("items", "Tremolo\nSpiccato\nStaccato\nPizzicato");
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	PadSustainChildSynth.setAttribute(PadSustainChildSynth.Attack, value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Decay8 = Content.addButton("Decay8", 581, 47);
Decay8.set("isMomentary", 0);
Decay8.set("radioGroup", 0);

inline function onDecay8Control(component, value)
{
	Console.print("Decay8: " + value);
};

Decay8.setControlCallback(onDecay8Control);

const var Drive9 = Content.addKnob("Drive9", 138, 308);
Drive9.set("style", "Vertical");

inline function onDrive9Control(component, value)
{
	if (value)
		PadSustainChildSynth.setAttribute(1, 1.0);
	else
		PadSustainChildSynth.setAttribute(1, 0.0);
};

Drive9.setControlCallback(onDrive9Control);

const var Decay10 = Content.addKnob("Decay10", 91, 185);
Decay10.set("mode", "Decibel");
Decay10.set("text", "Decay");
Decay10.set("middlePosition", 0.0);
Decay10.set("max", 24.0);

inline function onDecay10Control(component, value)
{
	if (value)
		DrumsSustainChildSynth.setAttribute(1, 1.0);
	else
		DrumsSustainChildSynth.setAttribute(1, 0.0);
};

Decay10.setControlCallback(onDecay10Control);

const var Label11 = Content.addLabel("Label11", 3, 145);
Label11.set("editable", false);

const var Panel6 = Content.addPanel("Panel6", 0, 0);
Panel6.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.47));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 7, v, 0);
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
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
