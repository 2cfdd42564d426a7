Content.makeFrontInterface(900, 600);

include("Sequencer.js");

const var MarimbaOpenMidiProcessor = Synth.getMidiProcessor("Marimba Open");

const var Label1 = Content.addLabel("Label1", 698, 21);
Label1.set("fontSize", 24);
Label1.set("editable", false);
Label1.set("alignment", "centred");
Label1.set("text", "Ember");

const var Delay2 = Content.addKnob("Delay2", 175, 46);
Delay2.set("text", "Delay");
Delay2.set("stepSize", 1);
Delay2.set("mode", "Linear");
Delay2.set("middlePosition", 0.25);

inline function onDelay2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MarimbaOpenMidiProcessor.setAttribute(0, v);
};

Delay2.setControlCallback(onDelay2Control);

const var Image3 = Content.addImage("Image3", 632, 45);
Image3.set("allowCallbacks", "No Callbacks");

const var Label4 = Content.addLabel("Label4", 238, 212);
Label4.set("fontSize", 24);

const var Panel5 = Content.addPanel("Panel5", 694, 22);
Panel5.set("width", 346);
Panel5.set("allowCallbacks", "Clicks & Hover");

const var Decay6 = Content.addButton("Decay6", 576, 479);
Decay6.set("isMomentary", 0);
Decay6.set("text", "Decay");
Decay6.set("radioGroup", 3);

inline function onDecay6Control(component, value)
{
	MarimbaOpenMidiProcessor.setBypassed(!value);
};

Decay6.setControlCallback(onDecay6Control);

const var Image7 = Content.addImage("Image7", 304, 529);
Image7.set("fileName", "{PROJECT_FOLDER}background.png");

const var Panel9 = Content.addPanel("Panel9", 0, 0);
Panel9.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.38));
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
	if (v < 13)
		Message.ignoreEvent(true);
	local n = Message.getNoteNumber();
	Synth.addNoteOn(1, n + -12, v, 0);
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
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
