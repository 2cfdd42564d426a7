Content.makeFrontInterface(800, 450);

const var MarimbaTremoloSampler = Synth.getSampler("Marimba Tremolo");
const var ViolinsTremoloChildSynth = Synth.getChildSynth("Violins Tremolo");
const var GuitarTremoloEffect = Synth.getEffect("Guitar Tremolo");

const var Image1 = Content.addImage("Image1", 582, 338);
Image1.set("allowCallbacks", "No Callbacks");

const var Depth2 = Content.addKnob("Depth2", 492, 240);
Depth2.set("middlePosition", -25.0);
Depth2.set("min", -100.0);
Depth2.set("stepSize", 0.1);
Depth2.set("mode", "Frequency");
Depth2.set("max", 0.0);
Depth2.set("text", "Depth");

inline function onDepth2Control(component, value)
{
	Console.print("Depth2: " + value);
};

Depth2.setControlCallback(onDepth2Control);

const var Width3 = Content.addButton("Width3", 473, 28);
Width3.set("isMomentary", 0);
Width3.set("text", "Width");

inline function onWidth3Control(component, value)
{
	GuitarTremoloEffect.setAttribute(GuitarTremoloEffect.Bypass, value);
};

Width3.setControlCallback(onWidth3Control);

const var Label4 = Content.addLabel("Label4", 200, 331);
Label4.set("fontSize", 16);
Label4.set("text", "Cloud");
Label4.set("alignment", "centred");

const var Image5 = Content.addImage("Image5", 365, 11);
Image5.set("allowCallbacks", "No Callbacks");
Image5.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Reverb6 = Content.addKnob("Reverb6", 622, 133);
Reverb6.set("max", 100.0);
Reverb6.set("mode", "NormalizedPercentage");
Reverb6.set("style", "Vertical");
Reverb6.set("text", "Reverb");
Reverb6.set("middlePosition", 25.0);
Reverb6.set("stepSize", 0.01);

inline function onReverb6Control(component, value)
{
	if (value)
		GuitarTremoloEffect.setAttribute(1, 1.0);
	else
		GuitarTremoloEffect.setAttribute(1, 0.0);
};

Reverb6.setControlCallback(onReverb6Control);

const var Reverb7 = Content.addKnob("Reverb7", 251, 288);
Reverb7.set("text", "Reverb");
Reverb7.set("middlePosition", 25.0);
Reverb7.set("min", 0.0);

inline function onReverb7Control(component, value)
{
	if (value)
		ViolinsTremoloChildSynth.setAttribute(1, 1.0);
	else
		ViolinsTremoloChildSynth.setAttribute(1, 0.0);
};

Reverb7.setControlCallback(onReverb7Control);

const var Image8 = Content.addImage("Image8", 498, 3);
Image8.set("allowCallbacks", "No Callbacks");
Image8.set("fileName", "{PROJECT_FOLDER}button.png");

const var Image9 = Content.addImage("Image9", 477, 137);
Image9.set("fileName", "{PROJECT_FOLDER}button.png");

const var Drive10 = Content.addKnob("Drive10", 96, 360);
Drive10.set("middlePosition", 0.0);
Drive10.set("mode", "Linear");

inline function onDrive10Control(component, value)
{
	ViolinsTremoloChildSynth.setBypassed(!value);
};

Drive10.setControlCallback(onDrive10Control);

const var Volume11 = Content.addKnob("Volume11", 67, 289);
Volume11.set("middlePosition", 0.0);
Volume11.set("style", "Knob");
Volume11.set("text", "Volume");

inline function onVolume11Control(component, value)
{
	Console.print("Volume11: " + value);
};

Volume11.setControlCallback(onVolume11Control);

function onNoteOn()
{
	Synth.addNoteOn(1, n + 12, v, 0);
	local n = Message.getNoteNumber();
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 68)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
