Content.makeFrontInterface(600, 500);

const var PadReleaseEffect = Synth.getEffect("Pad Release");

const var Decay1 = Content.addKnob("Decay1", 268, 234);
Decay1.set("stepSize", 0.01);
Decay1.set("style", "Knob");
Decay1.set("mode", "Pan");
Decay1.set("max", 24.0);

inline function onDecay1Control(component, value)
{
	PadReleaseEffect.setAttribute(PadReleaseEffect.Gain, value);
};

Decay1.setControlCallback(onDecay1Control);

const var Legato2 = Content.addKnob("Legato2", 103, 388);
Legato2.set("stepSize", 0.1);

inline function onLegato2Control(component, value)
{
	Console.print("Legato2: " + value);
};

Legato2.setControlCallback(onLegato2Control);

const var Pan3 = Content.addKnob("Pan3", 366, 411);
Pan3.set("text", "Pan");
Pan3.set("max", 1.0);
Pan3.set("stepSize", 1);
Pan3.set("style", "Horizontal");
Pan3.set("middlePosition", 0.25);

inline function onPan3Control(component, value)
{
	if (value)
		PadReleaseEffect.setAttribute(1, 1.0);
	else
		PadReleaseEffect.setAttribute(1, 0.0);
};

Pan3.setControlCallback(onPan3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 175, 318);
ComboBox4.set("items", "Soft\nLegato");

inline function onComboBox4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PadReleaseEffect.setAttribute(0, v);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Image5 = Content.addImage("Image5", 155, 413);
Image5.set("fileName", "{PROJECT_FOLDER}background.png");

const var Pan6 = Content.addKnob("Pan6", 268, 353);
Pan6.set("min", -100.0);
Pan6.set("text", "Pan");
Pan6.set("mode", "Frequency");

inline function onPan6Control(component, value)
{
	PadReleaseEffect.setAttribute(PadReleaseEffect.Release, value);
};

Pan6.setControlCallback(onPan6Control);

const var Panel7 = Content.addPanel("Panel7", 258, 126);
Panel7.set("bgColour", 0x606D3A75);
Panel7.set("width", 302);
Panel7.set("height", 233);

const var Label8 = Content.addLabel("Label8", 85, 156);
Label8.set("text", "Cloud");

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

Synth.startTimer(0.1);

function onNoteOn()
{
	if (v < 10)
		Message.ignoreEvent(true);
	Synth.addNoteOn(1, n + -12, v, 0);
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 119)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
