Content.makeFrontInterface(700, 400);

const var TextureStaccatoMidiProcessor = Synth.getMidiProcessor("Texture Staccato");
const var BassHardMidiProcessor = Synth.getMidiProcessor("Bass Hard");
const var HarpSpiccatoEffect = Synth.getEffect("Harp Spiccato");
const var KalimbaSoftSampler = Synth.getSampler("Kalimba Soft");

const var Pan1 = Content.addButton("Pan1", 445, 155);
Pan1.set("radioGroup", 0);
Pan1.set("isMomentary", 0);

inline function onPan1Control(component, value)
{
	Console.print("Pan1: " + value);
};

Pan1.setControlCallback(onPan1Control);

const var Image2 = Content.addImage("Image2", 572, 308);
Image2.set("allowCallbacks", "No Callbacks");

const var Label3 = Content.addLabel("Label3", 129, 132);
Label3.set("alignment", "centred");
Label3.set("fontSize", 12);
Label3.set("editable", false);

const var Reverb4 = Content.addButton("Reverb4", 250, 195);
Reverb4.set("isMomentary", 1);
Reverb4.set("radioGroup", 0);

inline function onReverb4Control(component, value)
{
	if (value)
		KalimbaSoftSampler.setAttribute(1, 1.0);
	else
		KalimbaSoftSampler.setAttribute(1, 0.0);
};

Reverb4.setControlCallback(onReverb4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 32, 310);
ComboBox5.set("items", "Short\nSpiccato\nLegato\nSoft\nLong\nHard");
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	HarpSpiccatoEffect.setBypassed(!value);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Image6 = Content.addImage("Image6", 586, 71);
Image6.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Release7 = Content.addKnob("Release7", 534, 28);
Release7.set("mode", "Time");
Release7.set("stepSize", 0.1);
Release7.set("text", "Release");

inline function onRelease7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	HarpSpiccatoEffect.setAttribute(0, v);
};

Release7.setControlCallback(onRelease7Control);

const var Width8 = Content.addKnob("Width8", 189, 157);
Width8.set("stepSize", 1);
Width8.set("text", "Width");
Width8.set("middlePosition", 25.0);
Width8.set("max", 100.0);
Width8.set("style", "Vertical");
Width8.set("min", 0.0);

inline function onWidth8Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BassHardMidiProcessor.setAttribute(0, v);
};

Width8.setControlCallback(onWidth8Control);

const var ComboBox9 = Content.addComboBox("ComboBox9", 119, 84);
ComboBox9.set("defaultValue", 1);

inline function onComboBox9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BassHardMidiProcessor.setAttribute(0, v);
};

ComboBox9.setControlCallback(onComboBox9Control);

const var Decay10 = Content.addKnob("Decay10", 93, 308);
Decay10.set("min", 0.0);
Decay10.set("mode", "Frequency");
Decay10.set("style", "Knob");
Decay10.set("max", 100.0);

inline function onDecay10Control(component, value)
{
	TextureStaccatoMidiProcessor.setAttribute(TextureStaccatoMidiProcessor.Frequency, value);
};

Decay10.setControlCallback(onDecay10Control);

const var Rate11 = Content.addKnob("Rate11", 574, 120);
Rate11.set("style", "Knob");
Rate11.set("mode", "Decibel");
Rate11.set("min", 0.0);
Rate11.set("max", 1.0);
Rate11.set("stepSize", 1);

inline function onRate11Control(component, value)
{
	if (value)
		HarpSpiccatoEffect.setAttribute(1, 1.0);
	else
		HarpSpiccatoEffect.setAttribute(1, 0.0);
};

Rate11.setControlCallback(onRate11Control);

const var Reverb12 = Content.addKnob("Reverb12", 421, 38);
Reverb12.set("middlePosition", 25.0);

inline function onReverb12Control(component, value)
{
	Console.print("Reverb12: " + value);
};

Reverb12.setControlCallback(onReverb12Control);

const var Glide13 = Content.addKnob("Glide13", 17, 204);
Glide13.set("middlePosition", 0.0);

inline function onGlide13Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureStaccatoMidiProcessor.setAttribute(0, v);
};

Glide13.setControlCallback(onGlide13Control);

const var Panel14 = Content.addPanel("Panel14", 453, 62);
Panel14.set("height", 207);
Panel14.set("allowCallbacks", "Clicks & Hover");
Panel14.set("bgColour", 0x99D9CFAA);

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

Synth.startTimer(0.1);

function onNoteOn()
{
	local n = Message.getNoteNumber();
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 96)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
