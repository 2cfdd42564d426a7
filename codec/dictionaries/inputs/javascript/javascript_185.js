Content.makeFrontInterface(900, 600);

include("Presets.js");

const var FeltPianoLegatoEffect = Synth.getEffect("Felt Piano Legato");
const var PadLegatoEffect = Synth.getEffect("Pad Legato");
const var ViolinsStaccatoEffect = Synth.getEffect("Violins Staccato");

const var Drive1 = Content.addKnob("Drive1", 239, 406);
Drive1.set("min", 0.0);

inline function onDrive1Control(component, value)
{
	Console.print("Drive1: " + value);
};

Drive1.setControlCallback(onDrive1Control);

const var Glide2 = Content.addKnob("Glide2", 399, 32);
Glide2.set("stepSize", 0.1);
Glide2.set("text", "Glide");
Glide2.set("mode", "Frequency");
Glide2.set("min", 0.0);

inline function onGlide2Control(component, value)
{
	Console.print("Glide2: " + value);
};

Glide2.setControlCallback(onGlide2Control);

const var Attack3 = Content.addKnob("Attack3", 473, 221);
Attack3.set("middlePosition", 0.0);
Attack3.set("text", "Attack");
Attack3.set("stepSize", 0.01);
Attack3.set("min", -24.0);
Attack3.set("style", "Vertical");

inline function onAttack3Control(component, value)
{
	ViolinsStaccatoEffect.setBypassed(!value);
};

Attack3.setControlCallback(onAttack3Control);

const var Image4 = Content.addImage("Image4", 315, 168);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Panel5 = Content.addPanel("Panel5", 594, 393);
Panel5.set("allowCallbacks", "Clicks & Hover");
Panel5.set("bgColour", 0xCA53568E);
Panel5.set("height", 173);

const var ComboBox6 = Content.addComboBox("ComboBox6", 124, 146);
ComboBox6.set("defaultValue", 1);

inline function onComboBox6Control(component, value)
{
	if (value)
		PadLegatoEffect.setAttribute(1, 1.0);
	else
		PadLegatoEffect.setAttribute(1, 0.0);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Panel20 = Content.addPanel("Panel20", 0, 0);
Panel20.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.91));
	g.setFont("Oxygen", 16);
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
	Synth.addNoteOn(1, n + 7, v, 0);
	local v = Message.getVelocity();
	if (v < 17)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
