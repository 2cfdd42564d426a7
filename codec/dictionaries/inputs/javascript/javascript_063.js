Content.makeFrontInterface(600, 500);

const var FeltPianoStaccatoEffect = Synth.getEffect("Felt Piano Staccato");
const var BellsSpiccatoEffect = Synth.getEffect("Bells Spiccato");

const var Panel1 = Content.addPanel("Panel1", 383, 239);
Panel1.set("bgColour", 0x3F17DC2F);

const var Depth2 = Content.addKnob("Depth2", 489, 413);
Depth2.set("min", -24.0);
Depth2.set("mode", "Time");

inline function onDepth2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsSpiccatoEffect.setAttribute(0, v);
};

Depth2.setControlCallback(onDepth2Control);

const var Pan3 = Content.addButton("Pan3", 231, 248);
Pan3.set("text", "Pan");
Pan3.set("radioGroup", 3);

inline function onPan3Control(component, value)
{
	BellsSpiccatoEffect.setAttribute(BellsSpiccatoEffect.Frequency, value);
};

Pan3.setControlCallback(onPan3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 133, 385);
ComboBox4.set("items", "Spiccato\nLong\nStaccato\nTremolo\nMuted");

inline function onComboBox4Control(component, value)
{
	FeltPianoStaccatoEffect.setBypassed(!value);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Image5 = Content.addImage("Image5", 23, 328);
Image5.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Rate6 = Content.addKnob("Rate6", 499, 341);
Rate6.set("mode", "NormalizedPercentage");

inline function onRate6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsSpiccatoEffect.setAttribute(0, v);
};

Rate6.setControlCallback(onRate6Control);

const var Cutoff7 = Content.addKnob("Cutoff7", 199, 108);
Cutoff7.set("style", "Horizontal");
Cutoff7.set("min", 0.0);
Cutoff7.set("max", 20000.0);
Cutoff7.set("middlePosition", 5000.0);
Cutoff7.set("stepSize", 1);

inline function onCutoff7Control(component, value)
{
	Console.print("Cutoff7: " + value);
};

Cutoff7.setControlCallback(onCutoff7Control);

const var Delay8 = Content.addButton("Delay8", 263, 83);
Delay8.set("radioGroup", 2);

inline function onDelay8Control(component, value)
{
	Console.print("Delay8: " + value);
};

Delay8.setControlCallback(onDelay8Control);

const var Decay9 = Content.addKnob("Decay9", 64, 42);
Decay9.set("style", "Knob");
Decay9.set("mode", "Pan");
Decay9.set("middlePosition", 25.0);
Decay9.set("text", "Decay");
Decay9.set("min", 0.0);
Decay9.set("stepSize", 0.01);

inline function onDecay9Control(component, value)
{
	Console.print("Decay9: " + value);
};

Decay9.setControlCallback(onDecay9Control);

const var Rate10 = Content.addKnob("Rate10", 305, 206);
Rate10.set("style", "Knob");
Rate10.set("middlePosition", 0.25);
Rate10.set("max", 1.0);
Rate10.set("text", "Rate");

inline function onRate10Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsSpiccatoEffect.setAttribute(0, v);
};

Rate10.setControlCallback(onRate10Control);

const var Panel11 = Content.addPanel("Panel11", 368, 238);
Panel11.set("allowCallbacks", "Clicks & Hover");
Panel11.set("height", 129);

function onNoteOn()
{
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 7, v, 0);
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 62)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
