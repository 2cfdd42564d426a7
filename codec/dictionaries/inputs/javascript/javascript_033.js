Content.makeFrontInterface(1000, 650);

include("Sequencer.js");

const var BellsLegatoSampler = Synth.getSampler("Bells Legato");
const var CelestaSwellChildSynth = Synth.getChildSynth("Celesta Swell");

const var Cutoff1 = Content.addKnob("Cutoff1", 340, 554);
Cutoff1.set("text", "Cutoff");
Cutoff1.set("mode", "Decibel");
Cutoff1.set("max", 24.0);

inline function onCutoff1Control(component, value)
{
	if (value)
		BellsLegatoSampler.setAttribute(1, 1.0);
	else
		BellsLegatoSampler.setAttribute(1, 0.0);
};

Cutoff1.setControlCallback(onCutoff1Control);

const var Panel2 = Content.addPanel("Panel2", 216, 331);
Panel2.set("height", 270);
Panel2.set("allowCallbacks", "Clicks & Hover");
Panel2.set("width", 205);
Panel2.set("bgColour", 0x24556173);

const var Legato3 = Content.addKnob("Legato3", 466, 434);
Legato3.set("stepSize", 1);
Legato3.set("style", "Horizontal");
Legato3.set("text", "Legato");
Legato3.set("mode", "Frequency");
Legato3.set("min", 0.0);
Legato3.set("middlePosition", 0.25);
Legato3.set("max", 1.0);

inline function onLegato3Control(component, value)
{
	BellsLegatoSampler.setAttribute(BellsLegatoSampler.Attack, value);
};

Legato3.setControlCallback(onLegato3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 299, 326);
ComboBox4.set("defaultValue", 1);
ComboBox4.set("items", "Tremolo\nRelease");

inline function onComboBox4Control(component, value)
{
	Console.print("ComboBox4: " + value);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Panel5 = Content.addPanel("Panel5", 0, 243);
Panel5.set("height", 280);
Panel5.set("width", 158);
Panel5.set("bgColour", 0x26E9AF47);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	
}
 
