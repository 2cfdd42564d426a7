Content.makeFrontInterface(700, 400);

include("Helpers.js");

const var GlassShortModulator = Synth.getModulator("Glass Short");
const var SynthLeadTremoloSampler = Synth.getSampler("Synth Lead Tremolo");
const var ViolinsOpenMidiProcessor = Synth.getMidiProcessor("Violins Open");

const var Drive1 = Content.addButton("Drive1", 301, 81);
Drive1.set("text", "Drive");

inline function onDrive1Control(component, value)
{
	ViolinsOpenMidiProcessor.setAttribute(ViolinsOpenMidiProcessor.Attack, value);
};

Drive1.setControlCallback(onDrive1Control);

const var Label2 = Content.addLabel("Label2", 389, 116);
Label2.set("fontSize", 18);
Label2.set("editable", false);

const var Label3 = Content.addLabel("Label3", 480, 99);
Label3.set("editable", false);
Label3.set("text", "Morning");
Label3.set("alignment", "centred");

const var Label4 = Content.addLabel("Label4", 494, 45);
Label4.set("text", "Glow");
Label4.set("editable", false);
Label4.set("alignment", "centred");
Label4.set("fontSize", 14);

const var Label5 = Content.addLabel("Label5", 329, 127);
Label5.set("text", "Silver");
Label5.set("fontSize", 16);
Label5.set("editable", false);
Label5.set("alignment", "centred");

const var Label6 = Content.addLabel("Label6", 150, 44);
Label6.set("alignment", "centred");
Label6.set("text", "Pulse");

const var Label7 = Content.addLabel("Label7", 246, 223);
Label7.set("fontSize", 12);
Label7.set("alignment", "centred");
Label7.set("editable", false);

const var Image8 = Content.addImage("Image8", 137, 45);
Image8.set("allowCallbacks", "No Callbacks");
Image8.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Delay9 = Content.addKnob("Delay9", 264, 46);
Delay9.set("min", 0.0);
Delay9.set("text", "Delay");
Delay9.set("style", "Knob");
Delay9.set("max", 1.0);

inline function onDelay9Control(component, value)
{
	SynthLeadTremoloSampler.setAttribute(SynthLeadTremoloSampler.Gain, value);
};

Delay9.setControlCallback(onDelay9Control);

const var Depth10 = Content.addKnob("Depth10", 503, 141);
Depth10.set("max", 0.0);
Depth10.set("style", "Horizontal");
Depth10.set("min", -100.0);
Depth10.set("text", "Depth");
Depth10.set("mode", "NormalizedPercentage");
Depth10.set("stepSize", 1);
Depth10.set("middlePosition", -25.0);

inline function onDepth10Control(component, value)
{
	Console.print("Depth10: " + value);
};

Depth10.setControlCallback(onDepth10Control);

const var Legato11 = Content.addKnob("Legato11", 64, 222);
Legato11.set("max", 0.0);
Legato11.set("middlePosition", -25.0);
Legato11.set("style", "Horizontal");

inline function onLegato11Control(component, value)
{
	SynthLeadTremoloSampler.setAttribute(SynthLeadTremoloSampler.Mix, value);
};

Legato11.setControlCallback(onLegato11Control);

const var ComboBox12 = Content.addComboBox("ComboBox12", 472, 133);
ComboBox12.set("defaultValue", 1);

inline function onComboBox12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadTremoloSampler.setAttribute(0, v);
};

ComboBox12.setControlCallback(onComboBox12Control);

const var Attack13 = Content.addKnob("Attack13", 238, 133);
Attack13.set("stepSize", 0.01);
Attack13.set("style", "Horizontal");
Attack13.set("min", -24.0);
Attack13.set("mode", "Frequency");
Attack13.set("text", "Attack");
Attack13.set("middlePosition", 0.0);

inline function onAttack13Control(component, value)
{
	if (value)
		GlassShortModulator.setAttribute(1, 1.0);
	else
		GlassShortModulator.setAttribute(1, 0.0);
};

Attack13.setControlCallback(onAttack13Control);

Synth.startTimer(1.0);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 68)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
