Content.makeFrontInterface(800, 450);

const var GlassLongChildSynth = Synth.getChildSynth("Glass Long");
const var PianoPizzicatoEffect = Synth.getEffect("Piano Pizzicato");
const var OrganLongMidiProcessor = Synth.getMidiProcessor("Organ Long");

const var Delay1 = Content.addKnob("Delay1", 312, 90);
Delay1.set("style", "Horizontal");
Delay1.set("min", -24.0);
Delay1.set("text", "Delay");
Delay1.set("max", 24.0);
Delay1.set("stepSize", 1);
Delay1.set("mode", "Pan");
Delay1.set("middlePosition", 0.0);

inline function onDelay1Control(component, value)
{
	GlassLongChildSynth.setAttribute(GlassLongChildSynth.Frequency, value);
};

Delay1.setControlCallback(onDelay1Control);

const var Glide2 = Content.addKnob("Glide2", 563, 8);
Glide2.set("middlePosition", -25.0);

inline function onGlide2Control(component, value)
{
	GlassLongChildSynth.setBypassed(!value);
};

Glide2.setControlCallback(onGlide2Control);

const var Panel3 = Content.addPanel("Panel3", 683, 142);
Panel3.set("allowCallbacks", "Clicks & Hover");

const var Mix4 = Content.addKnob("Mix4", 95, 323);
Mix4.set("middlePosition", -25.0);
Mix4.set("min", -100.0);
Mix4.set("max", 0.0);
Mix4.set("text", "Mix");
Mix4.set("mode", "Time");
Mix4.set("stepSize", 1);
Mix4.set("style", "Horizontal");

inline function onMix4Control(component, value)
{
	if (value)
		OrganLongMidiProcessor.setAttribute(1, 1.0);
	else
		OrganLongMidiProcessor.setAttribute(1, 0.0);
};

Mix4.setControlCallback(onMix4Control);

const var Delay5 = Content.addKnob("Delay5", 618, 142);
Delay5.set("middlePosition", 25.0);
Delay5.set("mode", "NormalizedPercentage");
Delay5.set("text", "Delay");
Delay5.set("stepSize", 0.1);
Delay5.set("min", 0.0);
Delay5.set("max", 100.0);

inline function onDelay5Control(component, value)
{
	OrganLongMidiProcessor.setBypassed(!value);
};

Delay5.setControlCallback(onDelay5Control);

const var Panel9 = Content.addPanel("Panel9", 0, 0);
Panel9.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.57));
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
	Synth.addNoteOn(1, n + 12, v, 0);
	if (v < 15)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 45)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	
}
 
