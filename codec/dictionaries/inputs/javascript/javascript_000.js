Content.makeFrontInterface(800, 450);

include("Presets.js");

const var ViolinsMutedSampler = Synth.getSampler("Violins Muted");

const var Attack1 = Content.addKnob("Attack1", 645, 86);
Attack1.set("text", "Attack");
Attack1.set("mode", "NormalizedPercentage");
Attack1.set("max", 0.0);
Attack1.set("middlePosition", -25.0);
Attack1.set("style", "Knob");

inline function onAttack1Control(component, value)
{
	ViolinsMutedSampler.setAttribute(ViolinsMutedSampler.Bypass, value);
};

Attack1.setControlCallback(onAttack1Control);

const var Drive2 = Content.addKnob("Drive2", 682, 220);
Drive2.set("middlePosition", -25.0);
Drive2.set("stepSize", 0.1);
Drive2.set("mode", "Linear");
Drive2.set("min", -100.0);
Drive2.set("text", "Drive");

inline function onDrive2Control(component, value)
{
	ViolinsMutedSampler.setAttribute(ViolinsMutedSampler.Release, value);
};

Drive2.setControlCallback(onDrive2Control);

const var Image3 = Content.addImage("Image3", 145, 296);
Image3.set("allowCallbacks", "No Callbacks");
Image3.set("fileName", "{PROJECT_FOLDER}background.png");

const var Rate4 = Content.addKnob("Rate4", 117, 95);
Rate4.set("min", 0.0);
Rate4.set("mode", "NormalizedPercentage");
Rate4.set("text", "Rate");

inline function onRate4Control(component, value)
{
	ViolinsMutedSampler.setBypassed(!value);
};

Rate4.setControlCallback(onRate4Control);

const var Label5 = Content.addLabel("Label5", 238, 56);
Label5.set("editable", false);
Label5.set("fontSize", 24);
Label5.set("text", "Bloom");

const var Depth6 = Content.addKnob("Depth6", 233, 187);
Depth6.set("stepSize", 0.01);
Depth6.set("min", 0.0);
Depth6.set("style", "Knob");
Depth6.set("text", "Depth");
Depth6.set("max", 100.0);

inline function onDepth6Control(component, value)
{
	Console.print("Depth6: " + value);
};

Depth6.setControlCallback(onDepth6Control);

const var Rate7 = Content.addKnob("Rate7", 150, 201);
Rate7.set("mode", "Linear");
Rate7.set("min", 0.0);
Rate7.set("stepSize", 1);

inline function onRate7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ViolinsMutedSampler.setAttribute(0, v);
};

Rate7.setControlCallback(onRate7Control);

const var Volume8 = Content.addButton("Volume8", 171, 2);
Volume8.set("text", "Volume");

inline function onVolume8Control(component, value)
{
	Console.print("Volume8: " + value);
};

Volume8.setControlCallback(onVolume8Control);

const var ComboBox9 = Content.addComboBox("ComboBox9", 329, 58);
ComboBox9.set("items", "Short\nMuted");

inline function onComboBox9Control(component, value)
{
	Console.print("ComboBox9: " + value);
};

ComboBox9.setControlCallback(onComboBox9Control);

const var Attack10 = Content.addKnob("Attack10", 505, 232);
Attack10.set("middlePosition", -25.0);
Attack10.set("min", -100.0);
Attack10.set("stepSize", 0.01);
Attack10.set("max", 0.0);
Attack10.set("text", "Attack");
Attack10.set("style", "Horizontal");
Attack10.set("mode", "Pan");

inline function onAttack10Control(component, value)
{
	ViolinsMutedSampler.setBypassed(!value);
};

Attack10.setControlCallback(onAttack10Control);

const var ComboBox11 = Content.addComboBox("ComboBox11", 447, 122);
ComboBox11.set("items", "Muted\nTremolo\nSwell");

inline function onComboBox11Control(component, value)
{
	ViolinsMutedSampler.setAttribute(ViolinsMutedSampler.Mix, value);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Cutoff12 = Content.addButton("Cutoff12", 219, 280);
Cutoff12.set("radioGroup", 0);
Cutoff12.set("text", "Cutoff");
Cutoff12.set("isMomentary", 1);

inline function onCutoff12Control(component, value)
{
	if (value)
		ViolinsMutedSampler.setAttribute(1, 1.0);
	else
		ViolinsMutedSampler.setAttribute(1, 0.0);
};

Cutoff12.setControlCallback(onCutoff12Control);

const var ComboBox13 = Content.addComboBox("ComboBox13", 361, 293);
ComboBox13.set("defaultValue", 1);

inline function onComboBox13Control(component, value)
{
	ViolinsMutedSampler.setBypassed(!value);
};

ComboBox13.setControlCallback(onComboBox13Control);

function onNoteOn()
{
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 12, v, 0);
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
	if (v < 38)
		Message.ignoreEvent(true);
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
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
