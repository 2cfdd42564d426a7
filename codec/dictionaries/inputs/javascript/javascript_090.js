Content.makeFrontInterface(700, 400);

const var MarimbaSustainMidiProcessor = Synth.getMidiProcessor("Marimba Sustain");
const var SynthLeadMutedEffect = Synth.getEffect("Synth Lead Muted");
const var ChoirSpiccatoMidiProcessor = Synth.getMidiProcessor("Choir Spiccato");

const var Image1 = Content.addImage("Image1", 417, 130);
Image1.set("allowCallbacks", "No Callbacks");
Image1.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Tone2 = Content.addKnob("Tone2", 210, 246);
Tone2.set("min", 0.0);
Tone2.set("middlePosition", 0.25);
Tone2.set("style", "Horizontal");
Tone2.set("mode", "Pan");
Tone2.set("text", "Tone");

inline function onTone2Control(component, value)
{
	if (value)
		SynthLeadMutedEffect.setAttribute(1, 1.0);
	else
		SynthLeadMutedEffect.setAttribute(1, 0.0);
};

Tone2.setControlCallback(onTone2Control);

const var Legato3 = Content.addButton("Legato3", 90, 163);
Legato3.set("radioGroup", 1);

inline function onLegato3Control(component, value)
{
	if (value)
		MarimbaSustainMidiProcessor.setAttribute(1, 1.0);
	else
		MarimbaSustainMidiProcessor.setAttribute(1, 0.0);
};

Legato3.setControlCallback(onLegato3Control);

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
	local n = Message.getNoteNumber();
	if (v < 27)
		Message.ignoreEvent(true);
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
 
