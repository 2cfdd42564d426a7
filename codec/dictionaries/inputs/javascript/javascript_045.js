Content.makeFrontInterface(600, 500);

const var CelloMutedModulator = Synth.getModulator("Cello Muted");
const var HarpTremoloChildSynth = Synth.getChildSynth("Harp Tremolo");

const var Panel1 = Content.addPanel("Panel1", 334, 61);
Panel1.set("bgColour", 0x3156B176);

const var Depth2 = Content.addButton("Depth2", 208, 64);
Depth2.set("text", "Depth");
Depth2.set("isMomentary", 0);

inline function onDepth2Control(component, value)
{
	HarpTremoloChildSynth.setBypassed(!value);
};

Depth2.setControlCallback(onDepth2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 204, 27);
ComboBox3.set("defaultValue", 1);
ComboBox3.set("items", "Release\nTremolo\nMuted\nShort");

inline function onComboBox3Control(component, value)
{
	CelloMutedModulator.setAttribute(CelloMutedModulator.Frequency, value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Legato4 = Content.addKnob("Legato4", 402, 216);
Legato4.set("mode", "Linear");
Legato4.set("min", 0.0);
Legato4.set("text", "Legato");
Legato4.set("max", 1.0);

inline function onLegato4Control(component, value)
{
	HarpTremoloChildSynth.setBypassed(!value);
};

Legato4.setControlCallback(onLegato4Control);

const var Image5 = Content.addImage("Image5", 142, 20);
Image5.set("allowCallbacks", "No Callbacks");

const var Tone6 = Content.addKnob("Tone6", 62, 59);
Tone6.set("stepSize", 1);
Tone6.set("mode", "Decibel");
Tone6.set("text", "Tone");
Tone6.set("style", "Horizontal");
Tone6.set("max", 24.0);
Tone6.set("middlePosition", 0.0);

inline function onTone6Control(component, value)
{
	Console.print("Tone6: " + value);
};

Tone6.setControlCallback(onTone6Control);

const var Sustain7 = Content.addKnob("Sustain7", 21, 432);
Sustain7.set("mode", "Pan");
Sustain7.set("middlePosition", 0.0);
Sustain7.set("stepSize", 0.01);
Sustain7.set("text", "Sustain");
Sustain7.set("min", -24.0);

inline function onSustain7Control(component, value)
{
	Console.print("Sustain7: " + value);
};

Sustain7.setControlCallback(onSustain7Control);

const var Panel8 = Content.addPanel("Panel8", 219, 280);
Panel8.set("allowCallbacks", "Clicks & Hover");
Panel8.set("bgColour", 0x0F711407);
Panel8.set("width", 145);

const var Release9 = Content.addKnob("Release9", 399, 78);
Release9.set("stepSize", 0.01);
Release9.set("middlePosition", 0.25);

inline function onRelease9Control(component, value)
{
	HarpTremoloChildSynth.setBypassed(!value);
};

Release9.setControlCallback(onRelease9Control);

const var Release10 = Content.addKnob("Release10", 223, 364);
Release10.set("stepSize", 1);
Release10.set("min", 0.0);
Release10.set("text", "Release");
Release10.set("max", 100.0);
Release10.set("mode", "Frequency");
Release10.set("middlePosition", 25.0);
Release10.set("style", "Horizontal");

inline function onRelease10Control(component, value)
{
	Console.print("Release10: " + value);
};

Release10.setControlCallback(onRelease10Control);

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
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 125)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
}
 
