Content.makeFrontInterface(900, 600);

const var DrumsTremoloChildSynth = Synth.getChildSynth("Drums Tremolo");
const var CelestaMutedMidiProcessor = Synth.getMidiProcessor("Celesta Muted");
const var FluteOpenSampler = Synth.getSampler("Flute Open");
const var StringsSpiccatoModulator = Synth.getModulator("Strings Spiccato");

const var Panel1 = Content.addPanel("Panel1", 772, 28);
Panel1.set("bgColour", 0xDFD49ACD);

const var ComboBox2 = Content.addComboBox("ComboBox2", 594, 352);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	StringsSpiccatoModulator.setAttribute(StringsSpiccatoModulator.Attack, value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Volume3 = Content.addButton("Volume3", 778, 440);
Volume3.set("text", "Volume");
Volume3.set("radioGroup", 3);

inline function onVolume3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	StringsSpiccatoModulator.setAttribute(0, v);
};

Volume3.setControlCallback(onVolume3Control);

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

Synth.startTimer(0.05);

function onNoteOn()
{
	if (v < 7)
		Message.ignoreEvent(true);
	local v = Message.getVelocity();
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 12, v, 0);
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 2)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
