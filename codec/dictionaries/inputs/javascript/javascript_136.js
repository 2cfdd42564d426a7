Content.makeFrontInterface(1000, 650);

include("LookAndFeel.js");

const var DulcimerHardChildSynth = Synth.getChildSynth("Dulcimer Hard");
const var SynthLeadReleaseChildSynth = Synth.getChildSynth("Synth Lead Release");
const var SynthLeadReleaseEffect = Synth.getEffect("Synth Lead Release");
const var FeltPianoLongEffect = Synth.getEffect("Felt Piano Long");

const var Cutoff1 = Content.addButton("Cutoff1", 790, 182);
Cutoff1.set("radioGroup", 0);
Cutoff1.set("text", "Cutoff");
Cutoff1.set("isMomentary", 0);

inline function onCutoff1Control(component, value)
{
	SynthLeadReleaseChildSynth.setBypassed(!value);
};

Cutoff1.setControlCallback(onCutoff1Control);

const var Decay2 = Content.addKnob("Decay2", 888, 6);
Decay2.set("middlePosition", 0.0);
Decay2.set("stepSize", 0.01);

inline function onDecay2Control(component, value)
{
	DulcimerHardChildSynth.setBypassed(!value);
};

Decay2.setControlCallback(onDecay2Control);

const var Panel3 = Content.addPanel("Panel3", 720, 91);
Panel3.set("bgColour", 0xEE49A7FB);
Panel3.set("height", 281);
Panel3.set("width", 174);
Panel3.set("allowCallbacks", "Clicks & Hover");

const var Label4 = Content.addLabel("Label4", 410, 457);
Label4.set("text", "Night");
Label4.set("fontSize", 18);
Label4.set("alignment", "centred");
Label4.set("editable", false);

const var Mix5 = Content.addButton("Mix5", 107, 408);
Mix5.set("text", "Mix");
Mix5.set("radioGroup", 0);
Mix5.set("isMomentary", 0);

inline function onMix5Control(component, value)
{
	FeltPianoLongEffect.setAttribute(FeltPianoLongEffect.Gain, value);
};

Mix5.setControlCallback(onMix5Control);

const var Label6 = Content.addLabel("Label6", 296, 54);
Label6.set("editable", false);

const var Delay7 = Content.addKnob("Delay7", 725, 543);
Delay7.set("text", "Delay");
Delay7.set("style", "Knob");
Delay7.set("mode", "Linear");

inline function onDelay7Control(component, value)
{
	Console.print("Delay7: " + value);
};

Delay7.setControlCallback(onDelay7Control);

const var Legato8 = Content.addKnob("Legato8", 556, 393);
Legato8.set("stepSize", 0.01);

inline function onLegato8Control(component, value)
{
	SynthLeadReleaseEffect.setBypassed(!value);
};

Legato8.setControlCallback(onLegato8Control);

const var ComboBox9 = Content.addComboBox("ComboBox9", 414, 1);
ComboBox9.set("defaultValue", 1);

inline function onComboBox9Control(component, value)
{
	if (value)
		SynthLeadReleaseEffect.setAttribute(1, 1.0);
	else
		SynthLeadReleaseEffect.setAttribute(1, 0.0);
};

ComboBox9.setControlCallback(onComboBox9Control);

const var Image10 = Content.addImage("Image10", 167, 128);
Image10.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Sustain11 = Content.addKnob("Sustain11", 811, 283);
Sustain11.set("middlePosition", -25.0);
Sustain11.set("min", -100.0);
Sustain11.set("text", "Sustain");

inline function onSustain11Control(component, value)
{
	DulcimerHardChildSynth.setAttribute(DulcimerHardChildSynth.Gain, value);
};

Sustain11.setControlCallback(onSustain11Control);

const var Panel12 = Content.addPanel("Panel12", 547, 590);
Panel12.set("allowCallbacks", "Clicks & Hover");
Panel12.set("width", 295);

const var Rate13 = Content.addKnob("Rate13", 696, 168);
Rate13.set("middlePosition", 0.25);
Rate13.set("max", 1.0);
Rate13.set("style", "Knob");

inline function onRate13Control(component, value)
{
	Console.print("Rate13: " + value);
};

Rate13.setControlCallback(onRate13Control);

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
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 80)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
