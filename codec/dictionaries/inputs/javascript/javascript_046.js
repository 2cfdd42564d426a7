Content.makeFrontInterface(1000, 650);

include("Presets.js");

const var MusicBoxHardEffect = Synth.getEffect("Music Box Hard");

const var Rate1 = Content.addKnob("Rate1", 458, 430);
Rate1.set("text", "Rate");

inline function onRate1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxHardEffect.setAttribute(0, v);
};

Rate1.setControlCallback(onRate1Control);

const var Glide2 = Content.addKnob("Glide2", 603, 494);
Glide2.set("middlePosition", 25.0);
Glide2.set("max", 100.0);
Glide2.set("mode", "NormalizedPercentage");

inline function onGlide2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxHardEffect.setAttribute(0, v);
};

Glide2.setControlCallback(onGlide2Control);

const var Release3 = Content.addKnob("Release3", 755, 545);
Release3.set("max", 100.0);
Release3.set("text", "Release");
Release3.set("min", 0.0);
Release3.set("style", "Knob");

inline function onRelease3Control(component, value)
{
	MusicBoxHardEffect.setAttribute(MusicBoxHardEffect.Bypass, value);
};

Release3.setControlCallback(onRelease3Control);

const var Release4 = Content.addKnob("Release4", 734, 272);
Release4.set("mode", "Decibel");

inline function onRelease4Control(component, value)
{
	MusicBoxHardEffect.setAttribute(MusicBoxHardEffect.Release, value);
};

Release4.setControlCallback(onRelease4Control);

const var Image5 = Content.addImage("Image5", 26, 237);
Image5.set("allowCallbacks", "No Callbacks");
Image5.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Panel6 = Content.addPanel("Panel6", 503, 5);
Panel6.set("bgColour", 0x059B9744);

const var Label7 = Content.addLabel("Label7", 489, 375);
Label7.set("editable", false);
Label7.set("fontSize", 12);
Label7.set("text", "Wire");

const var Width8 = Content.addKnob("Width8", 93, 553);
Width8.set("style", "Vertical");
Width8.set("max", 24.0);

inline function onWidth8Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxHardEffect.setAttribute(0, v);
};

Width8.setControlCallback(onWidth8Control);

const var Mix9 = Content.addButton("Mix9", 344, 465);
Mix9.set("radioGroup", 0);
Mix9.set("text", "Mix");

inline function onMix9Control(component, value)
{
	MusicBoxHardEffect.setBypassed(!value);
};

Mix9.setControlCallback(onMix9Control);

const var Image10 = Content.addImage("Image10", 568, 540);
Image10.set("fileName", "{PROJECT_FOLDER}button.png");
Image10.set("allowCallbacks", "No Callbacks");

const var Image11 = Content.addImage("Image11", 346, 390);
Image11.set("fileName", "{PROJECT_FOLDER}button.png");
Image11.set("allowCallbacks", "No Callbacks");

const var Panel12 = Content.addPanel("Panel12", 84, 30);
Panel12.set("width", 274);
Panel12.set("allowCallbacks", "Clicks & Hover");
Panel12.set("height", 94);
Panel12.set("bgColour", 0xA52A6A91);

const var Volume13 = Content.addKnob("Volume13", 807, 282);
Volume13.set("mode", "NormalizedPercentage");
Volume13.set("style", "Horizontal");
Volume13.set("min", 0.0);
Volume13.set("max", 100.0);

inline function onVolume13Control(component, value)
{
	MusicBoxHardEffect.setAttribute(MusicBoxHardEffect.Mix, value);
};

Volume13.setControlCallback(onVolume13Control);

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
 
