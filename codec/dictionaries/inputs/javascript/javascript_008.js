Content.makeFrontInterface(900, 600);

include("LookAndFeel.js");

const var ChoirSoftChildSynth = Synth.getChildSynth("Choir Soft");
const var TextureSustainModulator = Synth.getModulator("Texture Sustain");

const var Release1 = Content.addKnob("Release1", 500, 480);
Release1.set("stepSize", 1);
Release1.set("text", "Release");
Release1.set("max", 20000.0);
Release1.set("middlePosition", 5000.0);

inline function onRelease1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSustainModulator.setAttribute(0, v);
};

Release1.setControlCallback(onRelease1Control);

const var Pan2 = Content.addKnob("Pan2", 651, 206);
Pan2.set("stepSize", 1);
Pan2.set("mode", "Pan");
Pan2.set("min", 0.0);
Pan2.set("style", "Knob");

inline function onPan2Control(component, value)
{
	ChoirSoftChildSynth.setBypassed(!value);
};

Pan2.setControlCallback(onPan2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 645, 516);
ComboBox3.set("items", "Soft\nOpen\nStaccato\nSpiccato\nRelease");
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	if (value)
		TextureSustainModulator.setAttribute(1, 1.0);
	else
		TextureSustainModulator.setAttribute(1, 0.0);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Drive4 = Content.addButton("Drive4", 49, 48);
Drive4.set("isMomentary", 0);
Drive4.set("text", "Drive");
Drive4.set("radioGroup", 1);

inline function onDrive4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ChoirSoftChildSynth.setAttribute(0, v);
};

Drive4.setControlCallback(onDrive4Control);

const var Panel5 = Content.addPanel("Panel5", 644, 116);
Panel5.set("bgColour", 0x370ADAC6);
Panel5.set("height", 101);
Panel5.set("allowCallbacks", "Clicks & Hover");
Panel5.set("width", 169);

const var Tone6 = Content.addKnob("Tone6", 640, 224);
Tone6.set("style", "Knob");
Tone6.set("stepSize", 0.01);
Tone6.set("text", "Tone");
Tone6.set("max", 1.0);
Tone6.set("min", 0.0);
Tone6.set("mode", "Decibel");
Tone6.set("middlePosition", 0.25);

inline function onTone6Control(component, value)
{
	ChoirSoftChildSynth.setAttribute(ChoirSoftChildSynth.Gain, value);
};

Tone6.setControlCallback(onTone6Control);

const var Panel1 = Content.addPanel("Panel1", 0, 0);
Panel1.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.59));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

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
	Console.print(number.getId() + ": " + value);
}
 
