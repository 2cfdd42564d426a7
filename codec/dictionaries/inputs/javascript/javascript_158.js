Content.makeFrontInterface(900, 600);

include("LookAndFeel.js");

const var HarpSpiccatoMidiProcessor = Synth.getMidiProcessor("Harp Spiccato");
const var CelloHardChildSynth = Synth.getChildSynth("Cello Hard");
const var BassTremoloChildSynth = Synth.getChildSynth("Bass Tremolo");

const var Decay1 = Content.addKnob("Decay1", 621, 18);
Decay1.set("max", 0.0);
Decay1.set("text", "Decay");
Decay1.set("mode", "Linear");
Decay1.set("stepSize", 0.01);
Decay1.set("min", -100.0);
Decay1.set("middlePosition", -25.0);
Decay1.set("style", "Horizontal");

inline function onDecay1Control(component, value)
{
	CelloHardChildSynth.setAttribute(CelloHardChildSynth.Gain, value);
};

Decay1.setControlCallback(onDecay1Control);

const var Image2 = Content.addImage("Image2", 551, 518);
Image2.set("allowCallbacks", "No Callbacks");
Image2.set("fileName", "{PROJECT_FOLDER}background.png");

const var ComboBox3 = Content.addComboBox("ComboBox3", 62, 217);
ComboBox3.set("defaultValue", 1);
ComboBox3.set("items", "Staccato\nSwell\nShort\nPizzicato\nSustain");

inline function onComboBox3Control(component, value)
{
	Console.print("ComboBox3: " + value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Release4 = Content.addKnob("Release4", 274, 520);
Release4.set("stepSize", 1);
Release4.set("style", "Horizontal");
Release4.set("mode", "Frequency");
Release4.set("min", -24.0);

inline function onRelease4Control(component, value)
{
	Console.print("Release4: " + value);
};

Release4.setControlCallback(onRelease4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 515, 277);
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	HarpSpiccatoMidiProcessor.setAttribute(HarpSpiccatoMidiProcessor.Gain, value);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Label6 = Content.addLabel("Label6", 578, 427);
Label6.set("alignment", "centred");
Label6.set("editable", false);
Label6.set("fontSize", 18);
Label6.set("text", "Glow");

const var Glide7 = Content.addKnob("Glide7", 272, 43);
Glide7.set("style", "Horizontal");
Glide7.set("middlePosition", -25.0);
Glide7.set("max", 0.0);
Glide7.set("min", -100.0);
Glide7.set("mode", "NormalizedPercentage");
Glide7.set("text", "Glide");

inline function onGlide7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelloHardChildSynth.setAttribute(0, v);
};

Glide7.setControlCallback(onGlide7Control);

const var Panel3 = Content.addPanel("Panel3", 0, 0);
Panel3.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.94));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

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
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
