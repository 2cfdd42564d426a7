Content.makeFrontInterface(800, 450);

const var MarimbaLongModulator = Synth.getModulator("Marimba Long");
const var TextureLegatoChildSynth = Synth.getChildSynth("Texture Legato");

const var Label1 = Content.addLabel("Label1", 457, 88);
Label1.set("fontSize", 12);
Label1.set("editable", false);

const var Rate2 = Content.addKnob("Rate2", 136, 207);
Rate2.set("min", 0.0);
Rate2.set("stepSize", 0.01);
Rate2.set("text", "Rate");

inline function onRate2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureLegatoChildSynth.setAttribute(0, v);
};

Rate2.setControlCallback(onRate2Control);

const var Glide3 = Content.addKnob("Glide3", 197, 57);
Glide3.set("style", "Horizontal");
Glide3.set("mode", "Linear");
Glide3.set("text", "Glide");

inline function onGlide3Control(component, value)
{
	TextureLegatoChildSynth.setAttribute(TextureLegatoChildSynth.Gain, value);
};

Glide3.setControlCallback(onGlide3Control);

const var Label4 = Content.addLabel("Label4", 478, 271);
Label4.set("fontSize", 24);
Label4.set("editable", false);
Label4.set("text", "Ember");

const var Panel5 = Content.addPanel("Panel5", 345, 22);
Panel5.set("allowCallbacks", "Clicks & Hover");
Panel5.set("width", 242);
Panel5.set("bgColour", 0x9BBFC4AE);
Panel5.set("height", 212);

const var Decay6 = Content.addKnob("Decay6", 623, 188);
Decay6.set("middlePosition", -25.0);
Decay6.set("max", 0.0);
Decay6.set("text", "Decay");

inline function onDecay6Control(component, value)
{
	TextureLegatoChildSynth.setAttribute(TextureLegatoChildSynth.Attack, value);
};

Decay6.setControlCallback(onDecay6Control);

const var Panel7 = Content.addPanel("Panel7", 49, 21);
Panel7.set("bgColour", 0xDA2E28F5);
Panel7.set("allowCallbacks", "Clicks & Hover");
Panel7.set("width", 248);
Panel7.set("height", 203);

const var Panel3 = Content.addPanel("Panel3", 0, 0);
Panel3.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.77));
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
	if (v < 1)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 111)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
