Content.makeFrontInterface(700, 400);

include("Helpers.js");

const var MarimbaOpenChildSynth = Synth.getChildSynth("Marimba Open");
const var SynthLeadStaccatoSampler = Synth.getSampler("Synth Lead Staccato");
const var BrassShortMidiProcessor = Synth.getMidiProcessor("Brass Short");
const var DulcimerSpiccatoModulator = Synth.getModulator("Dulcimer Spiccato");

const var Panel1 = Content.addPanel("Panel1", 324, 220);
Panel1.set("bgColour", 0x4E4CC976);
Panel1.set("allowCallbacks", "Clicks & Hover");
Panel1.set("height", 116);
Panel1.set("width", 238);

const var Rate2 = Content.addKnob("Rate2", 572, 340);
Rate2.set("middlePosition", 0.0);
Rate2.set("style", "Horizontal");
Rate2.set("max", 24.0);
Rate2.set("min", -24.0);

inline function onRate2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MarimbaOpenChildSynth.setAttribute(0, v);
};

Rate2.setControlCallback(onRate2Control);

const var Glide3 = Content.addButton("Glide3", 113, 131);
Glide3.set("text", "Glide");

inline function onGlide3Control(component, value)
{
	DulcimerSpiccatoModulator.setBypassed(!value);
};

Glide3.setControlCallback(onGlide3Control);

const var Depth4 = Content.addKnob("Depth4", 486, 299);
Depth4.set("mode", "Decibel");
Depth4.set("text", "Depth");
Depth4.set("middlePosition", 25.0);
Depth4.set("min", 0.0);
Depth4.set("stepSize", 1);
Depth4.set("style", "Knob");

inline function onDepth4Control(component, value)
{
	BrassShortMidiProcessor.setAttribute(BrassShortMidiProcessor.Gain, value);
};

Depth4.setControlCallback(onDepth4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 192, 16);
ComboBox5.set("defaultValue", 1);
ComboBox5.set("items", "Staccato\nShort");

inline function onComboBox5Control(component, value)
{
	MarimbaOpenChildSynth.setAttribute(MarimbaOpenChildSynth.Release, value);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Label6 = Content.addLabel("Label6", 201, 8);
Label6.set("alignment", "centred");
Label6.set("text", "Cloud");
Label6.set("editable", false);

const var Delay7 = Content.addKnob("Delay7", 76, 210);
Delay7.set("max", 1.0);
Delay7.set("mode", "Decibel");
Delay7.set("min", 0.0);
Delay7.set("text", "Delay");
Delay7.set("stepSize", 1);
Delay7.set("middlePosition", 0.25);
Delay7.set("style", "Knob");

inline function onDelay7Control(component, value)
{
	Console.print("Delay7: " + value);
};

Delay7.setControlCallback(onDelay7Control);

const var Panel19 = Content.addPanel("Panel19", 0, 0);
Panel19.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.9));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	local v = Message.getVelocity();
	Synth.addNoteOn(1, n + 12, v, 0);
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
 
