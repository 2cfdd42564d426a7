Content.makeFrontInterface(800, 450);

include("Sequencer.js");

const var VoiceSoftMidiProcessor = Synth.getMidiProcessor("Voice Soft");
const var VoiceSwellMidiProcessor = Synth.getMidiProcessor("Voice Swell");

const var Label1 = Content.addLabel("Label1", 662, 378);
Label1.set("alignment", "centred");

const var Width2 = Content.addButton("Width2", 105, 217);
Width2.set("text", "Width");

inline function onWidth2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	VoiceSwellMidiProcessor.setAttribute(0, v);
};

Width2.setControlCallback(onWidth2Control);

const var Depth3 = Content.addKnob("Depth3", 506, 306);
Depth3.set("stepSize", 1);
Depth3.set("min", 0.0);
Depth3.set("text", "Depth");
Depth3.set("mode", "Pan");
Depth3.set("max", 100.0);

inline function onDepth3Control(component, value)
{
	Console.print("Depth3: " + value);
};

Depth3.setControlCallback(onDepth3Control);

const var Mix4 = Content.addKnob("Mix4", 173, 180);
Mix4.set("mode", "Pan");
Mix4.set("max", 100.0);
Mix4.set("stepSize", 1);
Mix4.set("style", "Vertical");

inline function onMix4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	VoiceSwellMidiProcessor.setAttribute(0, v);
};

Mix4.setControlCallback(onMix4Control);

const var Volume5 = Content.addKnob("Volume5", 689, 228);
Volume5.set("text", "Volume");
Volume5.set("max", 0.0);
Volume5.set("style", "Horizontal");
Volume5.set("stepSize", 1);

inline function onVolume5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	VoiceSwellMidiProcessor.setAttribute(0, v);
};

Volume5.setControlCallback(onVolume5Control);

const var Drive6 = Content.addButton("Drive6", 444, 155);
Drive6.set("radioGroup", 3);

inline function onDrive6Control(component, value)
{
	if (value)
		VoiceSwellMidiProcessor.setAttribute(1, 1.0);
	else
		VoiceSwellMidiProcessor.setAttribute(1, 0.0);
};

Drive6.setControlCallback(onDrive6Control);

const var Release7 = Content.addKnob("Release7", 699, 165);
Release7.set("max", 20000.0);
Release7.set("stepSize", 1);
Release7.set("min", 0.0);
Release7.set("style", "Knob");
Release7.set("text", "Release");
Release7.set("middlePosition", 5000.0);
Release7.set("mode", "NormalizedPercentage");

inline function onRelease7Control(component, value)
{
	VoiceSwellMidiProcessor.setAttribute(VoiceSwellMidiProcessor.Bypass, value);
};

Release7.setControlCallback(onRelease7Control);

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

Synth.startTimer(0.1);

function onNoteOn()
{
	local v = Message.getVelocity();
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
	Console.print(number.getId() + ": " + value);
}
 
