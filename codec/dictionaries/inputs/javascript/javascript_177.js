Content.makeFrontInterface(800, 450);

include("Keyboard.js");

const var DulcimerHardEffect = Synth.getEffect("Dulcimer Hard");
const var CelloLegatoEffect = Synth.getEffect("Cello Legato");
const var VoiceSoftChildSynth = Synth.getChildSynth("Voice Soft");
const var MusicBoxSoftEffect = Synth.getEffect("Music Box Soft");

const var Decay1 = Content.addKnob("Decay1", 402, 144);
Decay1.set("text", "Decay");
Decay1.set("stepSize", 0.1);
Decay1.set("style", "Vertical");
Decay1.set("min", 0.0);
Decay1.set("middlePosition", 5000.0);
Decay1.set("max", 20000.0);

inline function onDecay1Control(component, value)
{
	Console.print("Decay1: " + value);
};

Decay1.setControlCallback(onDecay1Control);

const var Panel2 = Content.addPanel("Panel2", 653, 16);
Panel2.set("height", 74);

const var Legato3 = Content.addButton("Legato3", 515, 153);
Legato3.set("radioGroup", 2);
Legato3.set("text", "Legato");

inline function onLegato3Control(component, value)
{
	VoiceSoftChildSynth.setAttribute(VoiceSoftChildSynth.Frequency, value);
};

Legato3.setControlCallback(onLegato3Control);

const var Panel10 = Content.addPanel("Panel10", 0, 0);
Panel10.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.87));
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
	local v = Message.getVelocity();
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
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
