Content.makeFrontInterface(800, 450);

include("Sequencer.js");

const var BellsSustainEffect = Synth.getEffect("Bells Sustain");
const var PianoSpiccatoSampler = Synth.getSampler("Piano Spiccato");
const var DrumsHardSampler = Synth.getSampler("Drums Hard");
const var StringsReleaseModulator = Synth.getModulator("Strings Release");

const var Width1 = Content.addKnob("Width1", 147, 71);
Width1.set("max", 20000.0);
Width1.set("middlePosition", 5000.0);
Width1.set("style", "Knob");
Width1.set("stepSize", 1);

inline function onWidth1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DrumsHardSampler.setAttribute(0, v);
};

Width1.setControlCallback(onWidth1Control);

const var Drive2 = Content.addKnob("Drive2", 616, 224);
Drive2.set("max", 24.0);
Drive2.set("middlePosition", 0.0);
Drive2.set("mode", "NormalizedPercentage");

inline function onDrive2Control(component, value)
{
	Console.print("Drive2: " + value);
};

Drive2.setControlCallback(onDrive2Control);

const var Rate3 = Content.addButton("Rate3", 86, 6);
Rate3.set("isMomentary", 1);
Rate3.set("radioGroup", 1);

inline function onRate3Control(component, value)
{
	StringsReleaseModulator.setBypassed(!value);
};

Rate3.setControlCallback(onRate3Control);

const var Panel4 = Content.addPanel("Panel4", 99, 269);
Panel4.set("bgColour", 0x3696B220);
Panel4.set("height", 258);

const var Attack5 = Content.addKnob("Attack5", 496, 161);
Attack5.set("min", -24.0);
Attack5.set("mode", "Decibel");
Attack5.set("style", "Knob");
Attack5.set("max", 24.0);

inline function onAttack5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoSpiccatoSampler.setAttribute(0, v);
};

Attack5.setControlCallback(onAttack5Control);

const var ComboBox6 = Content.addComboBox("ComboBox6", 208, 111);
ComboBox6.set("items", "Muted\nShort\nHard\nOpen");

inline function onComboBox6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DrumsHardSampler.setAttribute(0, v);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Pan7 = Content.addKnob("Pan7", 671, 92);
Pan7.set("text", "Pan");
Pan7.set("min", 0.0);
Pan7.set("middlePosition", 5000.0);
Pan7.set("style", "Vertical");

inline function onPan7Control(component, value)
{
	Console.print("Pan7: " + value);
};

Pan7.setControlCallback(onPan7Control);

const var Cutoff8 = Content.addKnob("Cutoff8", 349, 66);
Cutoff8.set("max", 1.0);
Cutoff8.set("min", 0.0);

inline function onCutoff8Control(component, value)
{
	if (value)
		DrumsHardSampler.setAttribute(1, 1.0);
	else
		DrumsHardSampler.setAttribute(1, 0.0);
};

Cutoff8.setControlCallback(onCutoff8Control);

const var Cutoff9 = Content.addKnob("Cutoff9", 519, 69);
Cutoff9.set("min", 0.0);
Cutoff9.set("middlePosition", 0.25);
Cutoff9.set("max", 1.0);
Cutoff9.set("style", "Horizontal");

inline function onCutoff9Control(component, value)
{
	Console.print("Cutoff9: " + value);
};

Cutoff9.setControlCallback(onCutoff9Control);

const var Label10 = Content.addLabel("Label10", 482, 139);
Label10.set("alignment", "centred");
Label10.set("fontSize", 18);
Label10.set("text", "Echo");

const var ComboBox11 = Content.addComboBox("ComboBox11", 171, 298);
ComboBox11.set("items", "Short\nSwell\nLegato");

inline function onComboBox11Control(component, value)
{
	Console.print("ComboBox11: " + value);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Panel15 = Content.addPanel("Panel15", 0, 0);
Panel15.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.43));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

Synth.startTimer(0.05);

function onNoteOn()
{
	Console.print("Note: " + n);
	if (v < 23)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 68)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	
}
 
