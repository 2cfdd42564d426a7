Content.makeFrontInterface(800, 450);

include("Helpers.js");

const var VoiceTremoloChildSynth = Synth.getChildSynth("Voice Tremolo");
const var KalimbaSustainEffect = Synth.getEffect("Kalimba Sustain");

const var Legato1 = Content.addKnob("Legato1", 555, 204);
Legato1.set("mode", "Frequency");
Legato1.set("min", 0.0);
Legato1.set("middlePosition", 25.0);
Legato1.set("max", 100.0);
Legato1.set("stepSize", 0.01);
Legato1.set("text", "Legato");
Legato1.set("style", "Horizontal");

inline function onLegato1Control(component, value)
{
	KalimbaSustainEffect.setBypassed(!value);
};

Legato1.setControlCallback(onLegato1Control);

const var Width2 = Content.addButton("Width2", 47, 24);
Width2.set("text", "Width");

inline function onWidth2Control(component, value)
{
	if (value)
		KalimbaSustainEffect.setAttribute(1, 1.0);
	else
		KalimbaSustainEffect.setAttribute(1, 0.0);
};

Width2.setControlCallback(onWidth2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 63, 17);
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	KalimbaSustainEffect.setBypassed(!value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Label4 = Content.addLabel("Label4", 538, 147);
Label4.set("editable", false);
Label4.set("text", "River");
Label4.set("alignment", "centred");

const var Volume5 = Content.addKnob("Volume5", 383, 222);
Volume5.set("mode", "Frequency");
Volume5.set("max", 20000.0);

inline function onVolume5Control(component, value)
{
	VoiceTremoloChildSynth.setAttribute(VoiceTremoloChildSynth.Attack, value);
};

Volume5.setControlCallback(onVolume5Control);

const var Release6 = Content.addButton("Release6", 649, 77);
Release6.set("radioGroup", 1);
Release6.set("isMomentary", 1);

inline function onRelease6Control(component, value)
{
	Console.print("Release6: " + value);
};

Release6.setControlCallback(onRelease6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 557, 135);
ComboBox7.set("defaultValue", 1);
ComboBox7.set("items", "Long\nRelease\nTremolo\nMuted\nHard");

inline function onComboBox7Control(component, value)
{
	VoiceTremoloChildSynth.setAttribute(VoiceTremoloChildSynth.Release, value);
};

ComboBox7.setControlCallback(onComboBox7Control);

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
	
}
 
function onNoteOff()
{
	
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
 
