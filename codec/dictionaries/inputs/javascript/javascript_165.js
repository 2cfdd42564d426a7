Content.makeFrontInterface(800, 450);

include("LookAndFeel.js");

const var PadLegatoSampler = Synth.getSampler("Pad Legato");
const var FlutePizzicatoEffect = Synth.getEffect("Flute Pizzicato");

const var Depth1 = Content.addButton("Depth1", 200, 239);
Depth1.set("isMomentary", 1);
Depth1.set("text", "Depth");

inline function onDepth1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PadLegatoSampler.setAttribute(0, v);
};

Depth1.setControlCallback(onDepth1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 346, 116);
ComboBox2.set("items", "Release\nSustain\nHard\nPizzicato\nSoft\nMuted");

inline function onComboBox2Control(component, value)
{
	if (value)
		PadLegatoSampler.setAttribute(1, 1.0);
	else
		PadLegatoSampler.setAttribute(1, 0.0);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Label3 = Content.addLabel("Label3", 516, 24);
Label3.set("text", "Cloud");
Label3.set("fontSize", 14);

const var Label4 = Content.addLabel("Label4", 282, 243);
Label4.set("fontSize", 16);
Label4.set("editable", false);
Label4.set("text", "Wire");

const var Panel6 = Content.addPanel("Panel6", 0, 0);
Panel6.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.61));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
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
	if (Message.getControllerNumber() == 4)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
