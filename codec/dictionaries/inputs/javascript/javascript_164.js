Content.makeFrontInterface(600, 500);

const var VoicePizzicatoMidiProcessor = Synth.getMidiProcessor("Voice Pizzicato");
const var BellsTremoloEffect = Synth.getEffect("Bells Tremolo");
const var BassMutedChildSynth = Synth.getChildSynth("Bass Muted");

const var Label1 = Content.addLabel("Label1", 303, 238);
Label1.set("editable", false);
Label1.set("alignment", "centred");
Label1.set("fontSize", 18);

const var Drive2 = Content.addKnob("Drive2", 89, 18);
Drive2.set("max", 24.0);
Drive2.set("stepSize", 0.01);
Drive2.set("mode", "Decibel");
Drive2.set("style", "Vertical");
Drive2.set("middlePosition", 0.0);
Drive2.set("min", -24.0);
Drive2.set("text", "Drive");

inline function onDrive2Control(component, value)
{
	Console.print("Drive2: " + value);
};

Drive2.setControlCallback(onDrive2Control);

const var Image3 = Content.addImage("Image3", 39, 16);
Image3.set("allowCallbacks", "No Callbacks");

const var Legato4 = Content.addButton("Legato4", 434, 149);
Legato4.set("text", "Legato");

inline function onLegato4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsTremoloEffect.setAttribute(0, v);
};

Legato4.setControlCallback(onLegato4Control);

const var Legato5 = Content.addButton("Legato5", 285, 179);
Legato5.set("isMomentary", 0);
Legato5.set("text", "Legato");
Legato5.set("radioGroup", 2);

inline function onLegato5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsTremoloEffect.setAttribute(0, v);
};

Legato5.setControlCallback(onLegato5Control);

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
	Console.print("Note: " + n);
	local v = Message.getVelocity();
	Synth.addNoteOn(1, n + 7, v, 0);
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
	Console.print(number.getId() + ": " + value);
}
 
