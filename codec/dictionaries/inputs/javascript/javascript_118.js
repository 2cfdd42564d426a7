Content.makeFrontInterface(1000, 650);

const var BellsReleaseChildSynth = Synth.getChildSynth("Bells Release");
const var CelloPizzicatoChildSynth = Synth.getChildSynth("Cello Pizzicato");
const var FeltPianoMutedMidiProcessor = Synth.getMidiProcessor("Felt Piano Muted");
const var TextureSustainMidiProcessor = Synth.getMidiProcessor("Texture Sustain");

const var Depth1 = Content.addKnob("Depth1", 546, 489);
Depth1.set("mode", "Pan");
Depth1.set("min", -100.0);

inline function onDepth1Control(component, value)
{
	TextureSustainMidiProcessor.setBypassed(!value);
};

Depth1.setControlCallback(onDepth1Control);

const var Image2 = Content.addImage("Image2", 155, 146);
Image2.set("fileName", "{PROJECT_FOLDER}logo.png");

const var ComboBox3 = Content.addComboBox("ComboBox3", 106, 498);
ComboBox3.set("items", "Spiccato\nTremolo\nMuted");
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsReleaseChildSynth.setAttribute(0, v);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Label4 = Content.addLabel("Label4", 750, 580);
Label4.set("editable", false);
Label4.set("fontSize", 18);
Label4.set("alignment", "centred");
Label4.set("text", "Ember");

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

Synth.startTimer(1.0);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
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
 
