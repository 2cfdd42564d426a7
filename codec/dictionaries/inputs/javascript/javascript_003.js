Content.makeFrontInterface(600, 500);

include("Keyboard.js");

const var CelloTremoloModulator = Synth.getModulator("Cello Tremolo");
const var GuitarMutedMidiProcessor = Synth.getMidiProcessor("Guitar Muted");

const var Mix1 = Content.addKnob("Mix1", 389, 147);
Mix1.set("middlePosition", -25.0);
Mix1.set("text", "Mix");
Mix1.set("mode", "Linear");

inline function onMix1Control(component, value)
{
	Console.print("Mix1: " + value);
};

Mix1.setControlCallback(onMix1Control);

const var Image2 = Content.addImage("Image2", 360, 404);
Image2.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Decay3 = Content.addKnob("Decay3", 92, 320);
Decay3.set("mode", "Linear");
Decay3.set("stepSize", 0.1);
Decay3.set("middlePosition", 0.0);
Decay3.set("max", 24.0);
Decay3.set("min", -24.0);

inline function onDecay3Control(component, value)
{
	CelloTremoloModulator.setAttribute(CelloTremoloModulator.Attack, value);
};

Decay3.setControlCallback(onDecay3Control);

const var Panel4 = Content.addPanel("Panel4", 202, 343);
Panel4.set("height", 198);
Panel4.set("width", 118);
Panel4.set("allowCallbacks", "Clicks & Hover");
Panel4.set("bgColour", 0x3CD14C12);

const var Legato5 = Content.addKnob("Legato5", 141, 200);
Legato5.set("middlePosition", 0.0);

inline function onLegato5Control(component, value)
{
	if (value)
		CelloTremoloModulator.setAttribute(1, 1.0);
	else
		CelloTremoloModulator.setAttribute(1, 0.0);
};

Legato5.setControlCallback(onLegato5Control);

const var Image6 = Content.addImage("Image6", 201, 38);
Image6.set("fileName", "{PROJECT_FOLDER}background.png");
Image6.set("allowCallbacks", "No Callbacks");

const var Cutoff7 = Content.addKnob("Cutoff7", 59, 202);
Cutoff7.set("stepSize", 0.01);
Cutoff7.set("style", "Horizontal");
Cutoff7.set("text", "Cutoff");
Cutoff7.set("mode", "Time");
Cutoff7.set("min", -24.0);
Cutoff7.set("middlePosition", 0.0);
Cutoff7.set("max", 24.0);

inline function onCutoff7Control(component, value)
{
	Console.print("Cutoff7: " + value);
};

Cutoff7.setControlCallback(onCutoff7Control);

const var Delay8 = Content.addKnob("Delay8", 271, 56);
Delay8.set("stepSize", 0.1);
Delay8.set("style", "Vertical");
Delay8.set("min", -24.0);
Delay8.set("text", "Delay");
Delay8.set("max", 24.0);
Delay8.set("mode", "Pan");

inline function onDelay8Control(component, value)
{
	if (value)
		GuitarMutedMidiProcessor.setAttribute(1, 1.0);
	else
		GuitarMutedMidiProcessor.setAttribute(1, 0.0);
};

Delay8.setControlCallback(onDelay8Control);

const var Panel9 = Content.addPanel("Panel9", 408, 238);
Panel9.set("height", 121);
Panel9.set("width", 264);

const var Panel4 = Content.addPanel("Panel4", 0, 0);
Panel4.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.26));
	g.setFont("Oxygen", 16);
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
	
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
