Content.makeFrontInterface(700, 400);

include("Sequencer.js");

const var CelloStaccatoMidiProcessor = Synth.getMidiProcessor("Cello Staccato");
const var ViolinsLongEffect = Synth.getEffect("Violins Long");
const var BassReleaseChildSynth = Synth.getChildSynth("Bass Release");

const var ComboBox1 = Content.addComboBox("ComboBox1", 201, 302);
ComboBox1.set("defaultValue", 1);
ComboBox1.set("items", "Release\nSwell\nTremolo\nShort\nSoft");

inline function onComboBox1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelloStaccatoMidiProcessor.setAttribute(0, v);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Cutoff2 = Content.addKnob("Cutoff2", 462, 223);
Cutoff2.set("min", -100.0);
Cutoff2.set("text", "Cutoff");

inline function onCutoff2Control(component, value)
{
	if (value)
		CelloStaccatoMidiProcessor.setAttribute(1, 1.0);
	else
		CelloStaccatoMidiProcessor.setAttribute(1, 0.0);
};

Cutoff2.setControlCallback(onCutoff2Control);

const var Label3 = Content.addLabel("Label3", 355, 177);
Label3.set("editable", false);
Label3.set("text", "Dust");
Label3.set("fontSize", 16);
Label3.set("alignment", "centred");

const var Image4 = Content.addImage("Image4", 178, 16);
Image4.set("allowCallbacks", "No Callbacks");

const var ComboBox5 = Content.addComboBox("ComboBox5", 129, 196);
ComboBox5.set("items", "Tremolo\nStaccato");
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelloStaccatoMidiProcessor.setAttribute(0, v);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Label6 = Content.addLabel("Label6", 365, 263);
Label6.set("text", "Frost");
Label6.set("fontSize", 12);

const var Reverb7 = Content.addButton("Reverb7", 429, 15);
Reverb7.set("isMomentary", 1);
Reverb7.set("radioGroup", 1);
Reverb7.set("text", "Reverb");

inline function onReverb7Control(component, value)
{
	BassReleaseChildSynth.setBypassed(!value);
};

Reverb7.setControlCallback(onReverb7Control);

const var Label8 = Content.addLabel("Label8", 252, 89);
Label8.set("editable", false);
Label8.set("alignment", "centred");
Label8.set("text", "Amber");
Label8.set("fontSize", 24);

const var Tone9 = Content.addKnob("Tone9", 143, 114);
Tone9.set("stepSize", 1);

inline function onTone9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelloStaccatoMidiProcessor.setAttribute(0, v);
};

Tone9.setControlCallback(onTone9Control);

const var Cutoff10 = Content.addKnob("Cutoff10", 244, 127);
Cutoff10.set("min", -100.0);
Cutoff10.set("max", 0.0);
Cutoff10.set("style", "Vertical");

inline function onCutoff10Control(component, value)
{
	Console.print("Cutoff10: " + value);
};

Cutoff10.setControlCallback(onCutoff10Control);

const var Attack11 = Content.addButton("Attack11", 596, 134);
Attack11.set("text", "Attack");
Attack11.set("radioGroup", 1);

inline function onAttack11Control(component, value)
{
	if (value)
		BassReleaseChildSynth.setAttribute(1, 1.0);
	else
		BassReleaseChildSynth.setAttribute(1, 0.0);
};

Attack11.setControlCallback(onAttack11Control);

const var Volume12 = Content.addKnob("Volume12", 472, 143);
Volume12.set("min", -24.0);
Volume12.set("style", "Vertical");
Volume12.set("text", "Volume");
Volume12.set("max", 24.0);
Volume12.set("mode", "Pan");

inline function onVolume12Control(component, value)
{
	ViolinsLongEffect.setAttribute(ViolinsLongEffect.Release, value);
};

Volume12.setControlCallback(onVolume12Control);

const var Pan13 = Content.addKnob("Pan13", 288, 132);
Pan13.set("style", "Knob");
Pan13.set("stepSize", 0.01);
Pan13.set("text", "Pan");
Pan13.set("max", 24.0);

inline function onPan13Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BassReleaseChildSynth.setAttribute(0, v);
};

Pan13.setControlCallback(onPan13Control);

const var Reverb14 = Content.addButton("Reverb14", 539, 94);
Reverb14.set("text", "Reverb");
Reverb14.set("isMomentary", 0);
Reverb14.set("radioGroup", 2);

inline function onReverb14Control(component, value)
{
	if (value)
		CelloStaccatoMidiProcessor.setAttribute(1, 1.0);
	else
		CelloStaccatoMidiProcessor.setAttribute(1, 0.0);
};

Reverb14.setControlCallback(onReverb14Control);

const var Panel20 = Content.addPanel("Panel20", 0, 0);
Panel20.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.38));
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

function onNoteOn()
{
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
	
}
 
