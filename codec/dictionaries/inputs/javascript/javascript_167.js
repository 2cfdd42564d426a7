Content.makeFrontInterface(600, 500);

const var BrassSpiccatoChildSynth = Synth.getChildSynth("Brass Spiccato");
const var BassLongMidiProcessor = Synth.getMidiProcessor("Bass Long");

const var Decay1 = Content.addKnob("Decay1", 92, 361);
Decay1.set("text", "Decay");
Decay1.set("min", 0.0);
Decay1.set("style", "Horizontal");

inline function onDecay1Control(component, value)
{
	if (value)
		BrassSpiccatoChildSynth.setAttribute(1, 1.0);
	else
		BrassSpiccatoChildSynth.setAttribute(1, 0.0);
};

Decay1.setControlCallback(onDecay1Control);

const var Release2 = Content.addKnob("Release2", 33, 59);
Release2.set("stepSize", 1);

inline function onRelease2Control(component, value)
{
	BassLongMidiProcessor.setAttribute(BassLongMidiProcessor.Attack, value);
};

Release2.setControlCallback(onRelease2Control);

const var Sustain3 = Content.addButton("Sustain3", 26, 130);
Sustain3.set("radioGroup", 3);
Sustain3.set("isMomentary", 0);
Sustain3.set("text", "Sustain");

inline function onSustain3Control(component, value)
{
	Console.print("Sustain3: " + value);
};

Sustain3.setControlCallback(onSustain3Control);

const var Image4 = Content.addImage("Image4", 218, 122);
Image4.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image4.set("allowCallbacks", "No Callbacks");

const var Image5 = Content.addImage("Image5", 439, 26);
Image5.set("allowCallbacks", "No Callbacks");
Image5.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Label6 = Content.addLabel("Label6", 480, 187);
Label6.set("editable", false);

const var Legato7 = Content.addKnob("Legato7", 464, 67);
Legato7.set("min", 0.0);
Legato7.set("style", "Knob");
Legato7.set("middlePosition", 5000.0);
Legato7.set("max", 20000.0);
Legato7.set("text", "Legato");
Legato7.set("mode", "Time");

inline function onLegato7Control(component, value)
{
	Console.print("Legato7: " + value);
};

Legato7.setControlCallback(onLegato7Control);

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
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
