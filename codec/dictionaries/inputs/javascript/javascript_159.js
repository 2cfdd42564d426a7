Content.makeFrontInterface(800, 450);

const var MusicBoxTremoloEffect = Synth.getEffect("Music Box Tremolo");

const var Cutoff1 = Content.addKnob("Cutoff1", 633, 160);
Cutoff1.set("stepSize", 1);
Cutoff1.set("min", 0.0);
Cutoff1.set("max", 100.0);
Cutoff1.set("middlePosition", 25.0);
Cutoff1.set("style", "Knob");
Cutoff1.set("mode", "NormalizedPercentage");
Cutoff1.set("text", "Cutoff");

inline function onCutoff1Control(component, value)
{
	MusicBoxTremoloEffect.setAttribute(MusicBoxTremoloEffect.Mix, value);
};

Cutoff1.setControlCallback(onCutoff1Control);

const var Panel2 = Content.addPanel("Panel2", 424, 317);
Panel2.set("width", 163);
Panel2.set("bgColour", 0xB886C100);

const var ComboBox3 = Content.addComboBox("ComboBox3", 693, 194);
ComboBox3.set("defaultValue", 1);
ComboBox3.set("items", "Hard\nOpen\nTremolo");

inline function onComboBox3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxTremoloEffect.setAttribute(0, v);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Image4 = Content.addImage("Image4", 454, 84);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}background.png");

const var Tone5 = Content.addKnob("Tone5", 536, 18);
Tone5.set("max", 100.0);
Tone5.set("middlePosition", 25.0);
Tone5.set("text", "Tone");
Tone5.set("mode", "Time");

inline function onTone5Control(component, value)
{
	Console.print("Tone5: " + value);
};

Tone5.setControlCallback(onTone5Control);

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

Synth.startTimer(0.5);

function onNoteOn()
{
	if (v < 28)
		Message.ignoreEvent(true);
	local n = Message.getNoteNumber();
	Synth.addNoteOn(1, n + -12, v, 0);
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
}
 
