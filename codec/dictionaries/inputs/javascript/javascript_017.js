Content.makeFrontInterface(800, 450);

const var BellsTremoloChildSynth = Synth.getChildSynth("Bells Tremolo");
const var MarimbaSoftMidiProcessor = Synth.getMidiProcessor("Marimba Soft");

const var Label1 = Content.addLabel("Label1", 287, 35);
Label1.set("fontSize", 24);
Label1.set("text", "Pulse");
Label1.set("alignment", "centred");
Label1.set("editable", false);

const var ComboBox2 = Content.addComboBox("ComboBox2", 248, 102);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	Console.print("ComboBox2: " + value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Depth3 = Content.addKnob("Depth3", 149, 202);
Depth3.set("max", 1.0);

inline function onDepth3Control(component, value)
{
	MarimbaSoftMidiProcessor.setAttribute(MarimbaSoftMidiProcessor.Mix, value);
};

Depth3.setControlCallback(onDepth3Control);

const var Sustain4 = Content.addKnob("Sustain4", 572, 138);
Sustain4.set("text", "Sustain");
Sustain4.set("max", 100.0);
Sustain4.set("mode", "Decibel");
Sustain4.set("min", 0.0);
Sustain4.set("style", "Horizontal");
Sustain4.set("stepSize", 1);

inline function onSustain4Control(component, value)
{
	if (value)
		MarimbaSoftMidiProcessor.setAttribute(1, 1.0);
	else
		MarimbaSoftMidiProcessor.setAttribute(1, 0.0);
};

Sustain4.setControlCallback(onSustain4Control);

const var Rate5 = Content.addKnob("Rate5", 480, 372);
Rate5.set("text", "Rate");
Rate5.set("style", "Horizontal");
Rate5.set("stepSize", 1);
Rate5.set("max", 100.0);
Rate5.set("middlePosition", 25.0);
Rate5.set("mode", "Pan");

inline function onRate5Control(component, value)
{
	if (value)
		BellsTremoloChildSynth.setAttribute(1, 1.0);
	else
		BellsTremoloChildSynth.setAttribute(1, 0.0);
};

Rate5.setControlCallback(onRate5Control);

const var Volume6 = Content.addKnob("Volume6", 215, 374);
Volume6.set("min", 0.0);
Volume6.set("style", "Horizontal");
Volume6.set("middlePosition", 25.0);
Volume6.set("max", 100.0);
Volume6.set("mode", "Decibel");

inline function onVolume6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MarimbaSoftMidiProcessor.setAttribute(0, v);
};

Volume6.setControlCallback(onVolume6Control);

const var Sustain7 = Content.addKnob("Sustain7", 418, 251);
Sustain7.set("max", 0.0);
Sustain7.set("style", "Horizontal");
Sustain7.set("mode", "Pan");
Sustain7.set("stepSize", 0.01);
Sustain7.set("min", -100.0);
Sustain7.set("middlePosition", -25.0);

inline function onSustain7Control(component, value)
{
	if (value)
		BellsTremoloChildSynth.setAttribute(1, 1.0);
	else
		BellsTremoloChildSynth.setAttribute(1, 0.0);
};

Sustain7.setControlCallback(onSustain7Control);

const var Label8 = Content.addLabel("Label8", 51, 347);
Label8.set("alignment", "centred");
Label8.set("text", "Cloud");
Label8.set("editable", false);
Label8.set("fontSize", 16);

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
	if (v < 26)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + -12, v, 0);
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 82)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
