Content.makeFrontInterface(900, 600);

const var ChoirPizzicatoChildSynth = Synth.getChildSynth("Choir Pizzicato");
const var KalimbaTremoloMidiProcessor = Synth.getMidiProcessor("Kalimba Tremolo");
const var CelloStaccatoEffect = Synth.getEffect("Cello Staccato");
const var SynthLeadSustainSampler = Synth.getSampler("Synth Lead Sustain");

const var Pan1 = Content.addKnob("Pan1", 468, 505);
Pan1.set("text", "Pan");
Pan1.set("stepSize", 0.01);
Pan1.set("middlePosition", 0.25);
Pan1.set("max", 1.0);
Pan1.set("mode", "Decibel");
Pan1.set("min", 0.0);
Pan1.set("style", "Knob");

inline function onPan1Control(component, value)
{
	ChoirPizzicatoChildSynth.setBypassed(!value);
};

Pan1.setControlCallback(onPan1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 516, 478);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	Console.print("ComboBox2: " + value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 754, 442);
ComboBox3.set("items", "Staccato\nSwell\nPizzicato\nOpen");

inline function onComboBox3Control(component, value)
{
	Console.print("ComboBox3: " + value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Image4 = Content.addImage("Image4", 450, 42);
Image4.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image4.set("allowCallbacks", "No Callbacks");

const var Reverb5 = Content.addButton("Reverb5", 309, 516);
Reverb5.set("isMomentary", 0);
Reverb5.set("radioGroup", 1);
Reverb5.set("text", "Reverb");

inline function onReverb5Control(component, value)
{
	if (value)
		SynthLeadSustainSampler.setAttribute(1, 1.0);
	else
		SynthLeadSustainSampler.setAttribute(1, 0.0);
};

Reverb5.setControlCallback(onReverb5Control);

const var Image6 = Content.addImage("Image6", 791, 389);
Image6.set("allowCallbacks", "No Callbacks");
Image6.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Panel7 = Content.addPanel("Panel7", 484, 421);
Panel7.set("bgColour", 0xFD5CC82C);
Panel7.set("width", 343);

const var Image8 = Content.addImage("Image8", 130, 42);
Image8.set("allowCallbacks", "No Callbacks");

const var Panel9 = Content.addPanel("Panel9", 265, 447);
Panel9.set("width", 143);

const var ComboBox10 = Content.addComboBox("ComboBox10", 544, 124);
ComboBox10.set("items", "Sustain\nLong\nMuted\nTremolo\nOpen\nLegato");

inline function onComboBox10Control(component, value)
{
	Console.print("ComboBox10: " + value);
};

ComboBox10.setControlCallback(onComboBox10Control);

const var Image11 = Content.addImage("Image11", 355, 514);
Image11.set("fileName", "{PROJECT_FOLDER}background.png");

const var Tone12 = Content.addButton("Tone12", 794, 480);
Tone12.set("isMomentary", 1);
Tone12.set("radioGroup", 2);

inline function onTone12Control(component, value)
{
	CelloStaccatoEffect.setBypassed(!value);
};

Tone12.setControlCallback(onTone12Control);

const var ComboBox13 = Content.addComboBox("ComboBox13", 599, 349);
ComboBox13.set("items", "Legato\nPizzicato");

inline function onComboBox13Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ChoirPizzicatoChildSynth.setAttribute(0, v);
};

ComboBox13.setControlCallback(onComboBox13Control);

const var Width14 = Content.addKnob("Width14", 771, 20);
Width14.set("max", 100.0);
Width14.set("text", "Width");
Width14.set("min", 0.0);

inline function onWidth14Control(component, value)
{
	if (value)
		KalimbaTremoloMidiProcessor.setAttribute(1, 1.0);
	else
		KalimbaTremoloMidiProcessor.setAttribute(1, 0.0);
};

Width14.setControlCallback(onWidth14Control);

Synth.startTimer(0.5);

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
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
