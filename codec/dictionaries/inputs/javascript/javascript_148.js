Content.makeFrontInterface(600, 500);

const var SynthLeadSwellChildSynth = Synth.getChildSynth("Synth Lead Swell");
const var TextureSwellChildSynth = Synth.getChildSynth("Texture Swell");
const var ViolinsStaccatoEffect = Synth.getEffect("Violins Staccato");

const var Pan1 = Content.addButton("Pan1", 97, 266);
Pan1.set("isMomentary", 1);

inline function onPan1Control(component, value)
{
	ViolinsStaccatoEffect.setBypassed(!value);
};

Pan1.setControlCallback(onPan1Control);

const var Drive2 = Content.addKnob("Drive2", 348, 396);
Drive2.set("style", "Horizontal");
Drive2.set("middlePosition", -25.0);
Drive2.set("stepSize", 0.1);
Drive2.set("mode", "Pan");
Drive2.set("min", -100.0);
Drive2.set("max", 0.0);

inline function onDrive2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSwellChildSynth.setAttribute(0, v);
};

Drive2.setControlCallback(onDrive2Control);

const var Reverb3 = Content.addKnob("Reverb3", 161, 116);
Reverb3.set("max", 20000.0);
Reverb3.set("mode", "Linear");
Reverb3.set("text", "Reverb");

inline function onReverb3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSwellChildSynth.setAttribute(0, v);
};

Reverb3.setControlCallback(onReverb3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 394, 89);
ComboBox4.set("defaultValue", 1);

inline function onComboBox4Control(component, value)
{
	ViolinsStaccatoEffect.setBypassed(!value);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Label5 = Content.addLabel("Label5", 278, 249);
Label5.set("fontSize", 18);

const var Panel6 = Content.addPanel("Panel6", 372, 322);
Panel6.set("height", 129);

const var ComboBox7 = Content.addComboBox("ComboBox7", 402, 399);
ComboBox7.set("items", "Pizzicato\nShort\nLong\nMuted");
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	if (value)
		ViolinsStaccatoEffect.setAttribute(1, 1.0);
	else
		ViolinsStaccatoEffect.setAttribute(1, 0.0);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Pan8 = Content.addButton("Pan8", 41, 254);
Pan8.set("text", "Pan");
Pan8.set("radioGroup", 2);

inline function onPan8Control(component, value)
{
	ViolinsStaccatoEffect.setBypassed(!value);
};

Pan8.setControlCallback(onPan8Control);

const var Glide9 = Content.addKnob("Glide9", 334, 282);
Glide9.set("stepSize", 0.1);

inline function onGlide9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ViolinsStaccatoEffect.setAttribute(0, v);
};

Glide9.setControlCallback(onGlide9Control);

const var Sustain10 = Content.addKnob("Sustain10", 431, 266);
Sustain10.set("style", "Vertical");
Sustain10.set("text", "Sustain");
Sustain10.set("mode", "Frequency");
Sustain10.set("min", 0.0);

inline function onSustain10Control(component, value)
{
	TextureSwellChildSynth.setBypassed(!value);
};

Sustain10.setControlCallback(onSustain10Control);

const var Width11 = Content.addKnob("Width11", 7, 306);
Width11.set("min", -100.0);
Width11.set("mode", "NormalizedPercentage");
Width11.set("stepSize", 0.1);
Width11.set("max", 0.0);
Width11.set("text", "Width");
Width11.set("style", "Horizontal");
Width11.set("middlePosition", -25.0);

inline function onWidth11Control(component, value)
{
	ViolinsStaccatoEffect.setBypassed(!value);
};

Width11.setControlCallback(onWidth11Control);

const var Pan12 = Content.addKnob("Pan12", 154, 247);
Pan12.set("style", "Horizontal");
Pan12.set("middlePosition", 0.0);
Pan12.set("stepSize", 0.1);
Pan12.set("min", -24.0);
Pan12.set("mode", "Time");
Pan12.set("max", 24.0);
Pan12.set("text", "Pan");

inline function onPan12Control(component, value)
{
	if (value)
		SynthLeadSwellChildSynth.setAttribute(1, 1.0);
	else
		SynthLeadSwellChildSynth.setAttribute(1, 0.0);
};

Pan12.setControlCallback(onPan12Control);

const var Panel8 = Content.addPanel("Panel8", 0, 0);
Panel8.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.45));
	g.setFont("Oxygen", 14);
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

Synth.startTimer(0.05);

function onNoteOn()
{
	local n = Message.getNoteNumber();
	if (v < 29)
		Message.ignoreEvent(true);
	Synth.addNoteOn(1, n + 7, v, 0);
	local v = Message.getVelocity();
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
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	
}
 
