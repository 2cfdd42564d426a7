Content.makeFrontInterface(700, 400);

const var TextureMutedEffect = Synth.getEffect("Texture Muted");
const var DulcimerOpenModulator = Synth.getModulator("Dulcimer Open");
const var GlassLongChildSynth = Synth.getChildSynth("Glass Long");

const var Panel1 = Content.addPanel("Panel1", 316, 20);
Panel1.set("bgColour", 0x4D286713);

const var ComboBox2 = Content.addComboBox("ComboBox2", 118, 126);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	DulcimerOpenModulator.setAttribute(DulcimerOpenModulator.Attack, value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Image3 = Content.addImage("Image3", 148, 334);
Image3.set("allowCallbacks", "No Callbacks");
Image3.set("fileName", "{PROJECT_FOLDER}background.png");

const var Sustain4 = Content.addKnob("Sustain4", 22, 17);
Sustain4.set("stepSize", 0.01);
Sustain4.set("text", "Sustain");
Sustain4.set("style", "Knob");

inline function onSustain4Control(component, value)
{
	Console.print("Sustain4: " + value);
};

Sustain4.setControlCallback(onSustain4Control);

const var Cutoff5 = Content.addKnob("Cutoff5", 20, 269);
Cutoff5.set("text", "Cutoff");
Cutoff5.set("middlePosition", 25.0);

inline function onCutoff5Control(component, value)
{
	DulcimerOpenModulator.setAttribute(DulcimerOpenModulator.Frequency, value);
};

Cutoff5.setControlCallback(onCutoff5Control);

const var Release6 = Content.addButton("Release6", 102, 72);
Release6.set("text", "Release");
Release6.set("radioGroup", 3);
Release6.set("isMomentary", 1);

inline function onRelease6Control(component, value)
{
	if (value)
		GlassLongChildSynth.setAttribute(1, 1.0);
	else
		GlassLongChildSynth.setAttribute(1, 0.0);
};

Release6.setControlCallback(onRelease6Control);

const var Rate7 = Content.addKnob("Rate7", 48, 29);
Rate7.set("style", "Vertical");
Rate7.set("min", -24.0);
Rate7.set("mode", "Decibel");
Rate7.set("text", "Rate");

inline function onRate7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GlassLongChildSynth.setAttribute(0, v);
};

Rate7.setControlCallback(onRate7Control);

const var Pan8 = Content.addKnob("Pan8", 386, 52);
Pan8.set("stepSize", 0.01);
Pan8.set("middlePosition", 0.0);
Pan8.set("min", -24.0);
Pan8.set("max", 24.0);
Pan8.set("mode", "NormalizedPercentage");
Pan8.set("text", "Pan");

inline function onPan8Control(component, value)
{
	if (value)
		TextureMutedEffect.setAttribute(1, 1.0);
	else
		TextureMutedEffect.setAttribute(1, 0.0);
};

Pan8.setControlCallback(onPan8Control);

const var Image9 = Content.addImage("Image9", 72, 168);
Image9.set("allowCallbacks", "No Callbacks");

const var Cutoff10 = Content.addButton("Cutoff10", 126, 264);
Cutoff10.set("radioGroup", 2);
Cutoff10.set("text", "Cutoff");
Cutoff10.set("isMomentary", 0);

inline function onCutoff10Control(component, value)
{
	TextureMutedEffect.setBypassed(!value);
};

Cutoff10.setControlCallback(onCutoff10Control);

const var Rate11 = Content.addKnob("Rate11", 83, 8);
Rate11.set("mode", "Frequency");
Rate11.set("stepSize", 0.1);
Rate11.set("style", "Vertical");
Rate11.set("text", "Rate");
Rate11.set("middlePosition", 0.25);

inline function onRate11Control(component, value)
{
	if (value)
		DulcimerOpenModulator.setAttribute(1, 1.0);
	else
		DulcimerOpenModulator.setAttribute(1, 0.0);
};

Rate11.setControlCallback(onRate11Control);

const var Panel12 = Content.addPanel("Panel12", 16, 226);
Panel12.set("height", 239);
Panel12.set("allowCallbacks", "Clicks & Hover");
Panel12.set("bgColour", 0xCD213CEA);
Panel12.set("width", 358);

const var Image13 = Content.addImage("Image13", 134, 113);
Image13.set("allowCallbacks", "No Callbacks");

const var Panel16 = Content.addPanel("Panel16", 0, 0);
Panel16.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.71));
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
	local n = Message.getNoteNumber();
	if (v < 23)
		Message.ignoreEvent(true);
	local v = Message.getVelocity();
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
}
 
