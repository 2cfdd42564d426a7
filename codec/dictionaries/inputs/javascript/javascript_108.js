Content.makeFrontInterface(900, 600);

const var OrganTremoloModulator = Synth.getModulator("Organ Tremolo");
const var BellsShortEffect = Synth.getEffect("Bells Short");

const var Pan1 = Content.addButton("Pan1", 275, 315);
Pan1.set("text", "Pan");
Pan1.set("isMomentary", 1);

inline function onPan1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsShortEffect.setAttribute(0, v);
};

Pan1.setControlCallback(onPan1Control);

const var Delay2 = Content.addKnob("Delay2", 368, 105);
Delay2.set("stepSize", 1);
Delay2.set("text", "Delay");
Delay2.set("middlePosition", 0.0);
Delay2.set("min", -24.0);
Delay2.set("mode", "Linear");

inline function onDelay2Control(component, value)
{
	if (value)
		OrganTremoloModulator.setAttribute(1, 1.0);
	else
		OrganTremoloModulator.setAttribute(1, 0.0);
};

Delay2.setControlCallback(onDelay2Control);

const var Label3 = Content.addLabel("Label3", 1, 483);
Label3.set("editable", false);
Label3.set("fontSize", 18);

const var Label4 = Content.addLabel("Label4", 476, 109);
Label4.set("text", "Frost");
Label4.set("alignment", "centred");
Label4.set("fontSize", 14);

const var Decay5 = Content.addKnob("Decay5", 741, 533);
Decay5.set("min", -100.0);
Decay5.set("style", "Horizontal");
Decay5.set("text", "Decay");
Decay5.set("middlePosition", -25.0);
Decay5.set("stepSize", 0.1);
Decay5.set("max", 0.0);
Decay5.set("mode", "Decibel");

inline function onDecay5Control(component, value)
{
	Console.print("Decay5: " + value);
};

Decay5.setControlCallback(onDecay5Control);

const var Legato6 = Content.addKnob("Legato6", 496, 46);
Legato6.set("max", 100.0);
Legato6.set("stepSize", 0.01);
Legato6.set("mode", "Frequency");
Legato6.set("min", 0.0);

inline function onLegato6Control(component, value)
{
	if (value)
		OrganTremoloModulator.setAttribute(1, 1.0);
	else
		OrganTremoloModulator.setAttribute(1, 0.0);
};

Legato6.setControlCallback(onLegato6Control);

const var Label7 = Content.addLabel("Label7", 305, 334);
Label7.set("text", "Echo");
Label7.set("fontSize", 14);
Label7.set("alignment", "centred");

const var Tone8 = Content.addButton("Tone8", 777, 31);
Tone8.set("radioGroup", 3);

inline function onTone8Control(component, value)
{
	BellsShortEffect.setBypassed(!value);
};

Tone8.setControlCallback(onTone8Control);

const var Width9 = Content.addKnob("Width9", 620, 288);
Width9.set("max", 0.0);
Width9.set("middlePosition", -25.0);
Width9.set("text", "Width");
Width9.set("stepSize", 0.01);
Width9.set("mode", "Time");
Width9.set("min", -100.0);
Width9.set("style", "Horizontal");

inline function onWidth9Control(component, value)
{
	OrganTremoloModulator.setBypassed(!value);
};

Width9.setControlCallback(onWidth9Control);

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

Synth.startTimer(0.5);

function onNoteOn()
{
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 74)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
