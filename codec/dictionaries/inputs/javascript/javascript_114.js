Content.makeFrontInterface(700, 400);

include("LookAndFeel.js");

const var ViolinsReleaseMidiProcessor = Synth.getMidiProcessor("Violins Release");

const var Rate1 = Content.addButton("Rate1", 383, 204);
Rate1.set("radioGroup", 2);

inline function onRate1Control(component, value)
{
	Console.print("Rate1: " + value);
};

Rate1.setControlCallback(onRate1Control);

const var Rate2 = Content.addKnob("Rate2", 101, 41);
Rate2.set("min", -24.0);
Rate2.set("stepSize", 0.01);

inline function onRate2Control(component, value)
{
	if (value)
		ViolinsReleaseMidiProcessor.setAttribute(1, 1.0);
	else
		ViolinsReleaseMidiProcessor.setAttribute(1, 0.0);
};

Rate2.setControlCallback(onRate2Control);

const var Release3 = Content.addKnob("Release3", 64, 56);
Release3.set("mode", "NormalizedPercentage");
Release3.set("stepSize", 0.1);
Release3.set("text", "Release");

inline function onRelease3Control(component, value)
{
	ViolinsReleaseMidiProcessor.setAttribute(ViolinsReleaseMidiProcessor.Mix, value);
};

Release3.setControlCallback(onRelease3Control);

const var Label4 = Content.addLabel("Label4", 484, 144);
Label4.set("text", "River");

const var Panel2 = Content.addPanel("Panel2", 0, 0);
Panel2.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.71));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

Synth.startTimer(0.05);

function onNoteOn()
{
	local n = Message.getNoteNumber();
	Synth.addNoteOn(1, n + 7, v, 0);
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
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
