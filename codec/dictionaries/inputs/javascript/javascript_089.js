Content.makeFrontInterface(700, 400);

const var KalimbaMutedSampler = Synth.getSampler("Kalimba Muted");
const var CelestaTremoloMidiProcessor = Synth.getMidiProcessor("Celesta Tremolo");
const var ChoirLegatoSampler = Synth.getSampler("Choir Legato");

const var Label1 = Content.addLabel("Label1", 42, 9);
Label1.set("alignment", "centred");
Label1.set("fontSize", 18);
Label1.set("editable", false);

const var ComboBox2 = Content.addComboBox("ComboBox2", 167, 86);
ComboBox2.set("items", "Tremolo\nSwell\nSpiccato\nOpen\nSustain\nHard");

inline function onComboBox2Control(component, value)
{
	if (value)
		KalimbaMutedSampler.setAttribute(1, 1.0);
	else
		KalimbaMutedSampler.setAttribute(1, 0.0);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Label3 = Content.addLabel("Label3", 487, 89);
Label3.set("alignment", "centred");
Label3.set("text", "Frost");
Label3.set("editable", false);

const var ComboBox4 = Content.addComboBox("ComboBox4", 542, 329);
ComboBox4.set("defaultValue", 1);
ComboBox4.set("items", "Spiccato\nHard\nSoft");

inline function onComboBox4Control(component, value)
{
	Console.print("ComboBox4: " + value);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Legato5 = Content.addKnob("Legato5", 377, 292);
Legato5.set("min", 0.0);
Legato5.set("max", 100.0);
Legato5.set("mode", "Linear");
Legato5.set("text", "Legato");
Legato5.set("stepSize", 1);
Legato5.set("middlePosition", 25.0);

inline function onLegato5Control(component, value)
{
	if (value)
		KalimbaMutedSampler.setAttribute(1, 1.0);
	else
		KalimbaMutedSampler.setAttribute(1, 0.0);
};

Legato5.setControlCallback(onLegato5Control);

const var Panel3 = Content.addPanel("Panel3", 0, 0);
Panel3.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.24));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	if (v < 8)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + -12, v, 0);
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 14)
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
 
