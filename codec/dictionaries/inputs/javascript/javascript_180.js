Content.makeFrontInterface(800, 450);

const var StringsShortSampler = Synth.getSampler("Strings Short");

const var ComboBox1 = Content.addComboBox("ComboBox1", 611, 318);
ComboBox1.set("items", "Legato\nMuted\nSustain\nShort\nSpiccato");

inline function onComboBox1Control(component, value)
{
	if (value)
		StringsShortSampler.setAttribute(1, 1.0);
	else
		StringsShortSampler.setAttribute(1, 0.0);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Label2 = Content.addLabel("Label2", 673, 290);
Label2.set("editable", false);
Label2.set("alignment", "centred");
Label2.set("text", "Bloom");
Label2.set("fontSize", 12);

const var Mix3 = Content.addButton("Mix3", 25, 327);
Mix3.set("radioGroup", 3);

inline function onMix3Control(component, value)
{
	StringsShortSampler.setAttribute(StringsShortSampler.Gain, value);
};

Mix3.setControlCallback(onMix3Control);

const var Label4 = Content.addLabel("Label4", 574, 59);
Label4.set("text", "Velvet");
Label4.set("editable", false);

const var Sustain5 = Content.addKnob("Sustain5", 154, 231);
Sustain5.set("middlePosition", 0.0);
Sustain5.set("min", -24.0);
Sustain5.set("stepSize", 0.1);
Sustain5.set("text", "Sustain");

inline function onSustain5Control(component, value)
{
	Console.print("Sustain5: " + value);
};

Sustain5.setControlCallback(onSustain5Control);

const var Tone6 = Content.addKnob("Tone6", 257, 106);
Tone6.set("stepSize", 0.01);
Tone6.set("mode", "Time");
Tone6.set("min", 0.0);
Tone6.set("text", "Tone");
Tone6.set("middlePosition", 0.25);

inline function onTone6Control(component, value)
{
	if (value)
		StringsShortSampler.setAttribute(1, 1.0);
	else
		StringsShortSampler.setAttribute(1, 0.0);
};

Tone6.setControlCallback(onTone6Control);

const var Rate7 = Content.addKnob("Rate7", 331, 59);
Rate7.set("stepSize", 1);
Rate7.set("min", 0.0);
Rate7.set("text", "Rate");
Rate7.set("mode", "Frequency");
Rate7.set("middlePosition", 25.0);

inline function onRate7Control(component, value)
{
	Console.print("Rate7: " + value);
};

Rate7.setControlCallback(onRate7Control);

const var Delay8 = Content.addButton("Delay8", 188, 78);
Delay8.set("text", "Delay");

inline function onDelay8Control(component, value)
{
	Console.print("Delay8: " + value);
};

Delay8.setControlCallback(onDelay8Control);

const var Image9 = Content.addImage("Image9", 77, 5);
Image9.set("allowCallbacks", "No Callbacks");

const var Label10 = Content.addLabel("Label10", 460, 146);
Label10.set("editable", false);
Label10.set("fontSize", 12);

const var Rate11 = Content.addKnob("Rate11", 202, 345);
Rate11.set("text", "Rate");

inline function onRate11Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	StringsShortSampler.setAttribute(0, v);
};

Rate11.setControlCallback(onRate11Control);

const var Pan12 = Content.addKnob("Pan12", 264, 156);
Pan12.set("middlePosition", 25.0);
Pan12.set("style", "Knob");

inline function onPan12Control(component, value)
{
	if (value)
		StringsShortSampler.setAttribute(1, 1.0);
	else
		StringsShortSampler.setAttribute(1, 0.0);
};

Pan12.setControlCallback(onPan12Control);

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
}
 
