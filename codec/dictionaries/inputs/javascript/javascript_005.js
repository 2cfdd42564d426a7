Content.makeFrontInterface(900, 600);

include("Presets.js");

const var PadSustainMidiProcessor = Synth.getMidiProcessor("Pad Sustain");
const var ChoirSustainChildSynth = Synth.getChildSynth("Choir Sustain");

const var Label1 = Content.addLabel("Label1", 189, 270);
Label1.set("text", "Drift");

const var Pan2 = Content.addButton("Pan2", 576, 322);
Pan2.set("text", "Pan");
Pan2.set("radioGroup", 2);

inline function onPan2Control(component, value)
{
	Console.print("Pan2: " + value);
};

Pan2.setControlCallback(onPan2Control);

const var Panel3 = Content.addPanel("Panel3", 738, 15);
Panel3.set("bgColour", 0xBFB0AD00);
Panel3.set("height", 154);
Panel3.set("width", 370);

const var Pan4 = Content.addKnob("Pan4", 701, 324);
Pan4.set("style", "Knob");
Pan4.set("min", 0.0);
Pan4.set("stepSize", 0.1);
Pan4.set("middlePosition", 0.25);
Pan4.set("mode", "Decibel");

inline function onPan4Control(component, value)
{
	if (value)
		PadSustainMidiProcessor.setAttribute(1, 1.0);
	else
		PadSustainMidiProcessor.setAttribute(1, 0.0);
};

Pan4.setControlCallback(onPan4Control);

const var Panel4 = Content.addPanel("Panel4", 0, 0);
Panel4.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.51));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	Synth.addNoteOn(1, n + 12, v, 0);
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 9)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
