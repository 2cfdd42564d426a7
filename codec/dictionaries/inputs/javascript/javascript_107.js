Content.makeFrontInterface(600, 500);

include("Presets.js");

const var VoiceSustainModulator = Synth.getModulator("Voice Sustain");

const var Tone1 = Content.addButton("Tone1", 127, 77);
Tone1.set("text", "Tone");
Tone1.set("radioGroup", 2);
Tone1.set("isMomentary", 0);

inline function onTone1Control(component, value)
{
	if (value)
		VoiceSustainModulator.setAttribute(1, 1.0);
	else
		VoiceSustainModulator.setAttribute(1, 0.0);
};

Tone1.setControlCallback(onTone1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 66, 215);
ComboBox2.set("items", "Tremolo\nSwell\nRelease\nLegato\nShort\nSpiccato");

inline function onComboBox2Control(component, value)
{
	Console.print("ComboBox2: " + value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Release3 = Content.addKnob("Release3", 135, 425);
Release3.set("stepSize", 1);
Release3.set("max", 0.0);
Release3.set("style", "Knob");
Release3.set("middlePosition", -25.0);

inline function onRelease3Control(component, value)
{
	if (value)
		VoiceSustainModulator.setAttribute(1, 1.0);
	else
		VoiceSustainModulator.setAttribute(1, 0.0);
};

Release3.setControlCallback(onRelease3Control);

const var Panel4 = Content.addPanel("Panel4", 359, 224);
Panel4.set("height", 98);
Panel4.set("allowCallbacks", "Clicks & Hover");
Panel4.set("bgColour", 0x67DD1D18);

const var Label5 = Content.addLabel("Label5", 289, 176);
Label5.set("alignment", "centred");
Label5.set("editable", false);

const var Release6 = Content.addButton("Release6", 124, 106);
Release6.set("text", "Release");
Release6.set("isMomentary", 0);
Release6.set("radioGroup", 0);

inline function onRelease6Control(component, value)
{
	VoiceSustainModulator.setBypassed(!value);
};

Release6.setControlCallback(onRelease6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 433, 367);
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	VoiceSustainModulator.setAttribute(0, v);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Image8 = Content.addImage("Image8", 362, 201);
Image8.set("fileName", "{PROJECT_FOLDER}button.png");

const var Image9 = Content.addImage("Image9", 9, 186);
Image9.set("fileName", "{PROJECT_FOLDER}button.png");

const var Panel10 = Content.addPanel("Panel10", 177, 163);
Panel10.set("width", 288);
Panel10.set("allowCallbacks", "Clicks & Hover");
Panel10.set("bgColour", 0x562187DF);

const var Width11 = Content.addKnob("Width11", 364, 322);
Width11.set("style", "Vertical");
Width11.set("min", 0.0);
Width11.set("max", 20000.0);

inline function onWidth11Control(component, value)
{
	if (value)
		VoiceSustainModulator.setAttribute(1, 1.0);
	else
		VoiceSustainModulator.setAttribute(1, 0.0);
};

Width11.setControlCallback(onWidth11Control);

const var Rate12 = Content.addKnob("Rate12", 41, 12);
Rate12.set("text", "Rate");
Rate12.set("min", -24.0);
Rate12.set("max", 24.0);

inline function onRate12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	VoiceSustainModulator.setAttribute(0, v);
};

Rate12.setControlCallback(onRate12Control);

const var Panel3 = Content.addPanel("Panel3", 0, 0);
Panel3.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.84));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

Synth.startTimer(1.0);

function onNoteOn()
{
	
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
	
}
 
function onControl(number, value)
{
}
 
