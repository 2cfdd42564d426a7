Content.makeFrontInterface(600, 500);

include("Helpers.js");

const var ChoirPizzicatoModulator = Synth.getModulator("Choir Pizzicato");
const var SynthLeadSustainEffect = Synth.getEffect("Synth Lead Sustain");

const var Image1 = Content.addImage("Image1", 235, 231);
Image1.set("allowCallbacks", "No Callbacks");
Image1.set("fileName", "{PROJECT_FOLDER}background.png");

const var ComboBox2 = Content.addComboBox("ComboBox2", 275, 49);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	ChoirPizzicatoModulator.setBypassed(!value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Drive3 = Content.addKnob("Drive3", 124, 62);
Drive3.set("max", 100.0);
Drive3.set("mode", "Pan");
Drive3.set("style", "Vertical");

inline function onDrive3Control(component, value)
{
	if (value)
		ChoirPizzicatoModulator.setAttribute(1, 1.0);
	else
		ChoirPizzicatoModulator.setAttribute(1, 0.0);
};

Drive3.setControlCallback(onDrive3Control);

const var Release4 = Content.addButton("Release4", 353, 347);
Release4.set("radioGroup", 1);
Release4.set("text", "Release");

inline function onRelease4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ChoirPizzicatoModulator.setAttribute(0, v);
};

Release4.setControlCallback(onRelease4Control);

const var Release5 = Content.addButton("Release5", 188, 188);
Release5.set("isMomentary", 1);

inline function onRelease5Control(component, value)
{
	Console.print("Release5: " + value);
};

Release5.setControlCallback(onRelease5Control);

const var Panel6 = Content.addPanel("Panel6", 166, 213);
Panel6.set("bgColour", 0xEBA0B330);
Panel6.set("height", 275);

const var Depth7 = Content.addKnob("Depth7", 41, 323);
Depth7.set("middlePosition", 0.25);

inline function onDepth7Control(component, value)
{
	if (value)
		ChoirPizzicatoModulator.setAttribute(1, 1.0);
	else
		ChoirPizzicatoModulator.setAttribute(1, 0.0);
};

Depth7.setControlCallback(onDepth7Control);

const var ComboBox8 = Content.addComboBox("ComboBox8", 12, 272);
ComboBox8.set("defaultValue", 1);
ComboBox8.set("items", "Short\nHard\nTremolo\nMuted");

inline function onComboBox8Control(component, value)
{
	if (value)
		SynthLeadSustainEffect.setAttribute(1, 1.0);
	else
		SynthLeadSustainEffect.setAttribute(1, 0.0);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Reverb9 = Content.addKnob("Reverb9", 305, 246);
Reverb9.set("max", 20000.0);
Reverb9.set("text", "Reverb");
Reverb9.set("middlePosition", 5000.0);
Reverb9.set("min", 0.0);
Reverb9.set("mode", "Time");
Reverb9.set("stepSize", 1);
Reverb9.set("style", "Horizontal");

inline function onReverb9Control(component, value)
{
	ChoirPizzicatoModulator.setBypassed(!value);
};

Reverb9.setControlCallback(onReverb9Control);

const var Legato10 = Content.addButton("Legato10", 349, 219);
Legato10.set("text", "Legato");

inline function onLegato10Control(component, value)
{
	SynthLeadSustainEffect.setBypassed(!value);
};

Legato10.setControlCallback(onLegato10Control);

const var Sustain11 = Content.addKnob("Sustain11", 263, 88);
Sustain11.set("style", "Vertical");
Sustain11.set("max", 1.0);
Sustain11.set("text", "Sustain");
Sustain11.set("mode", "Frequency");
Sustain11.set("stepSize", 1);
Sustain11.set("min", 0.0);
Sustain11.set("middlePosition", 0.25);

inline function onSustain11Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadSustainEffect.setAttribute(0, v);
};

Sustain11.setControlCallback(onSustain11Control);

const var Label12 = Content.addLabel("Label12", 325, 220);
Label12.set("editable", false);
Label12.set("text", "Morning");
Label12.set("fontSize", 16);
Label12.set("alignment", "centred");

const var Legato13 = Content.addKnob("Legato13", 9, 1);
Legato13.set("style", "Knob");
Legato13.set("text", "Legato");
Legato13.set("middlePosition", -25.0);
Legato13.set("max", 0.0);
Legato13.set("stepSize", 0.01);

inline function onLegato13Control(component, value)
{
	SynthLeadSustainEffect.setAttribute(SynthLeadSustainEffect.Gain, value);
};

Legato13.setControlCallback(onLegato13Control);

const var Panel1 = Content.addPanel("Panel1", 0, 0);
Panel1.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.32));
	g.setFont("Oxygen", 12);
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

Synth.startTimer(0.5);

function onNoteOn()
{
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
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
 
