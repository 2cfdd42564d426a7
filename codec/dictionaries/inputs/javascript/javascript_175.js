Content.makeFrontInterface(1000, 650);

const var FeltPianoSoftEffect = Synth.getEffect("Felt Piano Soft");
const var HarpSustainSampler = Synth.getSampler("Harp Sustain");
const var MusicBoxLegatoMidiProcessor = Synth.getMidiProcessor("Music Box Legato");

const var Image1 = Content.addImage("Image1", 838, 191);
Image1.set("allowCallbacks", "No Callbacks");

const var Pan2 = Content.addButton("Pan2", 895, 154);
Pan2.set("text", "Pan");

inline function onPan2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FeltPianoSoftEffect.setAttribute(0, v);
};

Pan2.setControlCallback(onPan2Control);

const var Decay3 = Content.addKnob("Decay3", 522, 248);
Decay3.set("style", "Vertical");
Decay3.set("middlePosition", 0.25);
Decay3.set("mode", "Frequency");

inline function onDecay3Control(component, value)
{
	MusicBoxLegatoMidiProcessor.setAttribute(MusicBoxLegatoMidiProcessor.Bypass, value);
};

Decay3.setControlCallback(onDecay3Control);

const var Drive4 = Content.addButton("Drive4", 606, 89);
Drive4.set("isMomentary", 1);

inline function onDrive4Control(component, value)
{
	MusicBoxLegatoMidiProcessor.setAttribute(MusicBoxLegatoMidiProcessor.Release, value);
};

Drive4.setControlCallback(onDrive4Control);

const var Panel5 = Content.addPanel("Panel5", 888, 570);
Panel5.set("height", 91);

const var Panel6 = Content.addPanel("Panel6", 92, 434);
Panel6.set("allowCallbacks", "Clicks & Hover");
Panel6.set("height", 82);
Panel6.set("width", 364);
Panel6.set("bgColour", 0x12BA95BC);

const var Image7 = Content.addImage("Image7", 160, 313);
Image7.set("fileName", "{PROJECT_FOLDER}background.png");
Image7.set("allowCallbacks", "No Callbacks");

const var ComboBox8 = Content.addComboBox("ComboBox8", 299, 328);
ComboBox8.set("defaultValue", 1);
ComboBox8.set("items", "Pizzicato\nSustain");

inline function onComboBox8Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FeltPianoSoftEffect.setAttribute(0, v);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Delay9 = Content.addKnob("Delay9", 383, 367);
Delay9.set("text", "Delay");
Delay9.set("middlePosition", 25.0);
Delay9.set("stepSize", 0.01);
Delay9.set("mode", "Time");

inline function onDelay9Control(component, value)
{
	Console.print("Delay9: " + value);
};

Delay9.setControlCallback(onDelay9Control);

const var Label10 = Content.addLabel("Label10", 216, 221);
Label10.set("text", "Tide");
Label10.set("fontSize", 14);

function onNoteOn()
{
	Synth.addNoteOn(1, n + -12, v, 0);
	local v = Message.getVelocity();
	if (v < 33)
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
}
 
