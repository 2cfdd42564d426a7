Content.makeFrontInterface(900, 600);

const var ChoirStaccatoEffect = Synth.getEffect("Choir Staccato");
const var SynthLeadShortEffect = Synth.getEffect("Synth Lead Short");
const var TextureLegatoMidiProcessor = Synth.getMidiProcessor("Texture Legato");

const var Width1 = Content.addKnob("Width1", 525, 7);
Width1.set("min", 0.0);
Width1.set("style", "Knob");
Width1.set("max", 1.0);
Width1.set("stepSize", 0.1);
Width1.set("middlePosition", 0.25);
Width1.set("text", "Width");
Width1.set("mode", "Linear");

inline function onWidth1Control(component, value)
{
	ChoirStaccatoEffect.setBypassed(!value);
};

Width1.setControlCallback(onWidth1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 288, 326);
ComboBox2.set("defaultValue", 1);
ComboBox2.set("items", "Spiccato\nMuted");

inline function onComboBox2Control(component, value)
{
	Console.print("ComboBox2: " + value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Glide3 = Content.addKnob("Glide3", 538, 58);
Glide3.set("min", 0.0);
Glide3.set("mode", "Linear");
Glide3.set("stepSize", 0.01);
Glide3.set("max", 1.0);

inline function onGlide3Control(component, value)
{
	SynthLeadShortEffect.setAttribute(SynthLeadShortEffect.Gain, value);
};

Glide3.setControlCallback(onGlide3Control);

const var Panel4 = Content.addPanel("Panel4", 544, 67);
Panel4.set("allowCallbacks", "Clicks & Hover");

const var ComboBox5 = Content.addComboBox("ComboBox5", 744, 457);
ComboBox5.set("items", "Soft\nOpen\nHard\nLong\nLegato\nRelease");
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	if (value)
		ChoirStaccatoEffect.setAttribute(1, 1.0);
	else
		ChoirStaccatoEffect.setAttribute(1, 0.0);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Volume6 = Content.addButton("Volume6", 728, 110);
Volume6.set("text", "Volume");
Volume6.set("radioGroup", 2);

inline function onVolume6Control(component, value)
{
	if (value)
		TextureLegatoMidiProcessor.setAttribute(1, 1.0);
	else
		TextureLegatoMidiProcessor.setAttribute(1, 0.0);
};

Volume6.setControlCallback(onVolume6Control);

const var Sustain7 = Content.addKnob("Sustain7", 185, 510);
Sustain7.set("middlePosition", 5000.0);
Sustain7.set("style", "Horizontal");
Sustain7.set("text", "Sustain");
Sustain7.set("min", 0.0);

inline function onSustain7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureLegatoMidiProcessor.setAttribute(0, v);
};

Sustain7.setControlCallback(onSustain7Control);

const var Label8 = Content.addLabel("Label8", 218, 70);
Label8.set("fontSize", 16);
Label8.set("text", "Dust");
Label8.set("editable", false);

const var Image9 = Content.addImage("Image9", 146, 283);
Image9.set("allowCallbacks", "No Callbacks");
Image9.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Delay10 = Content.addKnob("Delay10", 42, 55);
Delay10.set("stepSize", 0.1);
Delay10.set("text", "Delay");
Delay10.set("style", "Vertical");

inline function onDelay10Control(component, value)
{
	SynthLeadShortEffect.setAttribute(SynthLeadShortEffect.Gain, value);
};

Delay10.setControlCallback(onDelay10Control);

const var Cutoff11 = Content.addKnob("Cutoff11", 35, 328);
Cutoff11.set("mode", "Frequency");

inline function onCutoff11Control(component, value)
{
	Console.print("Cutoff11: " + value);
};

Cutoff11.setControlCallback(onCutoff11Control);

const var Width12 = Content.addButton("Width12", 373, 451);
Width12.set("text", "Width");
Width12.set("radioGroup", 0);
Width12.set("isMomentary", 0);

inline function onWidth12Control(component, value)
{
	SynthLeadShortEffect.setBypassed(!value);
};

Width12.setControlCallback(onWidth12Control);

Synth.startTimer(1.0);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
}
 
function onController()
{
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
