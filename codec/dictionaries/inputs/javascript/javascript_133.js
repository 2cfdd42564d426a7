Content.makeFrontInterface(900, 600);

include("Helpers.js");

const var VoiceLegatoChildSynth = Synth.getChildSynth("Voice Legato");
const var BellsSoftSampler = Synth.getSampler("Bells Soft");
const var DulcimerSustainModulator = Synth.getModulator("Dulcimer Sustain");
const var DrumsLongSampler = Synth.getSampler("Drums Long");

const var Width1 = Content.addKnob("Width1", 668, 299);
Width1.set("middlePosition", 25.0);
Width1.set("min", 0.0);

inline function onWidth1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DulcimerSustainModulator.setAttribute(0, v);
};

Width1.setControlCallback(onWidth1Control);

const var Panel2 = Content.addPanel("Panel2", 49, 500);
Panel2.set("bgColour", 0xB3681DD6);
Panel2.set("height", 150);
Panel2.set("allowCallbacks", "Clicks & Hover");
Panel2.set("width", 314);

const var Depth3 = Content.addKnob("Depth3", 558, 42);
Depth3.set("mode", "Time");
Depth3.set("text", "Depth");
Depth3.set("max", 24.0);
Depth3.set("stepSize", 0.1);

inline function onDepth3Control(component, value)
{
	VoiceLegatoChildSynth.setAttribute(VoiceLegatoChildSynth.Gain, value);
};

Depth3.setControlCallback(onDepth3Control);

const var Mix4 = Content.addKnob("Mix4", 723, 287);
Mix4.set("middlePosition", 0.0);
Mix4.set("style", "Vertical");

inline function onMix4Control(component, value)
{
	VoiceLegatoChildSynth.setAttribute(VoiceLegatoChildSynth.Frequency, value);
};

Mix4.setControlCallback(onMix4Control);

const var Label5 = Content.addLabel("Label5", 527, 213);
Label5.set("text", "Night");
Label5.set("editable", false);
Label5.set("fontSize", 24);
Label5.set("alignment", "centred");

const var Panel3 = Content.addPanel("Panel3", 0, 0);
Panel3.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.75));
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
	Message.ignoreEvent(false);
}
 
function onController()
{
	
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
