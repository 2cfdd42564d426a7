Content.makeFrontInterface(700, 400);

const var GlassSustainMidiProcessor = Synth.getMidiProcessor("Glass Sustain");
const var DrumsOpenChildSynth = Synth.getChildSynth("Drums Open");
const var CelestaPizzicatoMidiProcessor = Synth.getMidiProcessor("Celesta Pizzicato");

const var Panel1 = Content.addPanel("Panel1", 67, 177);
Panel1.set("width", 282);
Panel1.set("allowCallbacks", "Clicks & Hover");
Panel1.set("height", 70);

const var Attack2 = Content.addButton("Attack2", 414, 158);
Attack2.set("isMomentary", 0);

inline function onAttack2Control(component, value)
{
	GlassSustainMidiProcessor.setAttribute(GlassSustainMidiProcessor.Release, value);
};

Attack2.setControlCallback(onAttack2Control);

const var Cutoff3 = Content.addKnob("Cutoff3", 2, 223);
Cutoff3.set("min", 0.0);
Cutoff3.set("stepSize", 0.1);
Cutoff3.set("style", "Knob");

inline function onCutoff3Control(component, value)
{
	Console.print("Cutoff3: " + value);
};

Cutoff3.setControlCallback(onCutoff3Control);

const var Image4 = Content.addImage("Image4", 32, 213);
Image4.set("fileName", "{PROJECT_FOLDER}button.png");
Image4.set("allowCallbacks", "No Callbacks");

const var Decay5 = Content.addKnob("Decay5", 447, 219);
Decay5.set("max", 1.0);
Decay5.set("text", "Decay");
Decay5.set("middlePosition", 0.25);
Decay5.set("min", 0.0);
Decay5.set("mode", "Pan");

inline function onDecay5Control(component, value)
{
	Console.print("Decay5: " + value);
};

Decay5.setControlCallback(onDecay5Control);

const var Panel6 = Content.addPanel("Panel6", 200, 304);
Panel6.set("allowCallbacks", "Clicks & Hover");
Panel6.set("bgColour", 0xDC7491C7);
Panel6.set("width", 104);
Panel6.set("height", 67);

function onNoteOn()
{
	local v = Message.getVelocity();
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 12, v, 0);
	local n = Message.getNoteNumber();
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
 
