Content.makeFrontInterface(700, 400);

include("Keyboard.js");

const var FeltPianoSustainEffect = Synth.getEffect("Felt Piano Sustain");
const var KalimbaPizzicatoModulator = Synth.getModulator("Kalimba Pizzicato");
const var GuitarLegatoModulator = Synth.getModulator("Guitar Legato");
const var GlassSpiccatoChildSynth = Synth.getChildSynth("Glass Spiccato");

const var Rate1 = Content.addKnob("Rate1", 510, 160);
Rate1.set("min", -24.0);
Rate1.set("style", "Knob");
Rate1.set("max", 24.0);
Rate1.set("mode", "Frequency");
Rate1.set("text", "Rate");
Rate1.set("middlePosition", 0.0);

inline function onRate1Control(component, value)
{
	Console.print("Rate1: " + value);
};

Rate1.setControlCallback(onRate1Control);

const var Label2 = Content.addLabel("Label2", 273, 195);
Label2.set("alignment", "centred");
Label2.set("text", "Night");

const var Release3 = Content.addKnob("Release3", 561, 200);
Release3.set("style", "Horizontal");
Release3.set("max", 0.0);
Release3.set("stepSize", 1);
Release3.set("min", -100.0);

inline function onRelease3Control(component, value)
{
	GlassSpiccatoChildSynth.setBypassed(!value);
};

Release3.setControlCallback(onRelease3Control);

const var Reverb4 = Content.addButton("Reverb4", 216, 163);
Reverb4.set("isMomentary", 1);
Reverb4.set("radioGroup", 0);

inline function onReverb4Control(component, value)
{
	if (value)
		FeltPianoSustainEffect.setAttribute(1, 1.0);
	else
		FeltPianoSustainEffect.setAttribute(1, 0.0);
};

Reverb4.setControlCallback(onReverb4Control);

const var Label5 = Content.addLabel("Label5", 302, 205);
Label5.set("text", "Echo");
Label5.set("fontSize", 14);
Label5.set("alignment", "centred");

const var Label6 = Content.addLabel("Label6", 245, 63);
Label6.set("text", "Ghost");
Label6.set("fontSize", 24);
Label6.set("alignment", "centred");
Label6.set("editable", false);

const var Legato7 = Content.addKnob("Legato7", 31, 256);
Legato7.set("min", 0.0);

inline function onLegato7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	KalimbaPizzicatoModulator.setAttribute(0, v);
};

Legato7.setControlCallback(onLegato7Control);

const var Decay8 = Content.addKnob("Decay8", 397, 335);
Decay8.set("stepSize", 0.01);

inline function onDecay8Control(component, value)
{
	Console.print("Decay8: " + value);
};

Decay8.setControlCallback(onDecay8Control);

const var Label9 = Content.addLabel("Label9", 321, 96);
Label9.set("text", "Stone");

const var Image10 = Content.addImage("Image10", 120, 154);
Image10.set("fileName", "{PROJECT_FOLDER}button.png");

const var Panel11 = Content.addPanel("Panel11", 491, 12);
Panel11.set("height", 167);
Panel11.set("allowCallbacks", "Clicks & Hover");

const var Panel12 = Content.addPanel("Panel12", 395, 111);
Panel12.set("allowCallbacks", "Clicks & Hover");
Panel12.set("width", 297);
Panel12.set("bgColour", 0x6708C076);

const var Sustain13 = Content.addKnob("Sustain13", 434, 266);
Sustain13.set("style", "Vertical");
Sustain13.set("mode", "Frequency");
Sustain13.set("middlePosition", 5000.0);
Sustain13.set("max", 20000.0);

inline function onSustain13Control(component, value)
{
	if (value)
		GuitarLegatoModulator.setAttribute(1, 1.0);
	else
		GuitarLegatoModulator.setAttribute(1, 0.0);
};

Sustain13.setControlCallback(onSustain13Control);

const var Legato14 = Content.addKnob("Legato14", 461, 131);
Legato14.set("text", "Legato");
Legato14.set("min", 0.0);

inline function onLegato14Control(component, value)
{
	if (value)
		FeltPianoSustainEffect.setAttribute(1, 1.0);
	else
		FeltPianoSustainEffect.setAttribute(1, 0.0);
};

Legato14.setControlCallback(onLegato14Control);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 90)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
