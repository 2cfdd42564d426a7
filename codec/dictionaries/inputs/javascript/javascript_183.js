Content.makeFrontInterface(600, 500);

const var MusicBoxTremoloModulator = Synth.getModulator("Music Box Tremolo");
const var ChoirOpenMidiProcessor = Synth.getMidiProcessor("Choir Open");
const var ViolinsStaccatoSampler = Synth.getSampler("Violins Staccato");

const var Panel1 = Content.addPanel("Panel1", 209, 174);
Panel1.set("width", 253);

const var Drive2 = Content.addKnob("Drive2", 83, 3);
Drive2.set("stepSize", 1);
Drive2.set("style", "Knob");
Drive2.set("text", "Drive");
Drive2.set("mode", "NormalizedPercentage");
Drive2.set("min", 0.0);

inline function onDrive2Control(component, value)
{
	MusicBoxTremoloModulator.setBypassed(!value);
};

Drive2.setControlCallback(onDrive2Control);

const var Panel3 = Content.addPanel("Panel3", 500, 238);
Panel3.set("height", 129);
Panel3.set("width", 149);

const var Rate4 = Content.addKnob("Rate4", 254, 263);
Rate4.set("mode", "NormalizedPercentage");

inline function onRate4Control(component, value)
{
	ViolinsStaccatoSampler.setBypassed(!value);
};

Rate4.setControlCallback(onRate4Control);

const var Drive5 = Content.addButton("Drive5", 493, 303);
Drive5.set("isMomentary", 1);

inline function onDrive5Control(component, value)
{
	MusicBoxTremoloModulator.setAttribute(MusicBoxTremoloModulator.Release, value);
};

Drive5.setControlCallback(onDrive5Control);

const var Release6 = Content.addKnob("Release6", 259, 171);
Release6.set("text", "Release");
Release6.set("stepSize", 1);
Release6.set("min", 0.0);

inline function onRelease6Control(component, value)
{
	MusicBoxTremoloModulator.setBypassed(!value);
};

Release6.setControlCallback(onRelease6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 370, 187);
ComboBox7.set("items", "Sustain\nPizzicato\nLong\nRelease\nSpiccato");
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	Console.print("ComboBox7: " + value);
};

ComboBox7.setControlCallback(onComboBox7Control);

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
 
