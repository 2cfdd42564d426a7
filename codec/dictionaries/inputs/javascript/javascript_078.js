Content.makeFrontInterface(700, 400);

const var OrganOpenModulator = Synth.getModulator("Organ Open");

const var Volume1 = Content.addKnob("Volume1", 343, 240);
Volume1.set("middlePosition", -25.0);

inline function onVolume1Control(component, value)
{
	OrganOpenModulator.setBypassed(!value);
};

Volume1.setControlCallback(onVolume1Control);

const var Rate2 = Content.addKnob("Rate2", 266, 185);
Rate2.set("style", "Vertical");
Rate2.set("middlePosition", -25.0);
Rate2.set("text", "Rate");
Rate2.set("max", 0.0);
Rate2.set("stepSize", 0.01);

inline function onRate2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	OrganOpenModulator.setAttribute(0, v);
};

Rate2.setControlCallback(onRate2Control);

const var Delay3 = Content.addKnob("Delay3", 121, 267);
Delay3.set("style", "Knob");
Delay3.set("max", 0.0);
Delay3.set("stepSize", 0.1);
Delay3.set("min", -100.0);

inline function onDelay3Control(component, value)
{
	if (value)
		OrganOpenModulator.setAttribute(1, 1.0);
	else
		OrganOpenModulator.setAttribute(1, 0.0);
};

Delay3.setControlCallback(onDelay3Control);

const var Panel4 = Content.addPanel("Panel4", 156, 305);
Panel4.set("allowCallbacks", "Clicks & Hover");
Panel4.set("width", 287);
Panel4.set("height", 298);
Panel4.set("bgColour", 0x3FC33FD1);

const var Image5 = Content.addImage("Image5", 283, 329);
Image5.set("allowCallbacks", "No Callbacks");

const var ComboBox6 = Content.addComboBox("ComboBox6", 554, 162);
ComboBox6.set("defaultValue", 1);

inline function onComboBox6Control(component, value)
{
	Console.print("ComboBox6: " + value);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Decay7 = Content.addButton("Decay7", 144, 293);
Decay7.set("radioGroup", 0);
Decay7.set("text", "Decay");
Decay7.set("isMomentary", 0);

inline function onDecay7Control(component, value)
{
	if (value)
		OrganOpenModulator.setAttribute(1, 1.0);
	else
		OrganOpenModulator.setAttribute(1, 0.0);
};

Decay7.setControlCallback(onDecay7Control);

const var Attack8 = Content.addKnob("Attack8", 591, 332);
Attack8.set("max", 20000.0);

inline function onAttack8Control(component, value)
{
	Console.print("Attack8: " + value);
};

Attack8.setControlCallback(onAttack8Control);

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
	
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	
}
 
