Content.makeFrontInterface(600, 500);

const var PadHardChildSynth = Synth.getChildSynth("Pad Hard");

const var Delay1 = Content.addKnob("Delay1", 162, 59);
Delay1.set("style", "Vertical");
Delay1.set("text", "Delay");
Delay1.set("min", 0.0);
Delay1.set("stepSize", 0.1);

inline function onDelay1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PadHardChildSynth.setAttribute(0, v);
};

Delay1.setControlCallback(onDelay1Control);

const var Volume2 = Content.addKnob("Volume2", 194, 205);
Volume2.set("text", "Volume");
Volume2.set("stepSize", 0.1);
Volume2.set("max", 24.0);
Volume2.set("mode", "Decibel");
Volume2.set("style", "Knob");

inline function onVolume2Control(component, value)
{
	PadHardChildSynth.setBypassed(!value);
};

Volume2.setControlCallback(onVolume2Control);

const var Volume3 = Content.addKnob("Volume3", 387, 405);
Volume3.set("text", "Volume");
Volume3.set("min", 0.0);
Volume3.set("stepSize", 0.01);
Volume3.set("style", "Horizontal");

inline function onVolume3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PadHardChildSynth.setAttribute(0, v);
};

Volume3.setControlCallback(onVolume3Control);

const var Width4 = Content.addKnob("Width4", 204, 239);
Width4.set("max", 0.0);
Width4.set("style", "Vertical");
Width4.set("mode", "Linear");
Width4.set("min", -100.0);
Width4.set("middlePosition", -25.0);
Width4.set("text", "Width");
Width4.set("stepSize", 0.1);

inline function onWidth4Control(component, value)
{
	PadHardChildSynth.setBypassed(!value);
};

Width4.setControlCallback(onWidth4Control);

const var Panel5 = Content.addPanel("Panel5", 81, 143);
Panel5.set("height", 272);
Panel5.set("bgColour", 0xC8B88DAA);
Panel5.set("allowCallbacks", "Clicks & Hover");

const var Image6 = Content.addImage("Image6", 21, 236);
Image6.set("fileName", "{PROJECT_FOLDER}background.png");

const var Label7 = Content.addLabel("Label7", 172, 153);
Label7.set("fontSize", 18);
Label7.set("text", "Morning");
Label7.set("editable", false);
Label7.set("alignment", "centred");

const var Label8 = Content.addLabel("Label8", 405, 386);
Label8.set("alignment", "centred");
Label8.set("fontSize", 18);
Label8.set("editable", false);
Label8.set("text", "Drift");

const var Mix9 = Content.addButton("Mix9", 407, 335);
Mix9.set("isMomentary", 1);

inline function onMix9Control(component, value)
{
	PadHardChildSynth.setAttribute(PadHardChildSynth.Release, value);
};

Mix9.setControlCallback(onMix9Control);

const var Glide10 = Content.addButton("Glide10", 164, 356);
Glide10.set("radioGroup", 0);

inline function onGlide10Control(component, value)
{
	PadHardChildSynth.setAttribute(PadHardChildSynth.Mix, value);
};

Glide10.setControlCallback(onGlide10Control);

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
	if (v < 2)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 12, v, 0);
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 111)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	
}
 
