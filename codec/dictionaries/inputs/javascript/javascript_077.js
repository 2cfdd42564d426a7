Content.makeFrontInterface(700, 400);

const var BassSoftSampler = Synth.getSampler("Bass Soft");
const var BellsReleaseChildSynth = Synth.getChildSynth("Bells Release");
const var ViolinsLegatoChildSynth = Synth.getChildSynth("Violins Legato");

const var Delay1 = Content.addKnob("Delay1", 493, 55);
Delay1.set("mode", "Time");
Delay1.set("middlePosition", 0.0);
Delay1.set("text", "Delay");
Delay1.set("min", -24.0);
Delay1.set("style", "Knob");

inline function onDelay1Control(component, value)
{
	ViolinsLegatoChildSynth.setBypassed(!value);
};

Delay1.setControlCallback(onDelay1Control);

const var Label2 = Content.addLabel("Label2", 130, 219);
Label2.set("editable", false);

const var Tone3 = Content.addKnob("Tone3", 457, 245);
Tone3.set("min", 0.0);
Tone3.set("text", "Tone");
Tone3.set("stepSize", 1);
Tone3.set("max", 1.0);
Tone3.set("style", "Horizontal");

inline function onTone3Control(component, value)
{
	Console.print("Tone3: " + value);
};

Tone3.setControlCallback(onTone3Control);

const var Panel4 = Content.addPanel("Panel4", 508, 258);
Panel4.set("width", 333);
Panel4.set("bgColour", 0xA56C1911);
Panel4.set("allowCallbacks", "Clicks & Hover");

const var Label5 = Content.addLabel("Label5", 307, 230);
Label5.set("text", "Ghost");
Label5.set("fontSize", 12);
Label5.set("alignment", "centred");

const var Sustain6 = Content.addKnob("Sustain6", 353, 247);
Sustain6.set("mode", "Time");

inline function onSustain6Control(component, value)
{
	if (value)
		ViolinsLegatoChildSynth.setAttribute(1, 1.0);
	else
		ViolinsLegatoChildSynth.setAttribute(1, 0.0);
};

Sustain6.setControlCallback(onSustain6Control);

const var Sustain7 = Content.addButton("Sustain7", 187, 197);
Sustain7.set("text", "Sustain");

inline function onSustain7Control(component, value)
{
	if (value)
		ViolinsLegatoChildSynth.setAttribute(1, 1.0);
	else
		ViolinsLegatoChildSynth.setAttribute(1, 0.0);
};

Sustain7.setControlCallback(onSustain7Control);

const var ComboBox8 = Content.addComboBox("ComboBox8", 31, 262);
ComboBox8.set("defaultValue", 1);
ComboBox8.set("items", "Sustain\nLong\nTremolo");

inline function onComboBox8Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BassSoftSampler.setAttribute(0, v);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Release9 = Content.addButton("Release9", 368, 123);
Release9.set("text", "Release");
Release9.set("radioGroup", 2);

inline function onRelease9Control(component, value)
{
	BellsReleaseChildSynth.setBypassed(!value);
};

Release9.setControlCallback(onRelease9Control);

const var Release10 = Content.addKnob("Release10", 501, 171);
Release10.set("style", "Vertical");
Release10.set("mode", "Linear");
Release10.set("max", 1.0);
Release10.set("stepSize", 0.1);
Release10.set("middlePosition", 0.25);
Release10.set("text", "Release");
Release10.set("min", 0.0);

inline function onRelease10Control(component, value)
{
	if (value)
		ViolinsLegatoChildSynth.setAttribute(1, 1.0);
	else
		ViolinsLegatoChildSynth.setAttribute(1, 0.0);
};

Release10.setControlCallback(onRelease10Control);

const var Legato11 = Content.addKnob("Legato11", 247, 274);
Legato11.set("stepSize", 0.01);
Legato11.set("middlePosition", 25.0);
Legato11.set("max", 100.0);

inline function onLegato11Control(component, value)
{
	Console.print("Legato11: " + value);
};

Legato11.setControlCallback(onLegato11Control);

const var Image12 = Content.addImage("Image12", 399, 248);
Image12.set("allowCallbacks", "No Callbacks");

const var Volume13 = Content.addButton("Volume13", 450, 18);
Volume13.set("isMomentary", 1);
Volume13.set("radioGroup", 2);
Volume13.set("text", "Volume");

inline function onVolume13Control(component, value)
{
	Console.print("Volume13: " + value);
};

Volume13.setControlCallback(onVolume13Control);

const var Attack14 = Content.addKnob("Attack14", 298, 159);
Attack14.set("stepSize", 1);
Attack14.set("max", 20000.0);
Attack14.set("middlePosition", 5000.0);
Attack14.set("text", "Attack");
Attack14.set("mode", "Frequency");
Attack14.set("min", 0.0);

inline function onAttack14Control(component, value)
{
	ViolinsLegatoChildSynth.setAttribute(ViolinsLegatoChildSynth.Bypass, value);
};

Attack14.setControlCallback(onAttack14Control);

const var Panel11 = Content.addPanel("Panel11", 0, 0);
Panel11.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.73));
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
	if (v < 33)
		Message.ignoreEvent(true);
	Synth.addNoteOn(1, n + 12, v, 0);
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
	Message.ignoreEvent(false);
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
 
