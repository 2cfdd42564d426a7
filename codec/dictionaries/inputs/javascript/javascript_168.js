Content.makeFrontInterface(1000, 650);

const var MusicBoxReleaseModulator = Synth.getModulator("Music Box Release");
const var GuitarStaccatoEffect = Synth.getEffect("Guitar Staccato");

const var Pan1 = Content.addKnob("Pan1", 856, 246);
Pan1.set("middlePosition", 5000.0);
Pan1.set("style", "Vertical");
Pan1.set("stepSize", 0.1);

inline function onPan1Control(component, value)
{
	MusicBoxReleaseModulator.setBypassed(!value);
};

Pan1.setControlCallback(onPan1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 142, 545);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarStaccatoEffect.setAttribute(0, v);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 556, 531);
ComboBox3.set("items", "Staccato\nShort");

inline function onComboBox3Control(component, value)
{
	MusicBoxReleaseModulator.setBypassed(!value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Rate4 = Content.addButton("Rate4", 795, 298);
Rate4.set("text", "Rate");
Rate4.set("radioGroup", 1);

inline function onRate4Control(component, value)
{
	GuitarStaccatoEffect.setAttribute(GuitarStaccatoEffect.Mix, value);
};

Rate4.setControlCallback(onRate4Control);

const var Cutoff5 = Content.addKnob("Cutoff5", 698, 123);
Cutoff5.set("min", -100.0);
Cutoff5.set("stepSize", 0.01);
Cutoff5.set("mode", "Decibel");
Cutoff5.set("max", 0.0);

inline function onCutoff5Control(component, value)
{
	if (value)
		MusicBoxReleaseModulator.setAttribute(1, 1.0);
	else
		MusicBoxReleaseModulator.setAttribute(1, 0.0);
};

Cutoff5.setControlCallback(onCutoff5Control);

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
 
