Content.makeFrontInterface(1000, 650);

include("Presets.js");

const var ChoirSustainSampler = Synth.getSampler("Choir Sustain");
const var DrumsSoftChildSynth = Synth.getChildSynth("Drums Soft");

const var Delay1 = Content.addKnob("Delay1", 348, 488);
Delay1.set("max", 0.0);
Delay1.set("min", -100.0);
Delay1.set("text", "Delay");
Delay1.set("mode", "Frequency");
Delay1.set("middlePosition", -25.0);
Delay1.set("stepSize", 0.1);

inline function onDelay1Control(component, value)
{
	Console.print("Delay1: " + value);
};

Delay1.setControlCallback(onDelay1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 28, 218);
ComboBox2.set("defaultValue", 1);
ComboBox2.set("items", "Hard\nRelease");

inline function onComboBox2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ChoirSustainSampler.setAttribute(0, v);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Panel3 = Content.addPanel("Panel3", 97, 565);
Panel3.set("width", 295);
Panel3.set("allowCallbacks", "Clicks & Hover");

const var Cutoff4 = Content.addKnob("Cutoff4", 261, 58);
Cutoff4.set("stepSize", 0.01);

inline function onCutoff4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ChoirSustainSampler.setAttribute(0, v);
};

Cutoff4.setControlCallback(onCutoff4Control);

const var Release5 = Content.addKnob("Release5", 624, 127);
Release5.set("middlePosition", 5000.0);
Release5.set("style", "Horizontal");
Release5.set("min", 0.0);

inline function onRelease5Control(component, value)
{
	ChoirSustainSampler.setBypassed(!value);
};

Release5.setControlCallback(onRelease5Control);

const var Drive6 = Content.addKnob("Drive6", 188, 494);
Drive6.set("style", "Horizontal");

inline function onDrive6Control(component, value)
{
	ChoirSustainSampler.setBypassed(!value);
};

Drive6.setControlCallback(onDrive6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 408, 483);
ComboBox7.set("defaultValue", 1);
ComboBox7.set("items", "Tremolo\nSustain\nOpen");

inline function onComboBox7Control(component, value)
{
	DrumsSoftChildSynth.setAttribute(DrumsSoftChildSynth.Mix, value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Panel8 = Content.addPanel("Panel8", 335, 57);
Panel8.set("height", 74);
Panel8.set("width", 269);
Panel8.set("allowCallbacks", "Clicks & Hover");
Panel8.set("bgColour", 0x09B5F629);

const var Decay9 = Content.addKnob("Decay9", 681, 435);
Decay9.set("middlePosition", -25.0);
Decay9.set("max", 0.0);
Decay9.set("mode", "Time");
Decay9.set("style", "Knob");
Decay9.set("min", -100.0);
Decay9.set("text", "Decay");

inline function onDecay9Control(component, value)
{
	Console.print("Decay9: " + value);
};

Decay9.setControlCallback(onDecay9Control);

const var Image10 = Content.addImage("Image10", 520, 563);
Image10.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Glide11 = Content.addKnob("Glide11", 366, 521);
Glide11.set("text", "Glide");
Glide11.set("max", 100.0);

inline function onGlide11Control(component, value)
{
	if (value)
		ChoirSustainSampler.setAttribute(1, 1.0);
	else
		ChoirSustainSampler.setAttribute(1, 0.0);
};

Glide11.setControlCallback(onGlide11Control);

const var Image12 = Content.addImage("Image12", 569, 249);
Image12.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Panel13 = Content.addPanel("Panel13", 0, 0);
Panel13.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.82));
	g.setFont("Oxygen", 14);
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

function onNoteOn()
{
	Synth.addNoteOn(1, n + -12, v, 0);
	local n = Message.getNoteNumber();
	if (v < 11)
		Message.ignoreEvent(true);
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
