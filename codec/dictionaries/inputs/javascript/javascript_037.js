Content.makeFrontInterface(1000, 650);

const var CelestaPizzicatoChildSynth = Synth.getChildSynth("Celesta Pizzicato");
const var BassHardSampler = Synth.getSampler("Bass Hard");
const var DrumsTremoloMidiProcessor = Synth.getMidiProcessor("Drums Tremolo");
const var MarimbaHardChildSynth = Synth.getChildSynth("Marimba Hard");

const var Width1 = Content.addButton("Width1", 513, 389);
Width1.set("text", "Width");
Width1.set("isMomentary", 0);

inline function onWidth1Control(component, value)
{
	Console.print("Width1: " + value);
};

Width1.setControlCallback(onWidth1Control);

const var Label2 = Content.addLabel("Label2", 205, 452);
Label2.set("editable", false);
Label2.set("text", "Amber");
Label2.set("alignment", "centred");
Label2.set("fontSize", 12);

const var ComboBox3 = Content.addComboBox("ComboBox3", 283, 311);
ComboBox3.set("items", "Swell\nPizzicato\nTremolo\nSoft\nOpen\nRelease");
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	CelestaPizzicatoChildSynth.setAttribute(CelestaPizzicatoChildSynth.Mix, value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 391, 309);
ComboBox4.set("defaultValue", 1);

inline function onComboBox4Control(component, value)
{
	if (value)
		CelestaPizzicatoChildSynth.setAttribute(1, 1.0);
	else
		CelestaPizzicatoChildSynth.setAttribute(1, 0.0);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Panel5 = Content.addPanel("Panel5", 712, 485);
Panel5.set("width", 353);
Panel5.set("height", 300);

const var Image6 = Content.addImage("Image6", 40, 13);
Image6.set("allowCallbacks", "No Callbacks");

const var Width7 = Content.addKnob("Width7", 683, 12);
Width7.set("max", 20000.0);
Width7.set("mode", "NormalizedPercentage");

inline function onWidth7Control(component, value)
{
	Console.print("Width7: " + value);
};

Width7.setControlCallback(onWidth7Control);

const var Cutoff8 = Content.addButton("Cutoff8", 491, 61);
Cutoff8.set("text", "Cutoff");
Cutoff8.set("isMomentary", 1);

inline function onCutoff8Control(component, value)
{
	if (value)
		MarimbaHardChildSynth.setAttribute(1, 1.0);
	else
		MarimbaHardChildSynth.setAttribute(1, 0.0);
};

Cutoff8.setControlCallback(onCutoff8Control);

const var Mix9 = Content.addKnob("Mix9", 537, 471);
Mix9.set("min", 0.0);
Mix9.set("middlePosition", 5000.0);
Mix9.set("text", "Mix");
Mix9.set("max", 20000.0);
Mix9.set("style", "Horizontal");

inline function onMix9Control(component, value)
{
	Console.print("Mix9: " + value);
};

Mix9.setControlCallback(onMix9Control);

const var ComboBox10 = Content.addComboBox("ComboBox10", 198, 238);
ComboBox10.set("items", "Legato\nRelease\nSpiccato");
ComboBox10.set("defaultValue", 1);

inline function onComboBox10Control(component, value)
{
	MarimbaHardChildSynth.setBypassed(!value);
};

ComboBox10.setControlCallback(onComboBox10Control);

const var Panel11 = Content.addPanel("Panel11", 744, 53);
Panel11.set("height", 138);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 122)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
