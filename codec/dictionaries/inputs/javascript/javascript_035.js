Content.makeFrontInterface(600, 500);

const var MusicBoxReleaseSampler = Synth.getSampler("Music Box Release");
const var SynthLeadMutedMidiProcessor = Synth.getMidiProcessor("Synth Lead Muted");
const var SynthLeadSwellSampler = Synth.getSampler("Synth Lead Swell");
const var TextureStaccatoSampler = Synth.getSampler("Texture Staccato");

const var Decay1 = Content.addKnob("Decay1", 157, 14);
Decay1.set("style", "Horizontal");
Decay1.set("middlePosition", 0.25);
Decay1.set("stepSize", 0.1);
Decay1.set("text", "Decay");
Decay1.set("min", 0.0);
Decay1.set("mode", "Decibel");
Decay1.set("max", 1.0);

inline function onDecay1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxReleaseSampler.setAttribute(0, v);
};

Decay1.setControlCallback(onDecay1Control);

const var Image2 = Content.addImage("Image2", 343, 37);
Image2.set("allowCallbacks", "No Callbacks");

const var Pan3 = Content.addKnob("Pan3", 299, 385);
Pan3.set("max", 0.0);
Pan3.set("text", "Pan");
Pan3.set("stepSize", 0.01);
Pan3.set("style", "Vertical");

inline function onPan3Control(component, value)
{
	TextureStaccatoSampler.setAttribute(TextureStaccatoSampler.Release, value);
};

Pan3.setControlCallback(onPan3Control);

const var Image4 = Content.addImage("Image4", 458, 72);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Drive5 = Content.addButton("Drive5", 301, 197);
Drive5.set("isMomentary", 0);
Drive5.set("radioGroup", 0);

inline function onDrive5Control(component, value)
{
	TextureStaccatoSampler.setAttribute(TextureStaccatoSampler.Release, value);
};

Drive5.setControlCallback(onDrive5Control);

const var Image6 = Content.addImage("Image6", 32, 50);
Image6.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Volume7 = Content.addButton("Volume7", 43, 155);
Volume7.set("isMomentary", 0);

inline function onVolume7Control(component, value)
{
	SynthLeadSwellSampler.setAttribute(SynthLeadSwellSampler.Attack, value);
};

Volume7.setControlCallback(onVolume7Control);

const var Legato8 = Content.addKnob("Legato8", 318, 71);
Legato8.set("max", 20000.0);
Legato8.set("style", "Knob");
Legato8.set("text", "Legato");

inline function onLegato8Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureStaccatoSampler.setAttribute(0, v);
};

Legato8.setControlCallback(onLegato8Control);

const var Image9 = Content.addImage("Image9", 299, 366);
Image9.set("allowCallbacks", "No Callbacks");
Image9.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Image10 = Content.addImage("Image10", 399, 94);
Image10.set("allowCallbacks", "No Callbacks");
Image10.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

function onNoteOn()
{
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
	if (v < 9)
		Message.ignoreEvent(true);
	Synth.addNoteOn(1, n + 7, v, 0);
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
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
 
