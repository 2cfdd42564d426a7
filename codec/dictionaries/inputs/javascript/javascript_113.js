Content.makeFrontInterface(800, 450);

include("LookAndFeel.js");

const var KalimbaSpiccatoChildSynth = Synth.getChildSynth("Kalimba Spiccato");
const var KalimbaReleaseMidiProcessor = Synth.getMidiProcessor("Kalimba Release");
const var PianoReleaseMidiProcessor = Synth.getMidiProcessor("Piano Release");
const var FluteReleaseChildSynth = Synth.getChildSynth("Flute Release");

const var Rate1 = Content.addKnob("Rate1", 524, 285);
Rate1.set("text", "Rate");
Rate1.set("stepSize", 0.1);
Rate1.set("middlePosition", 0.0);
Rate1.set("style", "Horizontal");

inline function onRate1Control(component, value)
{
	Console.print("Rate1: " + value);
};

Rate1.setControlCallback(onRate1Control);

const var Drive2 = Content.addKnob("Drive2", 113, 57);
Drive2.set("min", 0.0);

inline function onDrive2Control(component, value)
{
	Console.print("Drive2: " + value);
};

Drive2.setControlCallback(onDrive2Control);

const var Legato3 = Content.addKnob("Legato3", 163, 65);
Legato3.set("max", 20000.0);
Legato3.set("mode", "Linear");
Legato3.set("text", "Legato");
Legato3.set("min", 0.0);
Legato3.set("style", "Knob");

inline function onLegato3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteReleaseChildSynth.setAttribute(0, v);
};

Legato3.setControlCallback(onLegato3Control);

const var Panel4 = Content.addPanel("Panel4", 686, 362);
Panel4.set("width", 260);
Panel4.set("height", 116);
Panel4.set("bgColour", 0x71AF58EA);
Panel4.set("allowCallbacks", "Clicks & Hover");

const var Image5 = Content.addImage("Image5", 614, 225);
Image5.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Release6 = Content.addKnob("Release6", 60, 47);
Release6.set("stepSize", 1);
Release6.set("max", 24.0);
Release6.set("middlePosition", 0.0);
Release6.set("min", -24.0);
Release6.set("mode", "NormalizedPercentage");
Release6.set("style", "Horizontal");

inline function onRelease6Control(component, value)
{
	KalimbaReleaseMidiProcessor.setBypassed(!value);
};

Release6.setControlCallback(onRelease6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 448, 195);
ComboBox7.set("items", "Sustain\nLong\nShort");

inline function onComboBox7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteReleaseChildSynth.setAttribute(0, v);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Label8 = Content.addLabel("Label8", 625, 292);
Label8.set("text", "Glow");
Label8.set("fontSize", 14);

const var Width9 = Content.addKnob("Width9", 31, 150);
Width9.set("max", 0.0);

inline function onWidth9Control(component, value)
{
	FluteReleaseChildSynth.setBypassed(!value);
};

Width9.setControlCallback(onWidth9Control);

const var Panel10 = Content.addPanel("Panel10", 694, 35);
Panel10.set("bgColour", 0x7B6127CB);

const var ComboBox11 = Content.addComboBox("ComboBox11", 409, 60);
ComboBox11.set("defaultValue", 1);

inline function onComboBox11Control(component, value)
{
	KalimbaSpiccatoChildSynth.setBypassed(!value);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Mix12 = Content.addKnob("Mix12", 342, 360);
Mix12.set("middlePosition", -25.0);
Mix12.set("mode", "Decibel");
Mix12.set("max", 0.0);
Mix12.set("style", "Knob");
Mix12.set("stepSize", 1);

inline function onMix12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoReleaseMidiProcessor.setAttribute(0, v);
};

Mix12.setControlCallback(onMix12Control);

const var Label13 = Content.addLabel("Label13", 6, 65);
Label13.set("text", "Ghost");
Label13.set("alignment", "centred");
Label13.set("editable", false);

const var ComboBox14 = Content.addComboBox("ComboBox14", 206, 328);
ComboBox14.set("defaultValue", 1);

inline function onComboBox14Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoReleaseMidiProcessor.setAttribute(0, v);
};

ComboBox14.setControlCallback(onComboBox14Control);

const var Panel2 = Content.addPanel("Panel2", 0, 0);
Panel2.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.27));
	g.setFont("Oxygen", 16);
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

Synth.startTimer(0.5);

function onNoteOn()
{
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 3)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
