Content.makeFrontInterface(900, 600);

include("Helpers.js");

const var GlassSwellMidiProcessor = Synth.getMidiProcessor("Glass Swell");
const var ViolinsSpiccatoModulator = Synth.getModulator("Violins Spiccato");

const var ComboBox1 = Content.addComboBox("ComboBox1", 148, 136);
ComboBox1.set("items", "Hard\nSpiccato\nSustain");

inline function onComboBox1Control(component, value)
{
	Console.print("ComboBox1: " + value);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 89, 16);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	if (value)
		GlassSwellMidiProcessor.setAttribute(1, 1.0);
	else
		GlassSwellMidiProcessor.setAttribute(1, 0.0);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Glide3 = Content.addButton("Glide3", 538, 329);
Glide3.set("radioGroup", 3);
Glide3.set("isMomentary", 0);

inline function onGlide3Control(component, value)
{
	Console.print("Glide3: " + value);
};

Glide3.setControlCallback(onGlide3Control);

const var Panel4 = Content.addPanel("Panel4", 94, 94);
Panel4.set("bgColour", 0x307449DC);
Panel4.set("width", 296);
Panel4.set("height", 246);
Panel4.set("allowCallbacks", "Clicks & Hover");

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
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
