Content.makeFrontInterface(600, 500);

const var GuitarLegatoEffect = Synth.getEffect("Guitar Legato");

const var Cutoff1 = Content.addKnob("Cutoff1", 188, 402);
Cutoff1.set("mode", "Time");
Cutoff1.set("stepSize", 0.01);
Cutoff1.set("min", 0.0);

inline function onCutoff1Control(component, value)
{
	if (value)
		GuitarLegatoEffect.setAttribute(1, 1.0);
	else
		GuitarLegatoEffect.setAttribute(1, 0.0);
};

Cutoff1.setControlCallback(onCutoff1Control);

const var Label2 = Content.addLabel("Label2", 27, 347);
Label2.set("text", "Amber");
Label2.set("editable", false);

const var ComboBox3 = Content.addComboBox("ComboBox3", 294, 152);
ComboBox3.set("items", "Open\nShort\nLegato");

inline function onComboBox3Control(component, value)
{
	GuitarLegatoEffect.setBypassed(!value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 402, 139);
ComboBox4.set("defaultValue", 1);
ComboBox4.set("items", "Swell\nShort\nLong\nTremolo\nMuted");

inline function onComboBox4Control(component, value)
{
	Console.print("ComboBox4: " + value);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Rate5 = Content.addButton("Rate5", 1, 188);
Rate5.set("radioGroup", 2);
Rate5.set("text", "Rate");
Rate5.set("isMomentary", 1);

inline function onRate5Control(component, value)
{
	if (value)
		GuitarLegatoEffect.setAttribute(1, 1.0);
	else
		GuitarLegatoEffect.setAttribute(1, 0.0);
};

Rate5.setControlCallback(onRate5Control);

const var Decay6 = Content.addKnob("Decay6", 439, 31);
Decay6.set("style", "Horizontal");
Decay6.set("max", 1.0);
Decay6.set("text", "Decay");

inline function onDecay6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarLegatoEffect.setAttribute(0, v);
};

Decay6.setControlCallback(onDecay6Control);

const var Panel7 = Content.addPanel("Panel7", 321, 234);
Panel7.set("height", 203);

const var ComboBox8 = Content.addComboBox("ComboBox8", 269, 12);
ComboBox8.set("defaultValue", 1);

inline function onComboBox8Control(component, value)
{
	Console.print("ComboBox8: " + value);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Image9 = Content.addImage("Image9", 442, 14);
Image9.set("allowCallbacks", "No Callbacks");

const var Rate10 = Content.addKnob("Rate10", 319, 18);
Rate10.set("text", "Rate");
Rate10.set("min", -100.0);

inline function onRate10Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarLegatoEffect.setAttribute(0, v);
};

Rate10.setControlCallback(onRate10Control);

const var Label11 = Content.addLabel("Label11", 197, 215);
Label11.set("text", "Amber");
Label11.set("editable", false);
Label11.set("fontSize", 16);
Label11.set("alignment", "centred");

const var Delay12 = Content.addButton("Delay12", 464, 304);
Delay12.set("isMomentary", 0);
Delay12.set("radioGroup", 2);

inline function onDelay12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarLegatoEffect.setAttribute(0, v);
};

Delay12.setControlCallback(onDelay12Control);

Synth.startTimer(0.05);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 52)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
