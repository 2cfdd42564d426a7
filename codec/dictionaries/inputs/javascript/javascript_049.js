Content.makeFrontInterface(600, 500);

const var KalimbaSpiccatoChildSynth = Synth.getChildSynth("Kalimba Spiccato");
const var SynthLeadShortChildSynth = Synth.getChildSynth("Synth Lead Short");

const var Reverb1 = Content.addButton("Reverb1", 309, 171);
Reverb1.set("isMomentary", 1);
Reverb1.set("radioGroup", 3);

inline function onReverb1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	KalimbaSpiccatoChildSynth.setAttribute(0, v);
};

Reverb1.setControlCallback(onReverb1Control);

const var Pan2 = Content.addKnob("Pan2", 342, 347);
Pan2.set("style", "Knob");
Pan2.set("max", 24.0);

inline function onPan2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	KalimbaSpiccatoChildSynth.setAttribute(0, v);
};

Pan2.setControlCallback(onPan2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 301, 350);
ComboBox3.set("items", "Long\nShort\nMuted");
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	SynthLeadShortChildSynth.setAttribute(SynthLeadShortChildSynth.Bypass, value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Panel4 = Content.addPanel("Panel4", 454, 378);
Panel4.set("bgColour", 0xE7431623);
Panel4.set("allowCallbacks", "Clicks & Hover");
Panel4.set("width", 138);
Panel4.set("height", 188);

const var Width5 = Content.addKnob("Width5", 252, 231);
Width5.set("min", 0.0);

inline function onWidth5Control(component, value)
{
	KalimbaSpiccatoChildSynth.setBypassed(!value);
};

Width5.setControlCallback(onWidth5Control);

const var Rate6 = Content.addButton("Rate6", 394, 310);
Rate6.set("isMomentary", 0);

inline function onRate6Control(component, value)
{
	KalimbaSpiccatoChildSynth.setAttribute(KalimbaSpiccatoChildSynth.Frequency, value);
};

Rate6.setControlCallback(onRate6Control);

const var Image7 = Content.addImage("Image7", 383, 212);
Image7.set("fileName", "{PROJECT_FOLDER}logo.png");

const var ComboBox8 = Content.addComboBox("ComboBox8", 195, 149);
ComboBox8.set("defaultValue", 1);

inline function onComboBox8Control(component, value)
{
	KalimbaSpiccatoChildSynth.setBypassed(!value);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Volume9 = Content.addKnob("Volume9", 334, 257);
Volume9.set("stepSize", 0.1);
Volume9.set("middlePosition", 5000.0);
Volume9.set("max", 20000.0);
Volume9.set("text", "Volume");
Volume9.set("mode", "NormalizedPercentage");
Volume9.set("style", "Vertical");

inline function onVolume9Control(component, value)
{
	if (value)
		SynthLeadShortChildSynth.setAttribute(1, 1.0);
	else
		SynthLeadShortChildSynth.setAttribute(1, 0.0);
};

Volume9.setControlCallback(onVolume9Control);

function onNoteOn()
{
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 12, v, 0);
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 46)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	
}
 
