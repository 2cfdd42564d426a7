Content.makeFrontInterface(700, 400);

const var SynthLeadReleaseMidiProcessor = Synth.getMidiProcessor("Synth Lead Release");
const var HarpSoftModulator = Synth.getModulator("Harp Soft");

const var Panel1 = Content.addPanel("Panel1", 287, 257);
Panel1.set("bgColour", 0xCD70A94E);
Panel1.set("width", 193);
Panel1.set("height", 246);
Panel1.set("allowCallbacks", "Clicks & Hover");

const var Label2 = Content.addLabel("Label2", 241, 236);
Label2.set("text", "Hollow");
Label2.set("fontSize", 14);

const var ComboBox3 = Content.addComboBox("ComboBox3", 535, 51);
ComboBox3.set("defaultValue", 1);
ComboBox3.set("items", "Hard\nSoft\nTremolo\nRelease\nLegato\nLong");

inline function onComboBox3Control(component, value)
{
	if (value)
		SynthLeadReleaseMidiProcessor.setAttribute(1, 1.0);
	else
		SynthLeadReleaseMidiProcessor.setAttribute(1, 0.0);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Label4 = Content.addLabel("Label4", 55, 298);
Label4.set("alignment", "centred");

const var Panel5 = Content.addPanel("Panel5", 265, 206);
Panel5.set("width", 117);

const var ComboBox6 = Content.addComboBox("ComboBox6", 452, 33);
ComboBox6.set("items", "Short\nSustain\nSpiccato\nLong");

inline function onComboBox6Control(component, value)
{
	HarpSoftModulator.setBypassed(!value);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Label7 = Content.addLabel("Label7", 446, 182);
Label7.set("fontSize", 18);
Label7.set("text", "Drift");
Label7.set("alignment", "centred");

const var ComboBox8 = Content.addComboBox("ComboBox8", 206, 72);
ComboBox8.set("items", "Staccato\nSoft\nShort");
ComboBox8.set("defaultValue", 1);

inline function onComboBox8Control(component, value)
{
	SynthLeadReleaseMidiProcessor.setAttribute(SynthLeadReleaseMidiProcessor.Release, value);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Image9 = Content.addImage("Image9", 356, 145);
Image9.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image9.set("allowCallbacks", "No Callbacks");

const var Depth10 = Content.addKnob("Depth10", 474, 106);
Depth10.set("stepSize", 1);
Depth10.set("max", 20000.0);
Depth10.set("style", "Knob");
Depth10.set("middlePosition", 5000.0);
Depth10.set("min", 0.0);
Depth10.set("mode", "Frequency");
Depth10.set("text", "Depth");

inline function onDepth10Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadReleaseMidiProcessor.setAttribute(0, v);
};

Depth10.setControlCallback(onDepth10Control);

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
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 13)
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
 
