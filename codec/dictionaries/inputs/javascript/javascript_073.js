Content.makeFrontInterface(800, 450);

include("LookAndFeel.js");

const var PianoMutedChildSynth = Synth.getChildSynth("Piano Muted");

const var Drive1 = Content.addButton("Drive1", 503, 200);
Drive1.set("text", "Drive");
Drive1.set("radioGroup", 2);

inline function onDrive1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoMutedChildSynth.setAttribute(0, v);
};

Drive1.setControlCallback(onDrive1Control);

const var Mix2 = Content.addKnob("Mix2", 266, 57);
Mix2.set("min", 0.0);
Mix2.set("max", 100.0);
Mix2.set("stepSize", 0.1);
Mix2.set("middlePosition", 25.0);
Mix2.set("style", "Knob");

inline function onMix2Control(component, value)
{
	PianoMutedChildSynth.setBypassed(!value);
};

Mix2.setControlCallback(onMix2Control);

const var Image3 = Content.addImage("Image3", 628, 182);
Image3.set("allowCallbacks", "No Callbacks");

const var Label4 = Content.addLabel("Label4", 236, 114);
Label4.set("alignment", "centred");
Label4.set("text", "Morning");
Label4.set("editable", false);

const var Legato5 = Content.addButton("Legato5", 21, 3);
Legato5.set("text", "Legato");
Legato5.set("isMomentary", 0);
Legato5.set("radioGroup", 2);

inline function onLegato5Control(component, value)
{
	Console.print("Legato5: " + value);
};

Legato5.setControlCallback(onLegato5Control);

const var Panel6 = Content.addPanel("Panel6", 446, 150);
Panel6.set("height", 108);
Panel6.set("width", 320);
Panel6.set("bgColour", 0x98629955);
Panel6.set("allowCallbacks", "Clicks & Hover");

const var Sustain7 = Content.addKnob("Sustain7", 82, 124);
Sustain7.set("max", 100.0);
Sustain7.set("min", 0.0);
Sustain7.set("style", "Knob");

inline function onSustain7Control(component, value)
{
	Console.print("Sustain7: " + value);
};

Sustain7.setControlCallback(onSustain7Control);

const var Tone8 = Content.addKnob("Tone8", 592, 35);
Tone8.set("min", -100.0);
Tone8.set("middlePosition", -25.0);
Tone8.set("style", "Vertical");
Tone8.set("max", 0.0);
Tone8.set("mode", "Pan");

inline function onTone8Control(component, value)
{
	Console.print("Tone8: " + value);
};

Tone8.setControlCallback(onTone8Control);

const var Image9 = Content.addImage("Image9", 184, 353);
Image9.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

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

Synth.startTimer(1.0);

function onNoteOn()
{
	Synth.addNoteOn(1, n + 12, v, 0);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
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
}
 
