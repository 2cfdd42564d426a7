Content.makeFrontInterface(600, 500);

const var DrumsLegatoEffect = Synth.getEffect("Drums Legato");

const var Label1 = Content.addLabel("Label1", 417, 325);
Label1.set("alignment", "centred");
Label1.set("fontSize", 16);

const var ComboBox2 = Content.addComboBox("ComboBox2", 257, 201);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DrumsLegatoEffect.setAttribute(0, v);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Attack3 = Content.addKnob("Attack3", 177, 260);
Attack3.set("min", -24.0);
Attack3.set("text", "Attack");
Attack3.set("mode", "Pan");

inline function onAttack3Control(component, value)
{
	Console.print("Attack3: " + value);
};

Attack3.setControlCallback(onAttack3Control);

const var Reverb4 = Content.addKnob("Reverb4", 58, 426);
Reverb4.set("style", "Horizontal");

inline function onReverb4Control(component, value)
{
	DrumsLegatoEffect.setBypassed(!value);
};

Reverb4.setControlCallback(onReverb4Control);

function onNoteOn()
{
	local n = Message.getNoteNumber();
	Console.print("Note: " + n);
	if (v < 10)
		Message.ignoreEvent(true);
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 74)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	
}
 
