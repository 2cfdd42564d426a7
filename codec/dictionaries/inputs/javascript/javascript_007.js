Content.makeFrontInterface(900, 600);

const var PianoMutedSampler = Synth.getSampler("Piano Muted");
const var PianoTremoloEffect = Synth.getEffect("Piano Tremolo");

const var Decay1 = Content.addButton("Decay1", 461, 329);
Decay1.set("text", "Decay");
Decay1.set("radioGroup", 1);

inline function onDecay1Control(component, value)
{
	if (value)
		PianoMutedSampler.setAttribute(1, 1.0);
	else
		PianoMutedSampler.setAttribute(1, 0.0);
};

Decay1.setControlCallback(onDecay1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 108, 94);
ComboBox2.set("defaultValue", 1);
ComboBox2.set("items", "Staccato\nHard\nOpen");

inline function onComboBox2Control(component, value)
{
	PianoMutedSampler.setAttribute(PianoMutedSampler.Gain, value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 561, 206);
ComboBox3.set("items", "Swell\nMuted\nSpiccato");

inline function onComboBox3Control(component, value)
{
	if (value)
		PianoTremoloEffect.setAttribute(1, 1.0);
	else
		PianoTremoloEffect.setAttribute(1, 0.0);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Width4 = Content.addKnob("Width4", 784, 98);
Width4.set("max", 20000.0);
Width4.set("text", "Width");
Width4.set("stepSize", 0.01);
Width4.set("min", 0.0);
Width4.set("style", "Horizontal");

inline function onWidth4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoMutedSampler.setAttribute(0, v);
};

Width4.setControlCallback(onWidth4Control);

const var Depth5 = Content.addKnob("Depth5", 111, 46);
Depth5.set("middlePosition", 25.0);
Depth5.set("mode", "Frequency");
Depth5.set("style", "Horizontal");
Depth5.set("stepSize", 0.1);

inline function onDepth5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoMutedSampler.setAttribute(0, v);
};

Depth5.setControlCallback(onDepth5Control);

const var ComboBox6 = Content.addComboBox("ComboBox6", 582, 254);
ComboBox6.set("items", "Long\nShort\nLegato\nSpiccato");

inline function onComboBox6Control(component, value)
{
	Console.print("ComboBox6: " + value);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Label7 = Content.addLabel("Label7", 737, 360);
Label7.set("alignment", "centred");
Label7.set("editable", false);
Label7.set("fontSize", 12);

const var Volume8 = Content.addKnob("Volume8", 323, 83);
Volume8.set("mode", "Time");
Volume8.set("max", 24.0);
Volume8.set("text", "Volume");
Volume8.set("middlePosition", 0.0);
Volume8.set("style", "Vertical");
Volume8.set("stepSize", 1);

inline function onVolume8Control(component, value)
{
	PianoTremoloEffect.setAttribute(PianoTremoloEffect.Bypass, value);
};

Volume8.setControlCallback(onVolume8Control);

const var Panel9 = Content.addPanel("Panel9", 527, 154);
Panel9.set("height", 173);
Panel9.set("bgColour", 0xF13A9C82);
Panel9.set("width", 164);
Panel9.set("allowCallbacks", "Clicks & Hover");

const var Image10 = Content.addImage("Image10", 109, 326);
Image10.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image10.set("allowCallbacks", "No Callbacks");

const var Panel11 = Content.addPanel("Panel11", 435, 114);
Panel11.set("width", 107);
Panel11.set("allowCallbacks", "Clicks & Hover");

const var Panel12 = Content.addPanel("Panel12", 693, 322);
Panel12.set("bgColour", 0xA080BB03);
Panel12.set("width", 114);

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

Synth.startTimer(0.1);

function onNoteOn()
{
	Synth.addNoteOn(1, n + 12, v, 0);
	Console.print("Note: " + n);
	local v = Message.getVelocity();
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
 
