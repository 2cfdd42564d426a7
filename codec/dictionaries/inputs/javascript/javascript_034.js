Content.makeFrontInterface(1000, 650);

include("Helpers.js");

const var GuitarTremoloMidiProcessor = Synth.getMidiProcessor("Guitar Tremolo");
const var FeltPianoHardMidiProcessor = Synth.getMidiProcessor("Felt Piano Hard");
const var TextureSoftEffect = Synth.getEffect("Texture Soft");
const var GuitarMutedModulator = Synth.getModulator("Guitar Muted");

const var Label1 = Content.addLabel("Label1", 706, 436);
Label1.set("editable", false);
Label1.set("fontSize", 18);
Label1.set("alignment", "centred");

const var Attack2 = Content.addKnob("Attack2", 815, 402);
Attack2.set("style", "Vertical");

inline function onAttack2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarMutedModulator.setAttribute(0, v);
};

Attack2.setControlCallback(onAttack2Control);

const var Tone3 = Content.addKnob("Tone3", 557, 519);
Tone3.set("stepSize", 1);
Tone3.set("middlePosition", 0.25);
Tone3.set("style", "Knob");

inline function onTone3Control(component, value)
{
	if (value)
		GuitarTremoloMidiProcessor.setAttribute(1, 1.0);
	else
		GuitarTremoloMidiProcessor.setAttribute(1, 0.0);
};

Tone3.setControlCallback(onTone3Control);

const var Label4 = Content.addLabel("Label4", 628, 66);
Label4.set("fontSize", 18);
Label4.set("alignment", "centred");

const var Delay5 = Content.addKnob("Delay5", 124, 288);
Delay5.set("min", 0.0);
Delay5.set("text", "Delay");
Delay5.set("style", "Vertical");
Delay5.set("mode", "Pan");
Delay5.set("stepSize", 1);
Delay5.set("middlePosition", 5000.0);

inline function onDelay5Control(component, value)
{
	Console.print("Delay5: " + value);
};

Delay5.setControlCallback(onDelay5Control);

const var Panel6 = Content.addPanel("Panel6", 863, 125);
Panel6.set("allowCallbacks", "Clicks & Hover");

const var ComboBox7 = Content.addComboBox("ComboBox7", 49, 157);
ComboBox7.set("defaultValue", 1);
ComboBox7.set("items", "Hard\nTremolo\nShort\nRelease");

inline function onComboBox7Control(component, value)
{
	GuitarTremoloMidiProcessor.setAttribute(GuitarTremoloMidiProcessor.Mix, value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Cutoff8 = Content.addKnob("Cutoff8", 44, 559);
Cutoff8.set("stepSize", 0.1);
Cutoff8.set("text", "Cutoff");
Cutoff8.set("mode", "Decibel");
Cutoff8.set("max", 20000.0);
Cutoff8.set("middlePosition", 5000.0);

inline function onCutoff8Control(component, value)
{
	Console.print("Cutoff8: " + value);
};

Cutoff8.setControlCallback(onCutoff8Control);

const var Attack9 = Content.addKnob("Attack9", 690, 429);
Attack9.set("text", "Attack");
Attack9.set("min", 0.0);
Attack9.set("style", "Vertical");
Attack9.set("stepSize", 0.01);

inline function onAttack9Control(component, value)
{
	GuitarTremoloMidiProcessor.setAttribute(GuitarTremoloMidiProcessor.Bypass, value);
};

Attack9.setControlCallback(onAttack9Control);

const var Sustain10 = Content.addKnob("Sustain10", 50, 297);
Sustain10.set("max", 0.0);
Sustain10.set("mode", "Linear");

inline function onSustain10Control(component, value)
{
	if (value)
		FeltPianoHardMidiProcessor.setAttribute(1, 1.0);
	else
		FeltPianoHardMidiProcessor.setAttribute(1, 0.0);
};

Sustain10.setControlCallback(onSustain10Control);

const var ComboBox11 = Content.addComboBox("ComboBox11", 694, 129);
ComboBox11.set("items", "Hard\nPizzicato");

inline function onComboBox11Control(component, value)
{
	TextureSoftEffect.setBypassed(!value);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Image12 = Content.addImage("Image12", 144, 466);
Image12.set("fileName", "{PROJECT_FOLDER}button.png");
Image12.set("allowCallbacks", "No Callbacks");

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
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
