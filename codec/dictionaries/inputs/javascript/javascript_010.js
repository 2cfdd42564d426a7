Content.makeFrontInterface(800, 450);

include("Presets.js");

const var BellsReleaseEffect = Synth.getEffect("Bells Release");
const var StringsHardModulator = Synth.getModulator("Strings Hard");
const var TextureLegatoMidiProcessor = Synth.getMidiProcessor("Texture Legato");
const var FluteShortSampler = Synth.getSampler("Flute Short");

const var Image1 = Content.addImage("Image1", 453, 363);
Image1.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Label2 = Content.addLabel("Label2", 679, 205);
Label2.set("alignment", "centred");
Label2.set("text", "Echo");
Label2.set("editable", false);

const var Width3 = Content.addKnob("Width3", 353, 136);
Width3.set("stepSize", 1);
Width3.set("mode", "Pan");
Width3.set("max", 100.0);
Width3.set("text", "Width");
Width3.set("middlePosition", 25.0);
Width3.set("min", 0.0);
Width3.set("style", "Knob");

inline function onWidth3Control(component, value)
{
	StringsHardModulator.setBypassed(!value);
};

Width3.setControlCallback(onWidth3Control);

const var Tone4 = Content.addKnob("Tone4", 303, 301);
Tone4.set("stepSize", 0.01);
Tone4.set("middlePosition", 5000.0);
Tone4.set("min", 0.0);

inline function onTone4Control(component, value)
{
	StringsHardModulator.setBypassed(!value);
};

Tone4.setControlCallback(onTone4Control);

const var Glide5 = Content.addKnob("Glide5", 406, 138);
Glide5.set("mode", "Linear");
Glide5.set("max", 20000.0);

inline function onGlide5Control(component, value)
{
	FluteShortSampler.setBypassed(!value);
};

Glide5.setControlCallback(onGlide5Control);

const var Label6 = Content.addLabel("Label6", 623, 217);
Label6.set("editable", false);

const var Legato7 = Content.addKnob("Legato7", 349, 388);
Legato7.set("stepSize", 1);
Legato7.set("max", 0.0);
Legato7.set("min", -100.0);
Legato7.set("style", "Vertical");
Legato7.set("text", "Legato");
Legato7.set("middlePosition", -25.0);
Legato7.set("mode", "NormalizedPercentage");

inline function onLegato7Control(component, value)
{
	TextureLegatoMidiProcessor.setBypassed(!value);
};

Legato7.setControlCallback(onLegato7Control);

function onNoteOn()
{
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 30)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
}
 
