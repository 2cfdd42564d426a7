Content.makeFrontInterface(800, 450);

include("LookAndFeel.js");

const var OrganOpenEffect = Synth.getEffect("Organ Open");

const var Pan1 = Content.addKnob("Pan1", 537, 378);
Pan1.set("mode", "NormalizedPercentage");
Pan1.set("middlePosition", 0.0);
Pan1.set("max", 24.0);
Pan1.set("text", "Pan");

inline function onPan1Control(component, value)
{
	OrganOpenEffect.setAttribute(OrganOpenEffect.Frequency, value);
};

Pan1.setControlCallback(onPan1Control);

const var Drive2 = Content.addKnob("Drive2", 57, 340);
Drive2.set("min", 0.0);
Drive2.set("middlePosition", 5000.0);
Drive2.set("text", "Drive");
Drive2.set("mode", "Pan");

inline function onDrive2Control(component, value)
{
	OrganOpenEffect.setAttribute(OrganOpenEffect.Release, value);
};

Drive2.setControlCallback(onDrive2Control);

const var Image3 = Content.addImage("Image3", 142, 128);
Image3.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Image4 = Content.addImage("Image4", 407, 113);
Image4.set("allowCallbacks", "No Callbacks");

const var Cutoff5 = Content.addKnob("Cutoff5", 37, 362);
Cutoff5.set("text", "Cutoff");
Cutoff5.set("min", 0.0);
Cutoff5.set("style", "Vertical");
Cutoff5.set("middlePosition", 25.0);
Cutoff5.set("max", 100.0);

inline function onCutoff5Control(component, value)
{
	OrganOpenEffect.setAttribute(OrganOpenEffect.Frequency, value);
};

Cutoff5.setControlCallback(onCutoff5Control);

const var Image6 = Content.addImage("Image6", 21, 2);
Image6.set("fileName", "{PROJECT_FOLDER}button.png");

const var Release7 = Content.addKnob("Release7", 691, 101);
Release7.set("min", -100.0);
Release7.set("middlePosition", -25.0);
Release7.set("style", "Vertical");
Release7.set("stepSize", 1);
Release7.set("text", "Release");
Release7.set("mode", "Linear");
Release7.set("max", 0.0);

inline function onRelease7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	OrganOpenEffect.setAttribute(0, v);
};

Release7.setControlCallback(onRelease7Control);

const var Label8 = Content.addLabel("Label8", 174, 330);
Label8.set("editable", false);
Label8.set("alignment", "centred");

const var ComboBox9 = Content.addComboBox("ComboBox9", 51, 117);
ComboBox9.set("items", "Sustain\nTremolo\nSwell\nMuted\nLegato");
ComboBox9.set("defaultValue", 1);

inline function onComboBox9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	OrganOpenEffect.setAttribute(0, v);
};

ComboBox9.setControlCallback(onComboBox9Control);

const var Release10 = Content.addKnob("Release10", 49, 227);
Release10.set("middlePosition", 0.0);

inline function onRelease10Control(component, value)
{
	if (value)
		OrganOpenEffect.setAttribute(1, 1.0);
	else
		OrganOpenEffect.setAttribute(1, 0.0);
};

Release10.setControlCallback(onRelease10Control);

function onNoteOn()
{
	local n = Message.getNoteNumber();
	Console.print("Note: " + n);
	local v = Message.getVelocity();
	Synth.addNoteOn(1, n + -12, v, 0);
	if (v < 2)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
	
}
 
function onController()
{
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
