Content.makeFrontInterface(900, 600);

const var ViolinsShortChildSynth = Synth.getChildSynth("Violins Short");
const var GuitarReleaseMidiProcessor = Synth.getMidiProcessor("Guitar Release");
const var MusicBoxOpenMidiProcessor = Synth.getMidiProcessor("Music Box Open");
const var HarpOpenEffect = Synth.getEffect("Harp Open");

const var Mix1 = Content.addKnob("Mix1", 317, 337);
Mix1.set("middlePosition", 0.0);
Mix1.set("mode", "Decibel");
Mix1.set("stepSize", 0.01);

inline function onMix1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ViolinsShortChildSynth.setAttribute(0, v);
};

Mix1.setControlCallback(onMix1Control);

const var Label2 = Content.addLabel("Label2", 179, 136);
Label2.set("editable", false);
Label2.set("fontSize", 12);

const var ComboBox3 = Content.addComboBox("ComboBox3", 184, 274);
ComboBox3.set("items", "Swell\nTremolo\nLegato");

inline function onComboBox3Control(component, value)
{
	ViolinsShortChildSynth.setAttribute(ViolinsShortChildSynth.Bypass, value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Image4 = Content.addImage("Image4", 343, 133);
Image4.set("allowCallbacks", "No Callbacks");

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
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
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
 
