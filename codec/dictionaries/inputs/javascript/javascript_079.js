Content.makeFrontInterface(700, 400);

include("Sequencer.js");

const var OrganMutedModulator = Synth.getModulator("Organ Muted");
const var FeltPianoHardSampler = Synth.getSampler("Felt Piano Hard");
const var MusicBoxTremoloChildSynth = Synth.getChildSynth("Music Box Tremolo");

const var ComboBox1 = Content.addComboBox("ComboBox1", 599, 306);
ComboBox1.set("items", "Pizzicato\nSustain\nMuted\nLegato\nSwell");

inline function onComboBox1Control(component, value)
{
	if (value)
		FeltPianoHardSampler.setAttribute(1, 1.0);
	else
		FeltPianoHardSampler.setAttribute(1, 0.0);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Pan2 = Content.addKnob("Pan2", 163, 108);
Pan2.set("max", 20000.0);
Pan2.set("min", 0.0);

inline function onPan2Control(component, value)
{
	OrganMutedModulator.setAttribute(OrganMutedModulator.Frequency, value);
};

Pan2.setControlCallback(onPan2Control);

const var Panel3 = Content.addPanel("Panel3", 141, 154);
Panel3.set("bgColour", 0x583E1EB8);
Panel3.set("height", 180);
Panel3.set("width", 398);
Panel3.set("allowCallbacks", "Clicks & Hover");

const var Reverb4 = Content.addKnob("Reverb4", 408, 133);
Reverb4.set("middlePosition", 0.0);
Reverb4.set("style", "Horizontal");
Reverb4.set("stepSize", 1);
Reverb4.set("min", -24.0);
Reverb4.set("max", 24.0);

inline function onReverb4Control(component, value)
{
	Console.print("Reverb4: " + value);
};

Reverb4.setControlCallback(onReverb4Control);

const var Panel5 = Content.addPanel("Panel5", 0, 0);
Panel5.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.23));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

const var laf = Engine.createGlobalScriptLookAndFeel();

laf.registerFunction("drawRotarySlider", function(g, obj)
{
	var a = obj.area;
	g.setColour(obj.bgColour);
	g.fillEllipse([a[0] + 2, a[1] + 2, a[2] - 4, a[3] - 4]);
	var start = 2.5;
	var end = start * 2 * obj.valueNormalized - start;
	g.rotate(end, [a[2] / 2, a[3] / 2]);
	g.setColour(obj.itemColour1);
	g.fillRoundedRectangle([a[2] / 2 - 2, 4, 4, a[3] / 4], 2.0);
});

Synth.startTimer(0.1);

function onNoteOn()
{
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 7, v, 0);
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
	if (v < 36)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 20)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
