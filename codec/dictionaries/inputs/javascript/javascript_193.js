Content.makeFrontInterface(1000, 650);

const var ChoirSustainModulator = Synth.getModulator("Choir Sustain");
const var DulcimerSpiccatoChildSynth = Synth.getChildSynth("Dulcimer Spiccato");
const var CelestaSoftMidiProcessor = Synth.getMidiProcessor("Celesta Soft");

const var Depth1 = Content.addKnob("Depth1", 305, 220);
Depth1.set("text", "Depth");
Depth1.set("mode", "Decibel");

inline function onDepth1Control(component, value)
{
	ChoirSustainModulator.setAttribute(ChoirSustainModulator.Release, value);
};

Depth1.setControlCallback(onDepth1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 372, 458);
ComboBox2.set("items", "Open\nHard");

inline function onComboBox2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelestaSoftMidiProcessor.setAttribute(0, v);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Pan3 = Content.addKnob("Pan3", 548, 153);
Pan3.set("mode", "Pan");
Pan3.set("stepSize", 0.01);

inline function onPan3Control(component, value)
{
	if (value)
		CelestaSoftMidiProcessor.setAttribute(1, 1.0);
	else
		CelestaSoftMidiProcessor.setAttribute(1, 0.0);
};

Pan3.setControlCallback(onPan3Control);

const var Mix4 = Content.addButton("Mix4", 221, 515);
Mix4.set("isMomentary", 1);
Mix4.set("radioGroup", 3);
Mix4.set("text", "Mix");

inline function onMix4Control(component, value)
{
	if (value)
		ChoirSustainModulator.setAttribute(1, 1.0);
	else
		ChoirSustainModulator.setAttribute(1, 0.0);
};

Mix4.setControlCallback(onMix4Control);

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
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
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
}
 
function onControl(number, value)
{
	
}
 
