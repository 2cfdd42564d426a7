Content.makeFrontInterface(600, 500);

include("Keyboard.js");

const var BellsSustainModulator = Synth.getModulator("Bells Sustain");

const var Label1 = Content.addLabel("Label1", 0, 139);
Label1.set("editable", false);
Label1.set("fontSize", 16);

const var ComboBox2 = Content.addComboBox("ComboBox2", 264, 384);
ComboBox2.set("defaultValue", 1);
ComboBox2.set("items", "Swell\nRelease\nSpiccato\nMuted");

inline function onComboBox2Control(component, value)
{
	BellsSustainModulator.setBypassed(!value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Label3 = Content.addLabel("Label3", 37, 53);
Label3.set("fontSize", 14);

const var Glide4 = Content.addButton("Glide4", 345, 356);
Glide4.set("radioGroup", 1);

inline function onGlide4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsSustainModulator.setAttribute(0, v);
};

Glide4.setControlCallback(onGlide4Control);

const var Drive5 = Content.addButton("Drive5", 187, 47);
Drive5.set("isMomentary", 1);
Drive5.set("text", "Drive");

inline function onDrive5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsSustainModulator.setAttribute(0, v);
};

Drive5.setControlCallback(onDrive5Control);

const var Rate6 = Content.addKnob("Rate6", 141, 224);
Rate6.set("stepSize", 1);
Rate6.set("style", "Knob");
Rate6.set("middlePosition", 0.0);
Rate6.set("max", 24.0);
Rate6.set("mode", "Linear");
Rate6.set("text", "Rate");
Rate6.set("min", -24.0);

inline function onRate6Control(component, value)
{
	if (value)
		BellsSustainModulator.setAttribute(1, 1.0);
	else
		BellsSustainModulator.setAttribute(1, 0.0);
};

Rate6.setControlCallback(onRate6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 309, 293);
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	if (value)
		BellsSustainModulator.setAttribute(1, 1.0);
	else
		BellsSustainModulator.setAttribute(1, 0.0);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Panel8 = Content.addPanel("Panel8", 31, 175);
Panel8.set("height", 50);
Panel8.set("allowCallbacks", "Clicks & Hover");
Panel8.set("width", 126);
Panel8.set("bgColour", 0x298BC174);

const var ComboBox9 = Content.addComboBox("ComboBox9", 227, 174);
ComboBox9.set("items", "Short\nLong\nMuted");
ComboBox9.set("defaultValue", 1);

inline function onComboBox9Control(component, value)
{
	if (value)
		BellsSustainModulator.setAttribute(1, 1.0);
	else
		BellsSustainModulator.setAttribute(1, 0.0);
};

ComboBox9.setControlCallback(onComboBox9Control);

Synth.startTimer(0.5);

function onNoteOn()
{
	Synth.addNoteOn(1, n + -12, v, 0);
	local v = Message.getVelocity();
	if (v < 34)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
