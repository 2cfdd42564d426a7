Content.makeFrontInterface(1000, 650);

const var DulcimerPizzicatoChildSynth = Synth.getChildSynth("Dulcimer Pizzicato");
const var FluteSpiccatoModulator = Synth.getModulator("Flute Spiccato");

const var Width1 = Content.addKnob("Width1", 634, 356);
Width1.set("stepSize", 0.01);

inline function onWidth1Control(component, value)
{
	FluteSpiccatoModulator.setAttribute(FluteSpiccatoModulator.Mix, value);
};

Width1.setControlCallback(onWidth1Control);

const var Depth2 = Content.addKnob("Depth2", 5, 77);
Depth2.set("style", "Horizontal");
Depth2.set("max", 20000.0);

inline function onDepth2Control(component, value)
{
	Console.print("Depth2: " + value);
};

Depth2.setControlCallback(onDepth2Control);

const var Delay3 = Content.addButton("Delay3", 104, 51);
Delay3.set("text", "Delay");
Delay3.set("isMomentary", 0);

inline function onDelay3Control(component, value)
{
	DulcimerPizzicatoChildSynth.setAttribute(DulcimerPizzicatoChildSynth.Frequency, value);
};

Delay3.setControlCallback(onDelay3Control);

const var Mix4 = Content.addKnob("Mix4", 158, 16);
Mix4.set("stepSize", 1);
Mix4.set("min", 0.0);

inline function onMix4Control(component, value)
{
	if (value)
		DulcimerPizzicatoChildSynth.setAttribute(1, 1.0);
	else
		DulcimerPizzicatoChildSynth.setAttribute(1, 0.0);
};

Mix4.setControlCallback(onMix4Control);

const var Rate5 = Content.addKnob("Rate5", 530, 173);
Rate5.set("max", 1.0);
Rate5.set("stepSize", 0.1);
Rate5.set("style", "Vertical");
Rate5.set("middlePosition", 0.25);

inline function onRate5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteSpiccatoModulator.setAttribute(0, v);
};

Rate5.setControlCallback(onRate5Control);

const var Panel6 = Content.addPanel("Panel6", 606, 416);
Panel6.set("bgColour", 0x01FA2E63);
Panel6.set("height", 235);
Panel6.set("allowCallbacks", "Clicks & Hover");

const var Volume7 = Content.addButton("Volume7", 640, 241);
Volume7.set("radioGroup", 3);
Volume7.set("isMomentary", 1);
Volume7.set("text", "Volume");

inline function onVolume7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteSpiccatoModulator.setAttribute(0, v);
};

Volume7.setControlCallback(onVolume7Control);

const var ComboBox8 = Content.addComboBox("ComboBox8", 393, 578);
ComboBox8.set("items", "Short\nLong\nSustain\nSpiccato\nRelease\nHard");

inline function onComboBox8Control(component, value)
{
	if (value)
		DulcimerPizzicatoChildSynth.setAttribute(1, 1.0);
	else
		DulcimerPizzicatoChildSynth.setAttribute(1, 0.0);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Width9 = Content.addKnob("Width9", 565, 95);
Width9.set("mode", "Decibel");
Width9.set("text", "Width");
Width9.set("style", "Vertical");
Width9.set("stepSize", 0.1);
Width9.set("middlePosition", 5000.0);
Width9.set("max", 20000.0);

inline function onWidth9Control(component, value)
{
	Console.print("Width9: " + value);
};

Width9.setControlCallback(onWidth9Control);

const var Label10 = Content.addLabel("Label10", 187, 150);
Label10.set("alignment", "centred");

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
}
 
function onController()
{
	if (Message.getControllerNumber() == 69)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
