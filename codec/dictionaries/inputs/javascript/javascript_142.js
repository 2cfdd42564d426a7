Content.makeFrontInterface(700, 400);

const var DrumsReleaseEffect = Synth.getEffect("Drums Release");
const var KalimbaSpiccatoMidiProcessor = Synth.getMidiProcessor("Kalimba Spiccato");
const var PianoSustainChildSynth = Synth.getChildSynth("Piano Sustain");

const var Label1 = Content.addLabel("Label1", 564, 318);
Label1.set("alignment", "centred");

const var Label2 = Content.addLabel("Label2", 215, 204);
Label2.set("fontSize", 16);

const var Volume3 = Content.addButton("Volume3", 528, 256);
Volume3.set("text", "Volume");

inline function onVolume3Control(component, value)
{
	if (value)
		KalimbaSpiccatoMidiProcessor.setAttribute(1, 1.0);
	else
		KalimbaSpiccatoMidiProcessor.setAttribute(1, 0.0);
};

Volume3.setControlCallback(onVolume3Control);

const var Glide4 = Content.addKnob("Glide4", 119, 148);
Glide4.set("stepSize", 0.01);

inline function onGlide4Control(component, value)
{
	Console.print("Glide4: " + value);
};

Glide4.setControlCallback(onGlide4Control);

const var Label5 = Content.addLabel("Label5", 246, 251);
Label5.set("text", "Glow");
Label5.set("fontSize", 24);
Label5.set("editable", false);
Label5.set("alignment", "centred");

const var Legato6 = Content.addKnob("Legato6", 142, 315);
Legato6.set("stepSize", 1);
Legato6.set("min", -100.0);

inline function onLegato6Control(component, value)
{
	Console.print("Legato6: " + value);
};

Legato6.setControlCallback(onLegato6Control);

const var Panel14 = Content.addPanel("Panel14", 0, 0);
Panel14.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.7));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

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

Synth.startTimer(0.05);

function onNoteOn()
{
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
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
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	
}
 
