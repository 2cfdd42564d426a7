Content.makeFrontInterface(1000, 650);

const var VoiceSustainChildSynth = Synth.getChildSynth("Voice Sustain");
const var VoiceMutedModulator = Synth.getModulator("Voice Muted");
const var VoiceMutedChildSynth = Synth.getChildSynth("Voice Muted");
const var ChoirTremoloEffect = Synth.getEffect("Choir Tremolo");

const var Cutoff1 = Content.addButton("Cutoff1", 86, 453);
Cutoff1.set("text", "Cutoff");
Cutoff1.set("isMomentary", 0);
Cutoff1.set("radioGroup", 1);

inline function onCutoff1Control(component, value)
{
	if (value)
		VoiceMutedChildSynth.setAttribute(1, 1.0);
	else
		VoiceMutedChildSynth.setAttribute(1, 0.0);
};

Cutoff1.setControlCallback(onCutoff1Control);

const var Glide2 = Content.addKnob("Glide2", 435, 20);
Glide2.set("mode", "Linear");
Glide2.set("style", "Knob");

inline function onGlide2Control(component, value)
{
	Console.print("Glide2: " + value);
};

Glide2.setControlCallback(onGlide2Control);

const var Panel3 = Content.addPanel("Panel3", 290, 532);
Panel3.set("width", 317);
Panel3.set("bgColour", 0x957BB590);
Panel3.set("height", 144);

const var Panel4 = Content.addPanel("Panel4", 723, 86);
Panel4.set("width", 394);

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
	if (Message.getControllerNumber() == 88)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	
}
 
