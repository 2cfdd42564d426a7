Content.makeFrontInterface(600, 500);

const var GuitarShortEffect = Synth.getEffect("Guitar Short");
const var CelestaSustainEffect = Synth.getEffect("Celesta Sustain");
const var HarpPizzicatoEffect = Synth.getEffect("Harp Pizzicato");
const var BassPizzicatoChildSynth = Synth.getChildSynth("Bass Pizzicato");

const var Reverb1 = Content.addKnob("Reverb1", 353, 206);
Reverb1.set("style", "Horizontal");
Reverb1.set("stepSize", 1);
Reverb1.set("middlePosition", 0.0);
Reverb1.set("max", 24.0);
Reverb1.set("min", -24.0);

inline function onReverb1Control(component, value)
{
	if (value)
		HarpPizzicatoEffect.setAttribute(1, 1.0);
	else
		HarpPizzicatoEffect.setAttribute(1, 0.0);
};

Reverb1.setControlCallback(onReverb1Control);

const var Delay2 = Content.addButton("Delay2", 38, 135);
Delay2.set("text", "Delay");

inline function onDelay2Control(component, value)
{
	if (value)
		CelestaSustainEffect.setAttribute(1, 1.0);
	else
		CelestaSustainEffect.setAttribute(1, 0.0);
};

Delay2.setControlCallback(onDelay2Control);

const var Image3 = Content.addImage("Image3", 44, 172);
Image3.set("allowCallbacks", "No Callbacks");
Image3.set("fileName", "{PROJECT_FOLDER}background.png");

const var Depth4 = Content.addButton("Depth4", 431, 364);
Depth4.set("isMomentary", 0);
Depth4.set("text", "Depth");
Depth4.set("radioGroup", 3);

inline function onDepth4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaSustainEffect.setAttribute(0, v);
};

Depth4.setControlCallback(onDepth4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 341, 390);
ComboBox5.set("items", "Pizzicato\nHard\nLong\nRelease\nSoft");
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	Console.print("ComboBox5: " + value);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Delay6 = Content.addKnob("Delay6", 107, 59);
Delay6.set("max", 100.0);

inline function onDelay6Control(component, value)
{
	Console.print("Delay6: " + value);
};

Delay6.setControlCallback(onDelay6Control);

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
	Synth.addNoteOn(1, n + -12, v, 0);
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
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
 
