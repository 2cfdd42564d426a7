Content.makeFrontInterface(800, 450);

const var PianoOpenModulator = Synth.getModulator("Piano Open");
const var KalimbaSpiccatoMidiProcessor = Synth.getMidiProcessor("Kalimba Spiccato");
const var TextureSpiccatoMidiProcessor = Synth.getMidiProcessor("Texture Spiccato");
const var HarpShortSampler = Synth.getSampler("Harp Short");

const var Delay1 = Content.addKnob("Delay1", 610, 130);
Delay1.set("text", "Delay");
Delay1.set("style", "Vertical");
Delay1.set("stepSize", 1);
Delay1.set("min", 0.0);

inline function onDelay1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoOpenModulator.setAttribute(0, v);
};

Delay1.setControlCallback(onDelay1Control);

const var Volume2 = Content.addButton("Volume2", 520, 115);
Volume2.set("text", "Volume");
Volume2.set("radioGroup", 1);

inline function onVolume2Control(component, value)
{
	Console.print("Volume2: " + value);
};

Volume2.setControlCallback(onVolume2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 499, 91);
ComboBox3.set("items", "Swell\nSustain\nShort\nStaccato");
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	if (value)
		HarpShortSampler.setAttribute(1, 1.0);
	else
		HarpShortSampler.setAttribute(1, 0.0);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Label4 = Content.addLabel("Label4", 55, 155);
Label4.set("alignment", "centred");
Label4.set("text", "Tide");
Label4.set("editable", false);

const var Image5 = Content.addImage("Image5", 576, 150);
Image5.set("allowCallbacks", "No Callbacks");

const var Width6 = Content.addButton("Width6", 418, 25);
Width6.set("text", "Width");
Width6.set("radioGroup", 1);

inline function onWidth6Control(component, value)
{
	KalimbaSpiccatoMidiProcessor.setBypassed(!value);
};

Width6.setControlCallback(onWidth6Control);

const var Release7 = Content.addKnob("Release7", 332, 175);
Release7.set("stepSize", 1);
Release7.set("text", "Release");
Release7.set("max", 0.0);
Release7.set("mode", "Pan");
Release7.set("style", "Knob");
Release7.set("middlePosition", -25.0);
Release7.set("min", -100.0);

inline function onRelease7Control(component, value)
{
	PianoOpenModulator.setBypassed(!value);
};

Release7.setControlCallback(onRelease7Control);

const var Panel8 = Content.addPanel("Panel8", 485, 113);
Panel8.set("width", 303);
Panel8.set("height", 147);
Panel8.set("allowCallbacks", "Clicks & Hover");

const var Label9 = Content.addLabel("Label9", 636, 232);
Label9.set("text", "Stone");
Label9.set("editable", false);

Synth.startTimer(1.0);

function onNoteOn()
{
}
 
function onNoteOff()
{
}
 
function onController()
{
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
