Content.makeFrontInterface(600, 500);

include("Sequencer.js");

const var HarpSwellChildSynth = Synth.getChildSynth("Harp Swell");
const var BrassSoftSampler = Synth.getSampler("Brass Soft");
const var CelloSoftChildSynth = Synth.getChildSynth("Cello Soft");
const var MusicBoxSoftMidiProcessor = Synth.getMidiProcessor("Music Box Soft");

const var ComboBox1 = Content.addComboBox("ComboBox1", 459, 98);
ComboBox1.set("defaultValue", 1);
ComboBox1.set("items", "Release\nOpen\nLong\nSpiccato\nStaccato");

inline function onComboBox1Control(component, value)
{
	if (value)
		MusicBoxSoftMidiProcessor.setAttribute(1, 1.0);
	else
		MusicBoxSoftMidiProcessor.setAttribute(1, 0.0);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Label2 = Content.addLabel("Label2", 326, 395);
Label2.set("fontSize", 14);
Label2.set("text", "Night");
Label2.set("alignment", "centred");

const var Legato3 = Content.addKnob("Legato3", 432, 327);
Legato3.set("style", "Knob");
Legato3.set("mode", "NormalizedPercentage");
Legato3.set("text", "Legato");
Legato3.set("max", 0.0);
Legato3.set("min", -100.0);

inline function onLegato3Control(component, value)
{
	MusicBoxSoftMidiProcessor.setAttribute(MusicBoxSoftMidiProcessor.Release, value);
};

Legato3.setControlCallback(onLegato3Control);

const var Panel4 = Content.addPanel("Panel4", 173, 10);
Panel4.set("width", 296);
Panel4.set("height", 181);

const var Panel5 = Content.addPanel("Panel5", 228, 368);
Panel5.set("bgColour", 0xFC4AFCB1);
Panel5.set("width", 390);

const var Label6 = Content.addLabel("Label6", 125, 42);
Label6.set("text", "Morning");
Label6.set("fontSize", 24);

const var Label7 = Content.addLabel("Label7", 276, 352);
Label7.set("text", "Stone");
Label7.set("editable", false);
Label7.set("alignment", "centred");
Label7.set("fontSize", 14);

const var Decay8 = Content.addKnob("Decay8", 195, 318);
Decay8.set("middlePosition", 25.0);

inline function onDecay8Control(component, value)
{
	CelloSoftChildSynth.setBypassed(!value);
};

Decay8.setControlCallback(onDecay8Control);

const var Pan9 = Content.addKnob("Pan9", 381, 207);
Pan9.set("text", "Pan");
Pan9.set("style", "Knob");
Pan9.set("min", -24.0);

inline function onPan9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BrassSoftSampler.setAttribute(0, v);
};

Pan9.setControlCallback(onPan9Control);

const var Tone10 = Content.addKnob("Tone10", 332, 128);
Tone10.set("mode", "Pan");
Tone10.set("text", "Tone");
Tone10.set("max", 100.0);

inline function onTone10Control(component, value)
{
	if (value)
		MusicBoxSoftMidiProcessor.setAttribute(1, 1.0);
	else
		MusicBoxSoftMidiProcessor.setAttribute(1, 0.0);
};

Tone10.setControlCallback(onTone10Control);

const var ComboBox11 = Content.addComboBox("ComboBox11", 486, 289);
ComboBox11.set("items", "Swell\nSpiccato\nPizzicato");

inline function onComboBox11Control(component, value)
{
	if (value)
		CelloSoftChildSynth.setAttribute(1, 1.0);
	else
		CelloSoftChildSynth.setAttribute(1, 0.0);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Image12 = Content.addImage("Image12", 204, 258);
Image12.set("allowCallbacks", "No Callbacks");

const var Delay13 = Content.addKnob("Delay13", 434, 302);
Delay13.set("max", 0.0);
Delay13.set("stepSize", 0.01);
Delay13.set("style", "Horizontal");
Delay13.set("text", "Delay");
Delay13.set("mode", "Pan");
Delay13.set("min", -100.0);
Delay13.set("middlePosition", -25.0);

inline function onDelay13Control(component, value)
{
	BrassSoftSampler.setBypassed(!value);
};

Delay13.setControlCallback(onDelay13Control);

const var Panel4 = Content.addPanel("Panel4", 0, 0);
Panel4.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.61));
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

function onNoteOn()
{
	Synth.addNoteOn(1, n + -12, v, 0);
	local v = Message.getVelocity();
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	
}
 
function onController()
{
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
