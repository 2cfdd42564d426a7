Content.makeFrontInterface(600, 500);

include("Keyboard.js");

const var DrumsShortEffect = Synth.getEffect("Drums Short");

const var ComboBox1 = Content.addComboBox("ComboBox1", 452, 191);
ComboBox1.set("items", "Pizzicato\nOpen\nHard\nRelease");

inline function onComboBox1Control(component, value)
{
	DrumsShortEffect.setBypassed(!value);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Rate2 = Content.addKnob("Rate2", 55, 184);
Rate2.set("stepSize", 1);

inline function onRate2Control(component, value)
{
	DrumsShortEffect.setBypassed(!value);
};

Rate2.setControlCallback(onRate2Control);

const var Tone3 = Content.addButton("Tone3", 126, 164);
Tone3.set("isMomentary", 1);

inline function onTone3Control(component, value)
{
	Console.print("Tone3: " + value);
};

Tone3.setControlCallback(onTone3Control);

const var Panel4 = Content.addPanel("Panel4", 373, 133);
Panel4.set("bgColour", 0x1B760198);

const var Tone5 = Content.addKnob("Tone5", 125, 63);
Tone5.set("text", "Tone");
Tone5.set("style", "Vertical");

inline function onTone5Control(component, value)
{
	Console.print("Tone5: " + value);
};

Tone5.setControlCallback(onTone5Control);

const var Label6 = Content.addLabel("Label6", 458, 249);
Label6.set("alignment", "centred");

const var Panel20 = Content.addPanel("Panel20", 0, 0);
Panel20.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.47));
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
	
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
	Message.ignoreEvent(false);
}
 
function onController()
{
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
