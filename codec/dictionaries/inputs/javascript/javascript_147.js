Content.makeFrontInterface(700, 400);

include("Presets.js");

const var FeltPianoStaccatoSampler = Synth.getSampler("Felt Piano Staccato");
const var FlutePizzicatoModulator = Synth.getModulator("Flute Pizzicato");
const var MusicBoxLegatoModulator = Synth.getModulator("Music Box Legato");
const var DulcimerSoftEffect = Synth.getEffect("Dulcimer Soft");

const var Tone1 = Content.addKnob("Tone1", 22, 327);
Tone1.set("stepSize", 0.01);
Tone1.set("mode", "NormalizedPercentage");

inline function onTone1Control(component, value)
{
	if (value)
		FeltPianoStaccatoSampler.setAttribute(1, 1.0);
	else
		FeltPianoStaccatoSampler.setAttribute(1, 0.0);
};

Tone1.setControlCallback(onTone1Control);

const var Drive2 = Content.addKnob("Drive2", 572, 224);
Drive2.set("middlePosition", 5000.0);

inline function onDrive2Control(component, value)
{
	Console.print("Drive2: " + value);
};

Drive2.setControlCallback(onDrive2Control);

const var Panel3 = Content.addPanel("Panel3", 319, 239);
Panel3.set("width", 395);
Panel3.set("allowCallbacks", "Clicks & Hover");
Panel3.set("bgColour", 0x2CE3A1BB);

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
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
	Synth.addNoteOn(1, n + -12, v, 0);
	if (v < 38)
		Message.ignoreEvent(true);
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
	
}
 
function onControl(number, value)
{
	
}
 
