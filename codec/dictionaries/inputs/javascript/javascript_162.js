Content.makeFrontInterface(900, 600);

const var TextureSwellMidiProcessor = Synth.getMidiProcessor("Texture Swell");

const var Mix1 = Content.addKnob("Mix1", 339, 12);
Mix1.set("stepSize", 0.1);
Mix1.set("mode", "NormalizedPercentage");
Mix1.set("middlePosition", -25.0);

inline function onMix1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSwellMidiProcessor.setAttribute(0, v);
};

Mix1.setControlCallback(onMix1Control);

const var Panel2 = Content.addPanel("Panel2", 316, 247);
Panel2.set("width", 144);
Panel2.set("bgColour", 0xB0740815);
Panel2.set("height", 300);
Panel2.set("allowCallbacks", "Clicks & Hover");

const var Panel3 = Content.addPanel("Panel3", 566, 392);
Panel3.set("width", 103);
Panel3.set("bgColour", 0x619854E2);
Panel3.set("height", 146);

const var Label4 = Content.addLabel("Label4", 640, 132);
Label4.set("fontSize", 16);
Label4.set("text", "Drift");
Label4.set("alignment", "centred");
Label4.set("editable", false);

const var Drive5 = Content.addKnob("Drive5", 284, 457);
Drive5.set("style", "Knob");
Drive5.set("middlePosition", 5000.0);
Drive5.set("mode", "NormalizedPercentage");
Drive5.set("text", "Drive");
Drive5.set("stepSize", 0.01);
Drive5.set("min", 0.0);

inline function onDrive5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSwellMidiProcessor.setAttribute(0, v);
};

Drive5.setControlCallback(onDrive5Control);

const var Image6 = Content.addImage("Image6", 124, 487);
Image6.set("fileName", "{PROJECT_FOLDER}logo.png");

const var ComboBox7 = Content.addComboBox("ComboBox7", 579, 446);
ComboBox7.set("items", "Release\nLegato\nOpen");
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	TextureSwellMidiProcessor.setAttribute(TextureSwellMidiProcessor.Mix, value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Decay8 = Content.addKnob("Decay8", 632, 465);
Decay8.set("stepSize", 0.1);
Decay8.set("mode", "Linear");
Decay8.set("min", -24.0);
Decay8.set("text", "Decay");
Decay8.set("middlePosition", 0.0);
Decay8.set("max", 24.0);

inline function onDecay8Control(component, value)
{
	TextureSwellMidiProcessor.setAttribute(TextureSwellMidiProcessor.Attack, value);
};

Decay8.setControlCallback(onDecay8Control);

const var Panel9 = Content.addPanel("Panel9", 372, 490);
Panel9.set("height", 293);
Panel9.set("width", 175);
Panel9.set("allowCallbacks", "Clicks & Hover");

const var Volume10 = Content.addKnob("Volume10", 360, 169);
Volume10.set("stepSize", 0.1);
Volume10.set("min", 0.0);
Volume10.set("mode", "Linear");
Volume10.set("style", "Knob");
Volume10.set("max", 1.0);
Volume10.set("middlePosition", 0.25);
Volume10.set("text", "Volume");

inline function onVolume10Control(component, value)
{
	if (value)
		TextureSwellMidiProcessor.setAttribute(1, 1.0);
	else
		TextureSwellMidiProcessor.setAttribute(1, 0.0);
};

Volume10.setControlCallback(onVolume10Control);

const var Drive11 = Content.addKnob("Drive11", 371, 30);
Drive11.set("stepSize", 0.01);
Drive11.set("max", 24.0);
Drive11.set("mode", "NormalizedPercentage");

inline function onDrive11Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSwellMidiProcessor.setAttribute(0, v);
};

Drive11.setControlCallback(onDrive11Control);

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

Synth.startTimer(0.5);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 27)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
}
 
