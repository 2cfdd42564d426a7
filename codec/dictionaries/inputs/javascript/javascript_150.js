Content.makeFrontInterface(700, 400);

include("LookAndFeel.js");

const var StringsShortMidiProcessor = Synth.getMidiProcessor("Strings Short");
const var BrassHardSampler = Synth.getSampler("Brass Hard");
const var GuitarLongSampler = Synth.getSampler("Guitar Long");

const var Label1 = Content.addLabel("Label1", 150, 32);
Label1.set("text", "Silver");
Label1.set("fontSize", 24);

const var Label2 = Content.addLabel("Label2", 374, 231);
Label2.set("editable", false);
Label2.set("text", "Velvet");
Label2.set("alignment", "centred");
Label2.set("fontSize", 24);

const var Image3 = Content.addImage("Image3", 294, 327);
Image3.set("allowCallbacks", "No Callbacks");

const var Image4 = Content.addImage("Image4", 235, 47);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}button.png");

const var Legato5 = Content.addButton("Legato5", 449, 217);
Legato5.set("radioGroup", 0);
Legato5.set("text", "Legato");

inline function onLegato5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarLongSampler.setAttribute(0, v);
};

Legato5.setControlCallback(onLegato5Control);

const var Tone6 = Content.addKnob("Tone6", 285, 285);
Tone6.set("style", "Knob");

inline function onTone6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BrassHardSampler.setAttribute(0, v);
};

Tone6.setControlCallback(onTone6Control);

const var Pan7 = Content.addKnob("Pan7", 600, 308);
Pan7.set("text", "Pan");
Pan7.set("middlePosition", 25.0);
Pan7.set("min", 0.0);
Pan7.set("max", 100.0);
Pan7.set("style", "Knob");
Pan7.set("stepSize", 0.1);

inline function onPan7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BrassHardSampler.setAttribute(0, v);
};

Pan7.setControlCallback(onPan7Control);

const var Panel14 = Content.addPanel("Panel14", 0, 0);
Panel14.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.88));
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

Synth.startTimer(0.05);

function onNoteOn()
{
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 87)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
