Content.makeFrontInterface(900, 600);

include("LookAndFeel.js");

const var ViolinsSwellChildSynth = Synth.getChildSynth("Violins Swell");

const var Depth1 = Content.addButton("Depth1", 182, 511);
Depth1.set("text", "Depth");
Depth1.set("radioGroup", 3);
Depth1.set("isMomentary", 1);

inline function onDepth1Control(component, value)
{
	if (value)
		ViolinsSwellChildSynth.setAttribute(1, 1.0);
	else
		ViolinsSwellChildSynth.setAttribute(1, 0.0);
};

Depth1.setControlCallback(onDepth1Control);

const var Panel2 = Content.addPanel("Panel2", 692, 64);
Panel2.set("height", 69);
Panel2.set("allowCallbacks", "Clicks & Hover");

const var Decay3 = Content.addKnob("Decay3", 266, 475);
Decay3.set("text", "Decay");

inline function onDecay3Control(component, value)
{
	ViolinsSwellChildSynth.setBypassed(!value);
};

Decay3.setControlCallback(onDecay3Control);

const var Width4 = Content.addKnob("Width4", 551, 52);
Width4.set("stepSize", 0.01);

inline function onWidth4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ViolinsSwellChildSynth.setAttribute(0, v);
};

Width4.setControlCallback(onWidth4Control);

const var Label5 = Content.addLabel("Label5", 138, 185);
Label5.set("alignment", "centred");

const var Decay6 = Content.addKnob("Decay6", 57, 237);
Decay6.set("max", 20000.0);
Decay6.set("middlePosition", 5000.0);
Decay6.set("min", 0.0);

inline function onDecay6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ViolinsSwellChildSynth.setAttribute(0, v);
};

Decay6.setControlCallback(onDecay6Control);

const var Delay7 = Content.addKnob("Delay7", 767, 370);
Delay7.set("min", 0.0);
Delay7.set("text", "Delay");
Delay7.set("style", "Vertical");
Delay7.set("mode", "Decibel");
Delay7.set("max", 100.0);
Delay7.set("stepSize", 0.01);
Delay7.set("middlePosition", 25.0);

inline function onDelay7Control(component, value)
{
	if (value)
		ViolinsSwellChildSynth.setAttribute(1, 1.0);
	else
		ViolinsSwellChildSynth.setAttribute(1, 0.0);
};

Delay7.setControlCallback(onDelay7Control);

const var Image8 = Content.addImage("Image8", 97, 222);
Image8.set("allowCallbacks", "No Callbacks");

const var Image9 = Content.addImage("Image9", 515, 422);
Image9.set("allowCallbacks", "No Callbacks");

const var Label10 = Content.addLabel("Label10", 148, 380);
Label10.set("text", "Drift");

const var ComboBox11 = Content.addComboBox("ComboBox11", 595, 139);
ComboBox11.set("items", "Long\nPizzicato\nSoft\nMuted\nHard");

inline function onComboBox11Control(component, value)
{
	if (value)
		ViolinsSwellChildSynth.setAttribute(1, 1.0);
	else
		ViolinsSwellChildSynth.setAttribute(1, 0.0);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Panel12 = Content.addPanel("Panel12", 449, 197);
Panel12.set("bgColour", 0x16D36E95);

Synth.startTimer(1.0);

function onNoteOn()
{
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
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
