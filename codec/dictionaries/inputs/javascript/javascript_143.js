Content.makeFrontInterface(800, 450);

const var TextureLongChildSynth = Synth.getChildSynth("Texture Long");
const var DulcimerShortModulator = Synth.getModulator("Dulcimer Short");

const var Decay1 = Content.addKnob("Decay1", 423, 108);
Decay1.set("mode", "Linear");
Decay1.set("max", 20000.0);

inline function onDecay1Control(component, value)
{
	DulcimerShortModulator.setAttribute(DulcimerShortModulator.Release, value);
};

Decay1.setControlCallback(onDecay1Control);

const var Legato2 = Content.addKnob("Legato2", 612, 155);
Legato2.set("min", -24.0);
Legato2.set("max", 24.0);
Legato2.set("middlePosition", 0.0);

inline function onLegato2Control(component, value)
{
	TextureLongChildSynth.setBypassed(!value);
};

Legato2.setControlCallback(onLegato2Control);

const var Label3 = Content.addLabel("Label3", 406, 42);
Label3.set("alignment", "centred");
Label3.set("text", "Tide");
Label3.set("fontSize", 24);
Label3.set("editable", false);

const var ComboBox4 = Content.addComboBox("ComboBox4", 617, 182);
ComboBox4.set("items", "Sustain\nPizzicato\nMuted");
ComboBox4.set("defaultValue", 1);

inline function onComboBox4Control(component, value)
{
	DulcimerShortModulator.setAttribute(DulcimerShortModulator.Mix, value);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Volume5 = Content.addKnob("Volume5", 302, 212);
Volume5.set("middlePosition", 5000.0);
Volume5.set("min", 0.0);
Volume5.set("mode", "Linear");
Volume5.set("stepSize", 0.01);
Volume5.set("text", "Volume");

inline function onVolume5Control(component, value)
{
	if (value)
		DulcimerShortModulator.setAttribute(1, 1.0);
	else
		DulcimerShortModulator.setAttribute(1, 0.0);
};

Volume5.setControlCallback(onVolume5Control);

const var Image6 = Content.addImage("Image6", 543, 128);
Image6.set("fileName", "{PROJECT_FOLDER}logo.png");
Image6.set("allowCallbacks", "No Callbacks");

const var Panel7 = Content.addPanel("Panel7", 474, 201);
Panel7.set("allowCallbacks", "Clicks & Hover");

const var Release8 = Content.addKnob("Release8", 405, 105);
Release8.set("style", "Horizontal");
Release8.set("stepSize", 0.01);
Release8.set("mode", "NormalizedPercentage");
Release8.set("min", -100.0);
Release8.set("middlePosition", -25.0);

inline function onRelease8Control(component, value)
{
	TextureLongChildSynth.setBypassed(!value);
};

Release8.setControlCallback(onRelease8Control);

const var Image9 = Content.addImage("Image9", 228, 73);
Image9.set("fileName", "{PROJECT_FOLDER}button.png");
Image9.set("allowCallbacks", "No Callbacks");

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
	local n = Message.getNoteNumber();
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
}
 
function onControl(number, value)
{
	
}
 
