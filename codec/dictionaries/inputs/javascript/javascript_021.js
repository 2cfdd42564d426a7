Content.makeFrontInterface(800, 450);

const var GuitarSpiccatoEffect = Synth.getEffect("Guitar Spiccato");

const var Panel1 = Content.addPanel("Panel1", 37, 230);
Panel1.set("width", 107);

const var ComboBox2 = Content.addComboBox("ComboBox2", 307, 71);
ComboBox2.set("items", "Long\nLegato");

inline function onComboBox2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarSpiccatoEffect.setAttribute(0, v);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Image3 = Content.addImage("Image3", 385, 342);
Image3.set("fileName", "{PROJECT_FOLDER}logo.png");
Image3.set("allowCallbacks", "No Callbacks");

const var Image4 = Content.addImage("Image4", 560, 288);
Image4.set("allowCallbacks", "No Callbacks");

const var ComboBox5 = Content.addComboBox("ComboBox5", 376, 68);
ComboBox5.set("items", "Open\nStaccato\nRelease\nLong\nTremolo\nLegato");

inline function onComboBox5Control(component, value)
{
	if (value)
		GuitarSpiccatoEffect.setAttribute(1, 1.0);
	else
		GuitarSpiccatoEffect.setAttribute(1, 0.0);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Release6 = Content.addKnob("Release6", 393, 225);
Release6.set("middlePosition", 25.0);
Release6.set("style", "Knob");
Release6.set("stepSize", 0.1);
Release6.set("min", 0.0);

inline function onRelease6Control(component, value)
{
	GuitarSpiccatoEffect.setBypassed(!value);
};

Release6.setControlCallback(onRelease6Control);

const var Image7 = Content.addImage("Image7", 572, 149);
Image7.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var ComboBox8 = Content.addComboBox("ComboBox8", 118, 115);
ComboBox8.set("items", "Legato\nPizzicato\nSwell\nMuted");

inline function onComboBox8Control(component, value)
{
	GuitarSpiccatoEffect.setBypassed(!value);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Label9 = Content.addLabel("Label9", 304, 77);
Label9.set("editable", false);
Label9.set("alignment", "centred");

const var Sustain10 = Content.addKnob("Sustain10", 675, 387);
Sustain10.set("text", "Sustain");
Sustain10.set("stepSize", 0.1);
Sustain10.set("mode", "Linear");

inline function onSustain10Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarSpiccatoEffect.setAttribute(0, v);
};

Sustain10.setControlCallback(onSustain10Control);

const var Depth11 = Content.addKnob("Depth11", 144, 47);
Depth11.set("max", 100.0);
Depth11.set("stepSize", 0.01);
Depth11.set("min", 0.0);

inline function onDepth11Control(component, value)
{
	Console.print("Depth11: " + value);
};

Depth11.setControlCallback(onDepth11Control);

const var Reverb12 = Content.addKnob("Reverb12", 132, 171);
Reverb12.set("style", "Vertical");
Reverb12.set("mode", "Frequency");
Reverb12.set("max", 100.0);
Reverb12.set("min", 0.0);

inline function onReverb12Control(component, value)
{
	Console.print("Reverb12: " + value);
};

Reverb12.setControlCallback(onReverb12Control);

const var ComboBox13 = Content.addComboBox("ComboBox13", 243, 43);
ComboBox13.set("defaultValue", 1);

inline function onComboBox13Control(component, value)
{
	if (value)
		GuitarSpiccatoEffect.setAttribute(1, 1.0);
	else
		GuitarSpiccatoEffect.setAttribute(1, 0.0);
};

ComboBox13.setControlCallback(onComboBox13Control);

function onNoteOn()
{
}
 
function onNoteOff()
{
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
	Console.print(number.getId() + ": " + value);
}
 
