Content.makeFrontInterface(1000, 650);

const var CelestaLongSampler = Synth.getSampler("Celesta Long");

const var Tone1 = Content.addKnob("Tone1", 385, 312);
Tone1.set("min", -100.0);
Tone1.set("max", 0.0);
Tone1.set("style", "Horizontal");

inline function onTone1Control(component, value)
{
	CelestaLongSampler.setBypassed(!value);
};

Tone1.setControlCallback(onTone1Control);

const var Legato2 = Content.addButton("Legato2", 868, 263);
Legato2.set("text", "Legato");
Legato2.set("radioGroup", 3);
Legato2.set("isMomentary", 0);

inline function onLegato2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaLongSampler.setAttribute(0, v);
};

Legato2.setControlCallback(onLegato2Control);

const var Tone3 = Content.addButton("Tone3", 747, 434);
Tone3.set("radioGroup", 3);
Tone3.set("text", "Tone");

inline function onTone3Control(component, value)
{
	CelestaLongSampler.setBypassed(!value);
};

Tone3.setControlCallback(onTone3Control);

const var Depth4 = Content.addButton("Depth4", 822, 83);
Depth4.set("isMomentary", 1);

inline function onDepth4Control(component, value)
{
	CelestaLongSampler.setBypassed(!value);
};

Depth4.setControlCallback(onDepth4Control);

const var Rate5 = Content.addKnob("Rate5", 43, 493);
Rate5.set("stepSize", 0.01);
Rate5.set("text", "Rate");
Rate5.set("mode", "Time");
Rate5.set("style", "Knob");
Rate5.set("max", 1.0);
Rate5.set("min", 0.0);
Rate5.set("middlePosition", 0.25);

inline function onRate5Control(component, value)
{
	Console.print("Rate5: " + value);
};

Rate5.setControlCallback(onRate5Control);

const var Image6 = Content.addImage("Image6", 430, 298);
Image6.set("allowCallbacks", "No Callbacks");
Image6.set("fileName", "{PROJECT_FOLDER}button.png");

const var Cutoff7 = Content.addKnob("Cutoff7", 853, 25);
Cutoff7.set("middlePosition", 0.0);
Cutoff7.set("stepSize", 0.01);
Cutoff7.set("style", "Knob");
Cutoff7.set("min", -24.0);
Cutoff7.set("max", 24.0);
Cutoff7.set("mode", "Time");
Cutoff7.set("text", "Cutoff");

inline function onCutoff7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaLongSampler.setAttribute(0, v);
};

Cutoff7.setControlCallback(onCutoff7Control);

const var Mix8 = Content.addButton("Mix8", 784, 213);
Mix8.set("text", "Mix");
Mix8.set("isMomentary", 0);
Mix8.set("radioGroup", 1);

inline function onMix8Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaLongSampler.setAttribute(0, v);
};

Mix8.setControlCallback(onMix8Control);

const var Drive9 = Content.addKnob("Drive9", 23, 135);
Drive9.set("min", 0.0);
Drive9.set("mode", "Time");

inline function onDrive9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaLongSampler.setAttribute(0, v);
};

Drive9.setControlCallback(onDrive9Control);

const var Release10 = Content.addButton("Release10", 871, 341);
Release10.set("text", "Release");
Release10.set("radioGroup", 1);
Release10.set("isMomentary", 1);

inline function onRelease10Control(component, value)
{
	CelestaLongSampler.setAttribute(CelestaLongSampler.Mix, value);
};

Release10.setControlCallback(onRelease10Control);

const var Image11 = Content.addImage("Image11", 137, 121);
Image11.set("allowCallbacks", "No Callbacks");
Image11.set("fileName", "{PROJECT_FOLDER}button.png");

const var Sustain12 = Content.addKnob("Sustain12", 421, 302);
Sustain12.set("mode", "Decibel");
Sustain12.set("min", 0.0);
Sustain12.set("text", "Sustain");
Sustain12.set("style", "Vertical");
Sustain12.set("max", 20000.0);
Sustain12.set("middlePosition", 5000.0);
Sustain12.set("stepSize", 0.01);

inline function onSustain12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaLongSampler.setAttribute(0, v);
};

Sustain12.setControlCallback(onSustain12Control);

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
	if (v < 28)
		Message.ignoreEvent(true);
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
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
