Content.makeFrontInterface(600, 500);

include("Sequencer.js");

const var MarimbaPizzicatoChildSynth = Synth.getChildSynth("Marimba Pizzicato");
const var MusicBoxShortSampler = Synth.getSampler("Music Box Short");
const var PadOpenMidiProcessor = Synth.getMidiProcessor("Pad Open");
const var OrganSustainChildSynth = Synth.getChildSynth("Organ Sustain");

const var Image1 = Content.addImage("Image1", 79, 315);
Image1.set("allowCallbacks", "No Callbacks");

const var Drive2 = Content.addButton("Drive2", 228, 103);
Drive2.set("isMomentary", 1);

inline function onDrive2Control(component, value)
{
	OrganSustainChildSynth.setBypassed(!value);
};

Drive2.setControlCallback(onDrive2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 349, 93);
ComboBox3.set("defaultValue", 1);
ComboBox3.set("items", "Soft\nStaccato");

inline function onComboBox3Control(component, value)
{
	OrganSustainChildSynth.setBypassed(!value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Release4 = Content.addKnob("Release4", 384, 329);
Release4.set("middlePosition", -25.0);
Release4.set("text", "Release");
Release4.set("stepSize", 1);
Release4.set("style", "Horizontal");
Release4.set("min", -100.0);

inline function onRelease4Control(component, value)
{
	MarimbaPizzicatoChildSynth.setAttribute(MarimbaPizzicatoChildSynth.Release, value);
};

Release4.setControlCallback(onRelease4Control);

const var Reverb5 = Content.addKnob("Reverb5", 27, 197);
Reverb5.set("max", 100.0);
Reverb5.set("min", 0.0);

inline function onReverb5Control(component, value)
{
	MusicBoxShortSampler.setAttribute(MusicBoxShortSampler.Attack, value);
};

Reverb5.setControlCallback(onReverb5Control);

const var Image6 = Content.addImage("Image6", 222, 291);
Image6.set("fileName", "{PROJECT_FOLDER}button.png");

const var Label7 = Content.addLabel("Label7", 90, 337);
Label7.set("text", "River");
Label7.set("editable", false);
Label7.set("fontSize", 18);

const var Label8 = Content.addLabel("Label8", 498, 25);
Label8.set("text", "Echo");
Label8.set("alignment", "centred");
Label8.set("fontSize", 14);
Label8.set("editable", false);

const var ComboBox9 = Content.addComboBox("ComboBox9", 324, 159);
ComboBox9.set("items", "Open\nHard\nSwell\nMuted\nStaccato");

inline function onComboBox9Control(component, value)
{
	MarimbaPizzicatoChildSynth.setAttribute(MarimbaPizzicatoChildSynth.Frequency, value);
};

ComboBox9.setControlCallback(onComboBox9Control);

const var Image10 = Content.addImage("Image10", 385, 293);
Image10.set("fileName", "{PROJECT_FOLDER}background.png");
Image10.set("allowCallbacks", "No Callbacks");

const var ComboBox11 = Content.addComboBox("ComboBox11", 314, 262);
ComboBox11.set("defaultValue", 1);

inline function onComboBox11Control(component, value)
{
	if (value)
		MarimbaPizzicatoChildSynth.setAttribute(1, 1.0);
	else
		MarimbaPizzicatoChildSynth.setAttribute(1, 0.0);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Glide12 = Content.addKnob("Glide12", 421, 190);
Glide12.set("max", 100.0);
Glide12.set("middlePosition", 25.0);
Glide12.set("style", "Vertical");
Glide12.set("min", 0.0);

inline function onGlide12Control(component, value)
{
	MarimbaPizzicatoChildSynth.setAttribute(MarimbaPizzicatoChildSynth.Gain, value);
};

Glide12.setControlCallback(onGlide12Control);

const var Image13 = Content.addImage("Image13", 69, 264);
Image13.set("allowCallbacks", "No Callbacks");
Image13.set("fileName", "{PROJECT_FOLDER}button.png");

const var Reverb14 = Content.addKnob("Reverb14", 68, 76);
Reverb14.set("middlePosition", 5000.0);
Reverb14.set("min", 0.0);
Reverb14.set("style", "Horizontal");
Reverb14.set("stepSize", 0.01);
Reverb14.set("max", 20000.0);
Reverb14.set("text", "Reverb");

inline function onReverb14Control(component, value)
{
	MusicBoxShortSampler.setBypassed(!value);
};

Reverb14.setControlCallback(onReverb14Control);

const var Panel11 = Content.addPanel("Panel11", 0, 0);
Panel11.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.51));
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

function onNoteOn()
{
	local v = Message.getVelocity();
	Synth.addNoteOn(1, n + 7, v, 0);
	local n = Message.getNoteNumber();
	if (v < 28)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 73)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
