Content.makeFrontInterface(800, 450);

include("Helpers.js");

const var FluteOpenChildSynth = Synth.getChildSynth("Flute Open");
const var DrumsPizzicatoChildSynth = Synth.getChildSynth("Drums Pizzicato");
const var SynthLeadTremoloSampler = Synth.getSampler("Synth Lead Tremolo");
const var ChoirTremoloMidiProcessor = Synth.getMidiProcessor("Choir Tremolo");

const var Delay1 = Content.addKnob("Delay1", 515, 250);
Delay1.set("text", "Delay");
Delay1.set("middlePosition", 0.0);
Delay1.set("mode", "NormalizedPercentage");
Delay1.set("style", "Vertical");
Delay1.set("max", 24.0);
Delay1.set("stepSize", 0.1);

inline function onDelay1Control(component, value)
{
	if (value)
		DrumsPizzicatoChildSynth.setAttribute(1, 1.0);
	else
		DrumsPizzicatoChildSynth.setAttribute(1, 0.0);
};

Delay1.setControlCallback(onDelay1Control);

const var Image2 = Content.addImage("Image2", 62, 281);
Image2.set("allowCallbacks", "No Callbacks");
Image2.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Glide3 = Content.addKnob("Glide3", 403, 101);
Glide3.set("max", 100.0);
Glide3.set("min", 0.0);

inline function onGlide3Control(component, value)
{
	Console.print("Glide3: " + value);
};

Glide3.setControlCallback(onGlide3Control);

const var Sustain4 = Content.addKnob("Sustain4", 650, 283);
Sustain4.set("stepSize", 0.01);
Sustain4.set("max", 24.0);
Sustain4.set("style", "Knob");
Sustain4.set("min", -24.0);
Sustain4.set("middlePosition", 0.0);

inline function onSustain4Control(component, value)
{
	if (value)
		ChoirTremoloMidiProcessor.setAttribute(1, 1.0);
	else
		ChoirTremoloMidiProcessor.setAttribute(1, 0.0);
};

Sustain4.setControlCallback(onSustain4Control);

const var Label5 = Content.addLabel("Label5", 152, 250);
Label5.set("alignment", "centred");
Label5.set("fontSize", 18);
Label5.set("text", "Dust");
Label5.set("editable", false);

const var Attack6 = Content.addKnob("Attack6", 540, 201);
Attack6.set("mode", "NormalizedPercentage");
Attack6.set("middlePosition", 25.0);
Attack6.set("style", "Knob");
Attack6.set("min", 0.0);

inline function onAttack6Control(component, value)
{
	Console.print("Attack6: " + value);
};

Attack6.setControlCallback(onAttack6Control);

const var Pan7 = Content.addKnob("Pan7", 470, 351);
Pan7.set("mode", "Time");
Pan7.set("max", 1.0);
Pan7.set("text", "Pan");
Pan7.set("min", 0.0);
Pan7.set("stepSize", 0.1);
Pan7.set("middlePosition", 0.25);
Pan7.set("style", "Vertical");

inline function onPan7Control(component, value)
{
	ChoirTremoloMidiProcessor.setAttribute(ChoirTremoloMidiProcessor.Bypass, value);
};

Pan7.setControlCallback(onPan7Control);

const var Panel8 = Content.addPanel("Panel8", 184, 57);
Panel8.set("bgColour", 0x70FFD643);

const var Panel16 = Content.addPanel("Panel16", 0, 0);
Panel16.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.56));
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
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
	if (v < 5)
		Message.ignoreEvent(true);
	Synth.addNoteOn(1, n + 12, v, 0);
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 32)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
