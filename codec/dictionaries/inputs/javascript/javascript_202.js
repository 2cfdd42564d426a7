Content.makeFrontInterface(600, 500);

const var CelestaReleaseSampler = Synth.getSampler("Celesta Release");
const var FeltPianoSoftModulator = Synth.getModulator("Felt Piano Soft");

const var Width1 = Content.addKnob("Width1", 387, 341);
Width1.set("text", "Width");
Width1.set("min", 0.0);
Width1.set("stepSize", 0.1);
Width1.set("max", 100.0);
Width1.set("middlePosition", 25.0);

inline function onWidth1Control(component, value)
{
	if (value)
		FeltPianoSoftModulator.setAttribute(1, 1.0);
	else
		FeltPianoSoftModulator.setAttribute(1, 0.0);
};

Width1.setControlCallback(onWidth1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 167, 14);
ComboBox2.set("defaultValue", 1);
ComboBox2.set("items", "Muted\nShort\nLong");

inline function onComboBox2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FeltPianoSoftModulator.setAttribute(0, v);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 94, 414);
ComboBox3.set("items", "Pizzicato\nRelease");

inline function onComboBox3Control(component, value)
{
	if (value)
		FeltPianoSoftModulator.setAttribute(1, 1.0);
	else
		FeltPianoSoftModulator.setAttribute(1, 0.0);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Pan4 = Content.addKnob("Pan4", 80, 432);
Pan4.set("max", 0.0);

inline function onPan4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaReleaseSampler.setAttribute(0, v);
};

Pan4.setControlCallback(onPan4Control);

const var Reverb5 = Content.addKnob("Reverb5", 446, 16);
Reverb5.set("text", "Reverb");
Reverb5.set("middlePosition", 0.25);
Reverb5.set("mode", "Decibel");
Reverb5.set("stepSize", 1);

inline function onReverb5Control(component, value)
{
	if (value)
		FeltPianoSoftModulator.setAttribute(1, 1.0);
	else
		FeltPianoSoftModulator.setAttribute(1, 0.0);
};

Reverb5.setControlCallback(onReverb5Control);

const var Label6 = Content.addLabel("Label6", 57, 297);
Label6.set("text", "Ember");
Label6.set("fontSize", 12);
Label6.set("alignment", "centred");
Label6.set("editable", false);

const var Glide7 = Content.addKnob("Glide7", 12, 426);
Glide7.set("stepSize", 0.01);
Glide7.set("middlePosition", 0.25);
Glide7.set("text", "Glide");

inline function onGlide7Control(component, value)
{
	CelestaReleaseSampler.setAttribute(CelestaReleaseSampler.Mix, value);
};

Glide7.setControlCallback(onGlide7Control);

const var Mix8 = Content.addButton("Mix8", 263, 169);
Mix8.set("text", "Mix");
Mix8.set("isMomentary", 1);
Mix8.set("radioGroup", 1);

inline function onMix8Control(component, value)
{
	Console.print("Mix8: " + value);
};

Mix8.setControlCallback(onMix8Control);

const var Mix9 = Content.addButton("Mix9", 218, 344);
Mix9.set("isMomentary", 0);

inline function onMix9Control(component, value)
{
	CelestaReleaseSampler.setAttribute(CelestaReleaseSampler.Release, value);
};

Mix9.setControlCallback(onMix9Control);

const var Sustain10 = Content.addKnob("Sustain10", 370, 307);
Sustain10.set("style", "Knob");
Sustain10.set("stepSize", 0.01);
Sustain10.set("max", 20000.0);
Sustain10.set("text", "Sustain");
Sustain10.set("mode", "Frequency");
Sustain10.set("min", 0.0);
Sustain10.set("middlePosition", 5000.0);

inline function onSustain10Control(component, value)
{
	CelestaReleaseSampler.setBypassed(!value);
};

Sustain10.setControlCallback(onSustain10Control);

const var ComboBox11 = Content.addComboBox("ComboBox11", 328, 21);
ComboBox11.set("defaultValue", 1);
ComboBox11.set("items", "Staccato\nHard\nShort\nOpen\nLegato");

inline function onComboBox11Control(component, value)
{
	if (value)
		CelestaReleaseSampler.setAttribute(1, 1.0);
	else
		CelestaReleaseSampler.setAttribute(1, 0.0);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Rate12 = Content.addButton("Rate12", 191, 347);
Rate12.set("radioGroup", 0);
Rate12.set("text", "Rate");

inline function onRate12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaReleaseSampler.setAttribute(0, v);
};

Rate12.setControlCallback(onRate12Control);

const var ComboBox13 = Content.addComboBox("ComboBox13", 196, 52);
ComboBox13.set("defaultValue", 1);

inline function onComboBox13Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaReleaseSampler.setAttribute(0, v);
};

ComboBox13.setControlCallback(onComboBox13Control);

const var Legato14 = Content.addKnob("Legato14", 301, 419);
Legato14.set("mode", "Pan");
Legato14.set("style", "Vertical");

inline function onLegato14Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FeltPianoSoftModulator.setAttribute(0, v);
};

Legato14.setControlCallback(onLegato14Control);

const var Panel8 = Content.addPanel("Panel8", 0, 0);
Panel8.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.68));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	Console.print("Note: " + n);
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
	Console.print(number.getId() + ": " + value);
}
 
