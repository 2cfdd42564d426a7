Content.makeFrontInterface(600, 500);

include("Sequencer.js");

const var ViolinsOpenModulator = Synth.getModulator("Violins Open");
const var OrganMutedModulator = Synth.getModulator("Organ Muted");
const var DulcimerSustainModulator = Synth.getModulator("Dulcimer Sustain");

const var Panel1 = Content.addPanel("Panel1", 471, 437);
Panel1.set("height", 175);
Panel1.set("width", 362);

const var Release2 = Content.addKnob("Release2", 94, 167);
Release2.set("stepSize", 0.1);
Release2.set("style", "Horizontal");
Release2.set("mode", "Linear");

inline function onRelease2Control(component, value)
{
	Console.print("Release2: " + value);
};

Release2.setControlCallback(onRelease2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 195, 265);
ComboBox3.set("items", "Tremolo\nShort");

inline function onComboBox3Control(component, value)
{
	DulcimerSustainModulator.setAttribute(DulcimerSustainModulator.Attack, value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Depth4 = Content.addButton("Depth4", 406, 65);
Depth4.set("text", "Depth");
Depth4.set("isMomentary", 0);

inline function onDepth4Control(component, value)
{
	if (value)
		DulcimerSustainModulator.setAttribute(1, 1.0);
	else
		DulcimerSustainModulator.setAttribute(1, 0.0);
};

Depth4.setControlCallback(onDepth4Control);

const var Legato5 = Content.addButton("Legato5", 489, 248);
Legato5.set("isMomentary", 1);
Legato5.set("text", "Legato");
Legato5.set("radioGroup", 3);

inline function onLegato5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	OrganMutedModulator.setAttribute(0, v);
};

Legato5.setControlCallback(onLegato5Control);

const var Glide6 = Content.addKnob("Glide6", 259, 117);
Glide6.set("stepSize", 0.01);
Glide6.set("max", 24.0);
Glide6.set("style", "Vertical");

inline function onGlide6Control(component, value)
{
	Console.print("Glide6: " + value);
};

Glide6.setControlCallback(onGlide6Control);

function onNoteOn()
{
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
}
 
function onController()
{
	
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
