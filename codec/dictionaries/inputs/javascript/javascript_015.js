Content.makeFrontInterface(600, 500);

include("Sequencer.js");

const var HarpTremoloMidiProcessor = Synth.getMidiProcessor("Harp Tremolo");
const var GuitarSpiccatoChildSynth = Synth.getChildSynth("Guitar Spiccato");
const var DrumsShortEffect = Synth.getEffect("Drums Short");

const var ComboBox1 = Content.addComboBox("ComboBox1", 394, 81);
ComboBox1.set("defaultValue", 1);

inline function onComboBox1Control(component, value)
{
	if (value)
		HarpTremoloMidiProcessor.setAttribute(1, 1.0);
	else
		HarpTremoloMidiProcessor.setAttribute(1, 0.0);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Panel2 = Content.addPanel("Panel2", 472, 165);
Panel2.set("width", 321);

const var Release3 = Content.addKnob("Release3", 35, 192);
Release3.set("min", 0.0);
Release3.set("max", 1.0);
Release3.set("stepSize", 1);

inline function onRelease3Control(component, value)
{
	HarpTremoloMidiProcessor.setBypassed(!value);
};

Release3.setControlCallback(onRelease3Control);

const var Width4 = Content.addKnob("Width4", 366, 7);
Width4.set("style", "Vertical");
Width4.set("middlePosition", 0.0);
Width4.set("mode", "Time");
Width4.set("max", 24.0);
Width4.set("stepSize", 0.1);
Width4.set("min", -24.0);

inline function onWidth4Control(component, value)
{
	DrumsShortEffect.setAttribute(DrumsShortEffect.Bypass, value);
};

Width4.setControlCallback(onWidth4Control);

const var Rate5 = Content.addKnob("Rate5", 487, 393);
Rate5.set("mode", "Frequency");
Rate5.set("style", "Vertical");

inline function onRate5Control(component, value)
{
	DrumsShortEffect.setBypassed(!value);
};

Rate5.setControlCallback(onRate5Control);

const var Panel6 = Content.addPanel("Panel6", 71, 348);
Panel6.set("allowCallbacks", "Clicks & Hover");
Panel6.set("height", 96);
Panel6.set("width", 164);

const var Panel7 = Content.addPanel("Panel7", 0, 0);
Panel7.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.53));
	g.setFont("Oxygen", 16);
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
	
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 55)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
