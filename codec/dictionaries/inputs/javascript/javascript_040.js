Content.makeFrontInterface(600, 500);

const var DrumsSwellEffect = Synth.getEffect("Drums Swell");

const var Cutoff1 = Content.addKnob("Cutoff1", 24, 240);
Cutoff1.set("middlePosition", 0.0);
Cutoff1.set("mode", "Decibel");
Cutoff1.set("min", -24.0);
Cutoff1.set("stepSize", 1);
Cutoff1.set("max", 24.0);

inline function onCutoff1Control(component, value)
{
	DrumsSwellEffect.setBypassed(!value);
};

Cutoff1.setControlCallback(onCutoff1Control);

const var Label2 = Content.addLabel("Label2", 221, 171);
Label2.set("editable", false);
Label2.set("text", "Echo");

const var ComboBox3 = Content.addComboBox("ComboBox3", 327, 149);
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DrumsSwellEffect.setAttribute(0, v);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 60, 302);
ComboBox4.set("items", "Legato\nSwell\nHard\nSpiccato\nPizzicato");
ComboBox4.set("defaultValue", 1);

inline function onComboBox4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DrumsSwellEffect.setAttribute(0, v);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Release5 = Content.addKnob("Release5", 134, 130);
Release5.set("stepSize", 0.01);
Release5.set("mode", "Linear");
Release5.set("middlePosition", -25.0);
Release5.set("min", -100.0);

inline function onRelease5Control(component, value)
{
	DrumsSwellEffect.setBypassed(!value);
};

Release5.setControlCallback(onRelease5Control);

const var Attack6 = Content.addButton("Attack6", 105, 253);
Attack6.set("radioGroup", 0);
Attack6.set("text", "Attack");

inline function onAttack6Control(component, value)
{
	DrumsSwellEffect.setAttribute(DrumsSwellEffect.Mix, value);
};

Attack6.setControlCallback(onAttack6Control);

function onNoteOn()
{
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 72)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
