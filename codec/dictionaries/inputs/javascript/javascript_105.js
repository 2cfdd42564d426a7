Content.makeFrontInterface(1000, 650);

include("LookAndFeel.js");

const var GlassSpiccatoEffect = Synth.getEffect("Glass Spiccato");

const var ComboBox1 = Content.addComboBox("ComboBox1", 423, 38);
ComboBox1.set("defaultValue", 1);

inline function onComboBox1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GlassSpiccatoEffect.setAttribute(0, v);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Panel2 = Content.addPanel("Panel2", 382, 353);
Panel2.set("allowCallbacks", "Clicks & Hover");
Panel2.set("bgColour", 0x81F7E023);

const var Width3 = Content.addKnob("Width3", 46, 447);
Width3.set("middlePosition", -25.0);
Width3.set("stepSize", 1);
Width3.set("mode", "Frequency");
Width3.set("max", 0.0);

inline function onWidth3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GlassSpiccatoEffect.setAttribute(0, v);
};

Width3.setControlCallback(onWidth3Control);

const var Cutoff4 = Content.addButton("Cutoff4", 848, 75);
Cutoff4.set("text", "Cutoff");
Cutoff4.set("isMomentary", 0);
Cutoff4.set("radioGroup", 3);

inline function onCutoff4Control(component, value)
{
	GlassSpiccatoEffect.setAttribute(GlassSpiccatoEffect.Mix, value);
};

Cutoff4.setControlCallback(onCutoff4Control);

const var Release5 = Content.addKnob("Release5", 641, 41);
Release5.set("middlePosition", 0.25);

inline function onRelease5Control(component, value)
{
	Console.print("Release5: " + value);
};

Release5.setControlCallback(onRelease5Control);

const var Volume6 = Content.addKnob("Volume6", 600, 590);
Volume6.set("text", "Volume");
Volume6.set("min", -24.0);
Volume6.set("max", 24.0);
Volume6.set("mode", "Time");
Volume6.set("style", "Vertical");

inline function onVolume6Control(component, value)
{
	if (value)
		GlassSpiccatoEffect.setAttribute(1, 1.0);
	else
		GlassSpiccatoEffect.setAttribute(1, 0.0);
};

Volume6.setControlCallback(onVolume6Control);

const var Reverb7 = Content.addKnob("Reverb7", 337, 155);
Reverb7.set("middlePosition", -25.0);
Reverb7.set("stepSize", 0.01);
Reverb7.set("mode", "NormalizedPercentage");
Reverb7.set("min", -100.0);
Reverb7.set("style", "Knob");
Reverb7.set("text", "Reverb");
Reverb7.set("max", 0.0);

inline function onReverb7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GlassSpiccatoEffect.setAttribute(0, v);
};

Reverb7.setControlCallback(onReverb7Control);

const var Release8 = Content.addKnob("Release8", 218, 137);
Release8.set("text", "Release");

inline function onRelease8Control(component, value)
{
	Console.print("Release8: " + value);
};

Release8.setControlCallback(onRelease8Control);

const var Tone9 = Content.addKnob("Tone9", 20, 229);
Tone9.set("mode", "Decibel");

inline function onTone9Control(component, value)
{
	GlassSpiccatoEffect.setBypassed(!value);
};

Tone9.setControlCallback(onTone9Control);

const var ComboBox10 = Content.addComboBox("ComboBox10", 466, 515);
ComboBox10.set("defaultValue", 1);

inline function onComboBox10Control(component, value)
{
	if (value)
		GlassSpiccatoEffect.setAttribute(1, 1.0);
	else
		GlassSpiccatoEffect.setAttribute(1, 0.0);
};

ComboBox10.setControlCallback(onComboBox10Control);

const var Image11 = Content.addImage("Image11", 248, 280);
Image11.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var ComboBox12 = Content.addComboBox("ComboBox12", 367, 488);
ComboBox12.set("defaultValue", 1);

inline function onComboBox12Control(component, value)
{
	GlassSpiccatoEffect.setBypassed(!value);
};

ComboBox12.setControlCallback(onComboBox12Control);

const var Panel8 = Content.addPanel("Panel8", 0, 0);
Panel8.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.32));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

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

Synth.startTimer(0.05);

function onNoteOn()
{
	Synth.addNoteOn(1, n + 7, v, 0);
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 122)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
