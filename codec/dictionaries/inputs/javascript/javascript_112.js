Content.makeFrontInterface(600, 500);

include("Keyboard.js");

const var VoiceReleaseChildSynth = Synth.getChildSynth("Voice Release");

const var Mix1 = Content.addKnob("Mix1", 185, 274);
Mix1.set("min", -24.0);
Mix1.set("mode", "Time");
Mix1.set("text", "Mix");
Mix1.set("style", "Horizontal");
Mix1.set("middlePosition", 0.0);

inline function onMix1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	VoiceReleaseChildSynth.setAttribute(0, v);
};

Mix1.setControlCallback(onMix1Control);

const var Delay2 = Content.addKnob("Delay2", 20, 99);
Delay2.set("text", "Delay");
Delay2.set("min", 0.0);
Delay2.set("style", "Vertical");
Delay2.set("stepSize", 0.01);

inline function onDelay2Control(component, value)
{
	VoiceReleaseChildSynth.setAttribute(VoiceReleaseChildSynth.Mix, value);
};

Delay2.setControlCallback(onDelay2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 36, 169);
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	if (value)
		VoiceReleaseChildSynth.setAttribute(1, 1.0);
	else
		VoiceReleaseChildSynth.setAttribute(1, 0.0);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Image4 = Content.addImage("Image4", 191, 28);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}background.png");

const var Attack5 = Content.addKnob("Attack5", 64, 248);
Attack5.set("max", 0.0);
Attack5.set("mode", "NormalizedPercentage");
Attack5.set("min", -100.0);
Attack5.set("stepSize", 1);
Attack5.set("style", "Horizontal");
Attack5.set("text", "Attack");

inline function onAttack5Control(component, value)
{
	VoiceReleaseChildSynth.setBypassed(!value);
};

Attack5.setControlCallback(onAttack5Control);

const var Volume6 = Content.addKnob("Volume6", 445, 99);
Volume6.set("stepSize", 0.1);
Volume6.set("max", 1.0);
Volume6.set("mode", "Time");
Volume6.set("text", "Volume");
Volume6.set("middlePosition", 0.25);
Volume6.set("style", "Knob");

inline function onVolume6Control(component, value)
{
	VoiceReleaseChildSynth.setBypassed(!value);
};

Volume6.setControlCallback(onVolume6Control);

const var Pan7 = Content.addKnob("Pan7", 182, 57);
Pan7.set("min", -24.0);

inline function onPan7Control(component, value)
{
	VoiceReleaseChildSynth.setBypassed(!value);
};

Pan7.setControlCallback(onPan7Control);

const var ComboBox8 = Content.addComboBox("ComboBox8", 242, 409);
ComboBox8.set("items", "Muted\nLong");

inline function onComboBox8Control(component, value)
{
	VoiceReleaseChildSynth.setAttribute(VoiceReleaseChildSynth.Attack, value);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Image9 = Content.addImage("Image9", 321, 329);
Image9.set("allowCallbacks", "No Callbacks");
Image9.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Panel10 = Content.addPanel("Panel10", 125, 140);
Panel10.set("height", 220);
Panel10.set("allowCallbacks", "Clicks & Hover");
Panel10.set("width", 229);
Panel10.set("bgColour", 0x339A45F2);

const var Panel11 = Content.addPanel("Panel11", 132, 271);
Panel11.set("allowCallbacks", "Clicks & Hover");
Panel11.set("height", 167);

const var Label12 = Content.addLabel("Label12", 304, 249);
Label12.set("editable", false);
Label12.set("alignment", "centred");
Label12.set("fontSize", 12);
Label12.set("text", "Tide");

const var Panel12 = Content.addPanel("Panel12", 0, 0);
Panel12.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.69));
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
	
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 35)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	
}
 
