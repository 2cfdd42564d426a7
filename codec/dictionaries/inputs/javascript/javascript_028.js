Content.makeFrontInterface(800, 450);

include("LookAndFeel.js");

const var DrumsLongModulator = Synth.getModulator("Drums Long");
const var PianoLegatoSampler = Synth.getSampler("Piano Legato");
const var GuitarSustainEffect = Synth.getEffect("Guitar Sustain");

const var Legato1 = Content.addKnob("Legato1", 110, 154);
Legato1.set("min", 0.0);
Legato1.set("style", "Vertical");
Legato1.set("mode", "Decibel");

inline function onLegato1Control(component, value)
{
	GuitarSustainEffect.setBypassed(!value);
};

Legato1.setControlCallback(onLegato1Control);

const var Label2 = Content.addLabel("Label2", 657, 121);
Label2.set("fontSize", 24);
Label2.set("editable", false);
Label2.set("text", "Hollow");
Label2.set("alignment", "centred");

const var Depth3 = Content.addButton("Depth3", 66, 259);
Depth3.set("text", "Depth");

inline function onDepth3Control(component, value)
{
	if (value)
		PianoLegatoSampler.setAttribute(1, 1.0);
	else
		PianoLegatoSampler.setAttribute(1, 0.0);
};

Depth3.setControlCallback(onDepth3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 248, 377);
ComboBox4.set("defaultValue", 1);

inline function onComboBox4Control(component, value)
{
	Console.print("ComboBox4: " + value);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 384, 241);
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	if (value)
		DrumsLongModulator.setAttribute(1, 1.0);
	else
		DrumsLongModulator.setAttribute(1, 0.0);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Image6 = Content.addImage("Image6", 412, 362);
Image6.set("allowCallbacks", "No Callbacks");
Image6.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var ComboBox7 = Content.addComboBox("ComboBox7", 313, 180);
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	DrumsLongModulator.setBypassed(!value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Depth8 = Content.addKnob("Depth8", 277, 244);
Depth8.set("mode", "Decibel");
Depth8.set("style", "Horizontal");

inline function onDepth8Control(component, value)
{
	DrumsLongModulator.setAttribute(DrumsLongModulator.Release, value);
};

Depth8.setControlCallback(onDepth8Control);

const var Rate9 = Content.addKnob("Rate9", 38, 71);
Rate9.set("stepSize", 1);
Rate9.set("style", "Horizontal");
Rate9.set("text", "Rate");
Rate9.set("mode", "Pan");
Rate9.set("middlePosition", 5000.0);
Rate9.set("min", 0.0);
Rate9.set("max", 20000.0);

inline function onRate9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoLegatoSampler.setAttribute(0, v);
};

Rate9.setControlCallback(onRate9Control);

const var Attack10 = Content.addKnob("Attack10", 131, 138);
Attack10.set("text", "Attack");
Attack10.set("style", "Knob");
Attack10.set("mode", "Pan");

inline function onAttack10Control(component, value)
{
	GuitarSustainEffect.setAttribute(GuitarSustainEffect.Gain, value);
};

Attack10.setControlCallback(onAttack10Control);

const var Reverb11 = Content.addKnob("Reverb11", 655, 351);
Reverb11.set("middlePosition", 25.0);
Reverb11.set("mode", "Pan");
Reverb11.set("style", "Knob");
Reverb11.set("max", 100.0);

inline function onReverb11Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoLegatoSampler.setAttribute(0, v);
};

Reverb11.setControlCallback(onReverb11Control);

const var Label12 = Content.addLabel("Label12", 484, 145);
Label12.set("editable", false);
Label12.set("text", "Velvet");
Label12.set("fontSize", 14);

Synth.startTimer(1.0);

function onNoteOn()
{
	Console.print("Note: " + n);
	local v = Message.getVelocity();
	Synth.addNoteOn(1, n + 7, v, 0);
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 117)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
