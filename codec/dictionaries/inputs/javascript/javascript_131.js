Content.makeFrontInterface(900, 600);

const var GuitarReleaseMidiProcessor = Synth.getMidiProcessor("Guitar Release");
const var BellsSustainSampler = Synth.getSampler("Bells Sustain");
const var BassOpenEffect = Synth.getEffect("Bass Open");

const var Panel1 = Content.addPanel("Panel1", 146, 462);
Panel1.set("width", 162);
Panel1.set("height", 209);

const var Width2 = Content.addKnob("Width2", 416, 336);
Width2.set("middlePosition", -25.0);
Width2.set("max", 0.0);
Width2.set("text", "Width");
Width2.set("mode", "Pan");
Width2.set("style", "Knob");

inline function onWidth2Control(component, value)
{
	BellsSustainSampler.setBypassed(!value);
};

Width2.setControlCallback(onWidth2Control);

const var Volume3 = Content.addButton("Volume3", 12, 487);
Volume3.set("text", "Volume");
Volume3.set("radioGroup", 0);

inline function onVolume3Control(component, value)
{
	if (value)
		BassOpenEffect.setAttribute(1, 1.0);
	else
		BassOpenEffect.setAttribute(1, 0.0);
};

Volume3.setControlCallback(onVolume3Control);

const var Image4 = Content.addImage("Image4", 326, 280);
Image4.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image4.set("allowCallbacks", "No Callbacks");

const var ComboBox5 = Content.addComboBox("ComboBox5", 646, 162);
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	BassOpenEffect.setAttribute(BassOpenEffect.Frequency, value);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Glide6 = Content.addKnob("Glide6", 604, 426);
Glide6.set("mode", "Pan");

inline function onGlide6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BassOpenEffect.setAttribute(0, v);
};

Glide6.setControlCallback(onGlide6Control);

const var Attack7 = Content.addKnob("Attack7", 777, 520);
Attack7.set("middlePosition", 0.25);
Attack7.set("min", 0.0);
Attack7.set("mode", "Frequency");
Attack7.set("stepSize", 0.1);
Attack7.set("text", "Attack");
Attack7.set("style", "Knob");

inline function onAttack7Control(component, value)
{
	if (value)
		BassOpenEffect.setAttribute(1, 1.0);
	else
		BassOpenEffect.setAttribute(1, 0.0);
};

Attack7.setControlCallback(onAttack7Control);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 106)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
