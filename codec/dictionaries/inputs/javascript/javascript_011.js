Content.makeFrontInterface(1000, 650);

include("LookAndFeel.js");

const var FeltPianoSoftEffect = Synth.getEffect("Felt Piano Soft");

const var ComboBox1 = Content.addComboBox("ComboBox1", 88, 396);
ComboBox1.set("items", "Soft\nMuted\nSpiccato\nSustain\nHard");
ComboBox1.set("defaultValue", 1);

inline function onComboBox1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FeltPianoSoftEffect.setAttribute(0, v);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Mix2 = Content.addButton("Mix2", 659, 157);
Mix2.set("text", "Mix");

inline function onMix2Control(component, value)
{
	FeltPianoSoftEffect.setAttribute(FeltPianoSoftEffect.Bypass, value);
};

Mix2.setControlCallback(onMix2Control);

const var Image3 = Content.addImage("Image3", 470, 12);
Image3.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image3.set("allowCallbacks", "No Callbacks");

const var Rate4 = Content.addButton("Rate4", 768, 180);
Rate4.set("text", "Rate");
Rate4.set("isMomentary", 0);

inline function onRate4Control(component, value)
{
	FeltPianoSoftEffect.setBypassed(!value);
};

Rate4.setControlCallback(onRate4Control);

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

Synth.startTimer(1.0);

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
}
 
function onControl(number, value)
{
}
 
