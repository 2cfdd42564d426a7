Content.makeFrontInterface(1000, 650);

include("LookAndFeel.js");

const var StringsSoftSampler = Synth.getSampler("Strings Soft");
const var PianoTremoloMidiProcessor = Synth.getMidiProcessor("Piano Tremolo");
const var FeltPianoPizzicatoChildSynth = Synth.getChildSynth("Felt Piano Pizzicato");
const var BrassOpenEffect = Synth.getEffect("Brass Open");

const var Attack1 = Content.addKnob("Attack1", 876, 510);
Attack1.set("text", "Attack");
Attack1.set("min", 0.0);
Attack1.set("middlePosition", 25.0);

inline function onAttack1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FeltPianoPizzicatoChildSynth.setAttribute(0, v);
};

Attack1.setControlCallback(onAttack1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 549, 170);
ComboBox2.set("items", "Short\nPizzicato");

inline function onComboBox2Control(component, value)
{
	if (value)
		PianoTremoloMidiProcessor.setAttribute(1, 1.0);
	else
		PianoTremoloMidiProcessor.setAttribute(1, 0.0);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Delay3 = Content.addKnob("Delay3", 743, 307);
Delay3.set("middlePosition", 25.0);
Delay3.set("max", 100.0);
Delay3.set("style", "Knob");

inline function onDelay3Control(component, value)
{
	if (value)
		StringsSoftSampler.setAttribute(1, 1.0);
	else
		StringsSoftSampler.setAttribute(1, 0.0);
};

Delay3.setControlCallback(onDelay3Control);

const var Sustain4 = Content.addKnob("Sustain4", 706, 362);
Sustain4.set("min", 0.0);
Sustain4.set("stepSize", 0.1);
Sustain4.set("max", 20000.0);
Sustain4.set("style", "Vertical");
Sustain4.set("middlePosition", 5000.0);

inline function onSustain4Control(component, value)
{
	BrassOpenEffect.setBypassed(!value);
};

Sustain4.setControlCallback(onSustain4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 728, 219);
ComboBox5.set("items", "Pizzicato\nLong\nHard\nShort");
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	StringsSoftSampler.setAttribute(0, v);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Rate6 = Content.addKnob("Rate6", 693, 105);
Rate6.set("stepSize", 1);
Rate6.set("text", "Rate");
Rate6.set("max", 100.0);

inline function onRate6Control(component, value)
{
	Console.print("Rate6: " + value);
};

Rate6.setControlCallback(onRate6Control);

const var Panel7 = Content.addPanel("Panel7", 322, 100);
Panel7.set("bgColour", 0x10F15BC6);
Panel7.set("width", 370);
Panel7.set("height", 292);

const var Delay8 = Content.addKnob("Delay8", 65, 100);
Delay8.set("style", "Knob");
Delay8.set("middlePosition", 0.0);
Delay8.set("mode", "Time");
Delay8.set("max", 24.0);

inline function onDelay8Control(component, value)
{
	PianoTremoloMidiProcessor.setBypassed(!value);
};

Delay8.setControlCallback(onDelay8Control);

const var Label9 = Content.addLabel("Label9", 363, 469);
Label9.set("editable", false);
Label9.set("text", "Drift");

const var Reverb10 = Content.addKnob("Reverb10", 184, 295);
Reverb10.set("mode", "NormalizedPercentage");
Reverb10.set("text", "Reverb");
Reverb10.set("style", "Horizontal");

inline function onReverb10Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoTremoloMidiProcessor.setAttribute(0, v);
};

Reverb10.setControlCallback(onReverb10Control);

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
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 44)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	
}
 
