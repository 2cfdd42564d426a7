Content.makeFrontInterface(600, 500);

include("Helpers.js");

const var BellsSoftChildSynth = Synth.getChildSynth("Bells Soft");

const var Legato1 = Content.addKnob("Legato1", 9, 207);
Legato1.set("min", -100.0);
Legato1.set("stepSize", 0.1);

inline function onLegato1Control(component, value)
{
	Console.print("Legato1: " + value);
};

Legato1.setControlCallback(onLegato1Control);

const var Label2 = Content.addLabel("Label2", 336, 328);
Label2.set("editable", false);
Label2.set("fontSize", 24);
Label2.set("text", "Echo");

const var Mix3 = Content.addKnob("Mix3", 24, 177);
Mix3.set("mode", "Linear");
Mix3.set("stepSize", 0.1);
Mix3.set("middlePosition", 25.0);
Mix3.set("max", 100.0);

inline function onMix3Control(component, value)
{
	BellsSoftChildSynth.setAttribute(BellsSoftChildSynth.Release, value);
};

Mix3.setControlCallback(onMix3Control);

const var Pan4 = Content.addKnob("Pan4", 54, 36);
Pan4.set("max", 1.0);
Pan4.set("text", "Pan");

inline function onPan4Control(component, value)
{
	BellsSoftChildSynth.setAttribute(BellsSoftChildSynth.Mix, value);
};

Pan4.setControlCallback(onPan4Control);

const var Pan5 = Content.addKnob("Pan5", 40, 242);
Pan5.set("max", 100.0);
Pan5.set("min", 0.0);
Pan5.set("stepSize", 0.1);
Pan5.set("middlePosition", 25.0);

inline function onPan5Control(component, value)
{
	BellsSoftChildSynth.setBypassed(!value);
};

Pan5.setControlCallback(onPan5Control);

const var Cutoff6 = Content.addKnob("Cutoff6", 432, 396);
Cutoff6.set("text", "Cutoff");
Cutoff6.set("stepSize", 1);
Cutoff6.set("max", 100.0);
Cutoff6.set("mode", "NormalizedPercentage");
Cutoff6.set("style", "Vertical");
Cutoff6.set("min", 0.0);
Cutoff6.set("middlePosition", 25.0);

inline function onCutoff6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsSoftChildSynth.setAttribute(0, v);
};

Cutoff6.setControlCallback(onCutoff6Control);

const var Panel7 = Content.addPanel("Panel7", 210, 203);
Panel7.set("height", 54);

const var ComboBox8 = Content.addComboBox("ComboBox8", 177, 94);
ComboBox8.set("items", "Legato\nSustain\nTremolo");
ComboBox8.set("defaultValue", 1);

inline function onComboBox8Control(component, value)
{
	BellsSoftChildSynth.setBypassed(!value);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Delay9 = Content.addKnob("Delay9", 469, 205);
Delay9.set("min", 0.0);
Delay9.set("max", 1.0);
Delay9.set("middlePosition", 0.25);

inline function onDelay9Control(component, value)
{
	if (value)
		BellsSoftChildSynth.setAttribute(1, 1.0);
	else
		BellsSoftChildSynth.setAttribute(1, 0.0);
};

Delay9.setControlCallback(onDelay9Control);

const var Label10 = Content.addLabel("Label10", 266, 113);
Label10.set("text", "Bloom");

const var Width11 = Content.addKnob("Width11", 139, 240);
Width11.set("mode", "Pan");
Width11.set("middlePosition", -25.0);
Width11.set("max", 0.0);

inline function onWidth11Control(component, value)
{
	if (value)
		BellsSoftChildSynth.setAttribute(1, 1.0);
	else
		BellsSoftChildSynth.setAttribute(1, 0.0);
};

Width11.setControlCallback(onWidth11Control);

const var Image12 = Content.addImage("Image12", 47, 118);
Image12.set("allowCallbacks", "No Callbacks");

const var Sustain13 = Content.addKnob("Sustain13", 318, 50);
Sustain13.set("stepSize", 1);

inline function onSustain13Control(component, value)
{
	BellsSoftChildSynth.setAttribute(BellsSoftChildSynth.Gain, value);
};

Sustain13.setControlCallback(onSustain13Control);

const var Label14 = Content.addLabel("Label14", 33, 139);
Label14.set("editable", false);
Label14.set("text", "Tide");
Label14.set("fontSize", 18);
Label14.set("alignment", "centred");

function onNoteOn()
{
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 35)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
