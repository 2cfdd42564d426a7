Content.makeFrontInterface(800, 450);

const var ChoirSoftModulator = Synth.getModulator("Choir Soft");

const var Image1 = Content.addImage("Image1", 242, 280);
Image1.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Label2 = Content.addLabel("Label2", 157, 137);
Label2.set("text", "Tide");
Label2.set("alignment", "centred");
Label2.set("editable", false);

const var Reverb3 = Content.addKnob("Reverb3", 20, 372);
Reverb3.set("mode", "Decibel");
Reverb3.set("text", "Reverb");
Reverb3.set("max", 24.0);
Reverb3.set("min", -24.0);

inline function onReverb3Control(component, value)
{
	ChoirSoftModulator.setBypassed(!value);
};

Reverb3.setControlCallback(onReverb3Control);

const var Delay4 = Content.addKnob("Delay4", 143, 12);
Delay4.set("mode", "Time");
Delay4.set("middlePosition", 5000.0);
Delay4.set("min", 0.0);

inline function onDelay4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ChoirSoftModulator.setAttribute(0, v);
};

Delay4.setControlCallback(onDelay4Control);

const var Drive5 = Content.addKnob("Drive5", 146, 91);
Drive5.set("text", "Drive");
Drive5.set("min", 0.0);
Drive5.set("mode", "Decibel");
Drive5.set("stepSize", 1);
Drive5.set("style", "Horizontal");

inline function onDrive5Control(component, value)
{
	if (value)
		ChoirSoftModulator.setAttribute(1, 1.0);
	else
		ChoirSoftModulator.setAttribute(1, 0.0);
};

Drive5.setControlCallback(onDrive5Control);

const var Image6 = Content.addImage("Image6", 36, 390);
Image6.set("fileName", "{PROJECT_FOLDER}button.png");
Image6.set("allowCallbacks", "No Callbacks");

const var Width7 = Content.addKnob("Width7", 455, 196);
Width7.set("style", "Horizontal");

inline function onWidth7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ChoirSoftModulator.setAttribute(0, v);
};

Width7.setControlCallback(onWidth7Control);

const var Label8 = Content.addLabel("Label8", 88, 309);
Label8.set("text", "Ember");
Label8.set("alignment", "centred");
Label8.set("editable", false);
Label8.set("fontSize", 24);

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
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
