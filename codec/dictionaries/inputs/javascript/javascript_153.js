Content.makeFrontInterface(800, 450);

const var CelloSpiccatoSampler = Synth.getSampler("Cello Spiccato");
const var GlassSustainModulator = Synth.getModulator("Glass Sustain");

const var Panel1 = Content.addPanel("Panel1", 650, 134);
Panel1.set("width", 349);
Panel1.set("allowCallbacks", "Clicks & Hover");

const var Image2 = Content.addImage("Image2", 18, 237);
Image2.set("allowCallbacks", "No Callbacks");

const var Legato3 = Content.addKnob("Legato3", 627, 284);
Legato3.set("text", "Legato");
Legato3.set("middlePosition", 0.25);
Legato3.set("max", 1.0);
Legato3.set("min", 0.0);
Legato3.set("mode", "Decibel");

inline function onLegato3Control(component, value)
{
	Console.print("Legato3: " + value);
};

Legato3.setControlCallback(onLegato3Control);

const var Tone4 = Content.addKnob("Tone4", 111, 377);
Tone4.set("min", 0.0);
Tone4.set("mode", "Linear");

inline function onTone4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelloSpiccatoSampler.setAttribute(0, v);
};

Tone4.setControlCallback(onTone4Control);

const var Mix5 = Content.addKnob("Mix5", 191, 382);
Mix5.set("min", 0.0);
Mix5.set("stepSize", 0.01);
Mix5.set("middlePosition", 25.0);
Mix5.set("style", "Horizontal");
Mix5.set("mode", "NormalizedPercentage");

inline function onMix5Control(component, value)
{
	GlassSustainModulator.setBypassed(!value);
};

Mix5.setControlCallback(onMix5Control);

const var Label6 = Content.addLabel("Label6", 640, 166);
Label6.set("editable", false);
Label6.set("alignment", "centred");
Label6.set("fontSize", 24);
Label6.set("text", "Wire");

const var Depth7 = Content.addKnob("Depth7", 129, 188);
Depth7.set("style", "Vertical");
Depth7.set("text", "Depth");
Depth7.set("max", 20000.0);
Depth7.set("mode", "Decibel");

inline function onDepth7Control(component, value)
{
	CelloSpiccatoSampler.setAttribute(CelloSpiccatoSampler.Attack, value);
};

Depth7.setControlCallback(onDepth7Control);

const var Release8 = Content.addKnob("Release8", 190, 387);
Release8.set("min", 0.0);
Release8.set("style", "Vertical");
Release8.set("max", 1.0);

inline function onRelease8Control(component, value)
{
	GlassSustainModulator.setBypassed(!value);
};

Release8.setControlCallback(onRelease8Control);

const var Panel9 = Content.addPanel("Panel9", 33, 208);
Panel9.set("width", 262);
Panel9.set("allowCallbacks", "Clicks & Hover");

const var Panel10 = Content.addPanel("Panel10", 446, 352);
Panel10.set("height", 246);
Panel10.set("allowCallbacks", "Clicks & Hover");

const var Reverb11 = Content.addKnob("Reverb11", 517, 324);
Reverb11.set("style", "Horizontal");
Reverb11.set("text", "Reverb");

inline function onReverb11Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GlassSustainModulator.setAttribute(0, v);
};

Reverb11.setControlCallback(onReverb11Control);

const var Rate12 = Content.addKnob("Rate12", 636, 232);
Rate12.set("style", "Horizontal");
Rate12.set("max", 0.0);
Rate12.set("mode", "Time");
Rate12.set("stepSize", 1);
Rate12.set("text", "Rate");

inline function onRate12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GlassSustainModulator.setAttribute(0, v);
};

Rate12.setControlCallback(onRate12Control);

const var Panel15 = Content.addPanel("Panel15", 0, 0);
Panel15.setPaintRoutine(function(g)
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

function onNoteOn()
{
	
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 108)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
