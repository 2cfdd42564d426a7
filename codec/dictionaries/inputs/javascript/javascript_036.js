Content.makeFrontInterface(700, 400);

include("Sequencer.js");

const var BellsReleaseEffect = Synth.getEffect("Bells Release");
const var OrganSwellMidiProcessor = Synth.getMidiProcessor("Organ Swell");

const var Rate1 = Content.addButton("Rate1", 406, 297);
Rate1.set("isMomentary", 0);
Rate1.set("radioGroup", 2);
Rate1.set("text", "Rate");

inline function onRate1Control(component, value)
{
	Console.print("Rate1: " + value);
};

Rate1.setControlCallback(onRate1Control);

const var Pan2 = Content.addKnob("Pan2", 214, 83);
Pan2.set("middlePosition", 0.0);
Pan2.set("stepSize", 0.1);
Pan2.set("mode", "Pan");
Pan2.set("text", "Pan");
Pan2.set("min", -24.0);
Pan2.set("max", 24.0);
Pan2.set("style", "Vertical");

inline function onPan2Control(component, value)
{
	if (value)
		BellsReleaseEffect.setAttribute(1, 1.0);
	else
		BellsReleaseEffect.setAttribute(1, 0.0);
};

Pan2.setControlCallback(onPan2Control);

const var Label3 = Content.addLabel("Label3", 162, 286);
Label3.set("fontSize", 14);
Label3.set("alignment", "centred");
Label3.set("text", "Night");

const var Image4 = Content.addImage("Image4", 56, 238);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Label5 = Content.addLabel("Label5", 283, 165);
Label5.set("alignment", "centred");
Label5.set("editable", false);
Label5.set("text", "Tide");
Label5.set("fontSize", 18);

const var Image6 = Content.addImage("Image6", 581, 4);
Image6.set("allowCallbacks", "No Callbacks");
Image6.set("fileName", "{PROJECT_FOLDER}button.png");

const var Pan7 = Content.addKnob("Pan7", 52, 131);
Pan7.set("text", "Pan");
Pan7.set("middlePosition", 0.25);
Pan7.set("min", 0.0);
Pan7.set("max", 1.0);
Pan7.set("mode", "NormalizedPercentage");

inline function onPan7Control(component, value)
{
	OrganSwellMidiProcessor.setBypassed(!value);
};

Pan7.setControlCallback(onPan7Control);

const var Reverb8 = Content.addKnob("Reverb8", 129, 19);
Reverb8.set("max", 20000.0);
Reverb8.set("min", 0.0);
Reverb8.set("style", "Vertical");

inline function onReverb8Control(component, value)
{
	OrganSwellMidiProcessor.setAttribute(OrganSwellMidiProcessor.Attack, value);
};

Reverb8.setControlCallback(onReverb8Control);

const var Drive9 = Content.addKnob("Drive9", 384, 225);
Drive9.set("min", -24.0);
Drive9.set("middlePosition", 0.0);
Drive9.set("style", "Knob");
Drive9.set("mode", "Decibel");
Drive9.set("text", "Drive");
Drive9.set("stepSize", 1);
Drive9.set("max", 24.0);

inline function onDrive9Control(component, value)
{
	Console.print("Drive9: " + value);
};

Drive9.setControlCallback(onDrive9Control);

const var Panel17 = Content.addPanel("Panel17", 0, 0);
Panel17.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.37));
	g.setFont("Oxygen", 14);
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
	if (v < 8)
		Message.ignoreEvent(true);
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 7, v, 0);
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 68)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
