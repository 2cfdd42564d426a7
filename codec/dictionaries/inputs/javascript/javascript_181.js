Content.makeFrontInterface(600, 500);

include("Helpers.js");

const var ChoirShortMidiProcessor = Synth.getMidiProcessor("Choir Short");

const var Panel1 = Content.addPanel("Panel1", 104, 191);
Panel1.set("width", 236);
Panel1.set("height", 196);
Panel1.set("allowCallbacks", "Clicks & Hover");
Panel1.set("bgColour", 0x0414F616);

const var Drive2 = Content.addKnob("Drive2", 380, 46);
Drive2.set("stepSize", 0.1);
Drive2.set("style", "Vertical");

inline function onDrive2Control(component, value)
{
	ChoirShortMidiProcessor.setBypassed(!value);
};

Drive2.setControlCallback(onDrive2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 230, 200);
ComboBox3.set("defaultValue", 1);
ComboBox3.set("items", "Spiccato\nSoft\nRelease\nStaccato\nLegato");

inline function onComboBox3Control(component, value)
{
	ChoirShortMidiProcessor.setAttribute(ChoirShortMidiProcessor.Attack, value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Pan4 = Content.addButton("Pan4", 342, 84);
Pan4.set("text", "Pan");

inline function onPan4Control(component, value)
{
	ChoirShortMidiProcessor.setBypassed(!value);
};

Pan4.setControlCallback(onPan4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 365, 370);
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	if (value)
		ChoirShortMidiProcessor.setAttribute(1, 1.0);
	else
		ChoirShortMidiProcessor.setAttribute(1, 0.0);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Tone6 = Content.addKnob("Tone6", 277, 107);
Tone6.set("mode", "Pan");
Tone6.set("style", "Knob");
Tone6.set("text", "Tone");

inline function onTone6Control(component, value)
{
	ChoirShortMidiProcessor.setAttribute(ChoirShortMidiProcessor.Bypass, value);
};

Tone6.setControlCallback(onTone6Control);

const var Sustain7 = Content.addKnob("Sustain7", 44, 135);
Sustain7.set("text", "Sustain");
Sustain7.set("middlePosition", 25.0);
Sustain7.set("style", "Knob");
Sustain7.set("min", 0.0);

inline function onSustain7Control(component, value)
{
	Console.print("Sustain7: " + value);
};

Sustain7.setControlCallback(onSustain7Control);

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
	if (v < 10)
		Message.ignoreEvent(true);
	Synth.addNoteOn(1, n + 7, v, 0);
	Console.print("Note: " + n);
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 5)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
