Content.makeFrontInterface(1000, 650);

include("Sequencer.js");

const var HarpPizzicatoEffect = Synth.getEffect("Harp Pizzicato");
const var CelestaLongModulator = Synth.getModulator("Celesta Long");
const var PianoMutedChildSynth = Synth.getChildSynth("Piano Muted");
const var DulcimerSoftSampler = Synth.getSampler("Dulcimer Soft");

const var Cutoff1 = Content.addKnob("Cutoff1", 121, 565);
Cutoff1.set("stepSize", 0.01);
Cutoff1.set("middlePosition", -25.0);

inline function onCutoff1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DulcimerSoftSampler.setAttribute(0, v);
};

Cutoff1.setControlCallback(onCutoff1Control);

const var Label2 = Content.addLabel("Label2", 284, 439);
Label2.set("editable", false);
Label2.set("fontSize", 16);

const var Delay3 = Content.addKnob("Delay3", 871, 20);
Delay3.set("text", "Delay");
Delay3.set("max", 100.0);
Delay3.set("mode", "Linear");
Delay3.set("min", 0.0);
Delay3.set("style", "Knob");

inline function onDelay3Control(component, value)
{
	HarpPizzicatoEffect.setAttribute(HarpPizzicatoEffect.Mix, value);
};

Delay3.setControlCallback(onDelay3Control);

const var Panel4 = Content.addPanel("Panel4", 10, 192);
Panel4.set("allowCallbacks", "Clicks & Hover");

const var Attack5 = Content.addKnob("Attack5", 302, 19);
Attack5.set("stepSize", 0.01);
Attack5.set("middlePosition", 5000.0);
Attack5.set("style", "Vertical");
Attack5.set("text", "Attack");
Attack5.set("min", 0.0);

inline function onAttack5Control(component, value)
{
	HarpPizzicatoEffect.setBypassed(!value);
};

Attack5.setControlCallback(onAttack5Control);

const var Sustain6 = Content.addButton("Sustain6", 463, 380);
Sustain6.set("text", "Sustain");

inline function onSustain6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DulcimerSoftSampler.setAttribute(0, v);
};

Sustain6.setControlCallback(onSustain6Control);

const var Image7 = Content.addImage("Image7", 728, 573);
Image7.set("allowCallbacks", "No Callbacks");
Image7.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Decay8 = Content.addKnob("Decay8", 403, 513);
Decay8.set("style", "Horizontal");

inline function onDecay8Control(component, value)
{
	Console.print("Decay8: " + value);
};

Decay8.setControlCallback(onDecay8Control);

const var Legato9 = Content.addKnob("Legato9", 252, 337);
Legato9.set("mode", "NormalizedPercentage");
Legato9.set("stepSize", 0.01);
Legato9.set("min", 0.0);

inline function onLegato9Control(component, value)
{
	HarpPizzicatoEffect.setAttribute(HarpPizzicatoEffect.Release, value);
};

Legato9.setControlCallback(onLegato9Control);

const var Label10 = Content.addLabel("Label10", 803, 559);
Label10.set("text", "Wire");
Label10.set("alignment", "centred");
Label10.set("editable", false);
Label10.set("fontSize", 12);

const var ComboBox11 = Content.addComboBox("ComboBox11", 400, 358);
ComboBox11.set("items", "Pizzicato\nSpiccato\nStaccato\nLegato");

inline function onComboBox11Control(component, value)
{
	Console.print("ComboBox11: " + value);
};

ComboBox11.setControlCallback(onComboBox11Control);

function onNoteOn()
{
	if (v < 11)
		Message.ignoreEvent(true);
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
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
