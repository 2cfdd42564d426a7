Content.makeFrontInterface(1000, 650);

include("Helpers.js");

const var DrumsSoftModulator = Synth.getModulator("Drums Soft");
const var FeltPianoMutedModulator = Synth.getModulator("Felt Piano Muted");
const var BellsSpiccatoMidiProcessor = Synth.getMidiProcessor("Bells Spiccato");
const var BrassSpiccatoChildSynth = Synth.getChildSynth("Brass Spiccato");

const var Volume1 = Content.addKnob("Volume1", 289, 192);
Volume1.set("style", "Vertical");
Volume1.set("max", 1.0);
Volume1.set("min", 0.0);
Volume1.set("stepSize", 1);
Volume1.set("text", "Volume");
Volume1.set("mode", "Frequency");
Volume1.set("middlePosition", 0.25);

inline function onVolume1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DrumsSoftModulator.setAttribute(0, v);
};

Volume1.setControlCallback(onVolume1Control);

const var Label2 = Content.addLabel("Label2", 305, 126);
Label2.set("alignment", "centred");
Label2.set("editable", false);

const var Delay3 = Content.addKnob("Delay3", 357, 575);
Delay3.set("min", 0.0);
Delay3.set("text", "Delay");
Delay3.set("style", "Vertical");
Delay3.set("mode", "NormalizedPercentage");
Delay3.set("max", 1.0);
Delay3.set("stepSize", 0.1);

inline function onDelay3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsSpiccatoMidiProcessor.setAttribute(0, v);
};

Delay3.setControlCallback(onDelay3Control);

const var Reverb4 = Content.addButton("Reverb4", 214, 478);
Reverb4.set("radioGroup", 1);
Reverb4.set("text", "Reverb");
Reverb4.set("isMomentary", 0);

inline function onReverb4Control(component, value)
{
	if (value)
		BellsSpiccatoMidiProcessor.setAttribute(1, 1.0);
	else
		BellsSpiccatoMidiProcessor.setAttribute(1, 0.0);
};

Reverb4.setControlCallback(onReverb4Control);

const var Label5 = Content.addLabel("Label5", 7, 268);
Label5.set("text", "Cloud");
Label5.set("alignment", "centred");

const var Drive6 = Content.addButton("Drive6", 718, 333);
Drive6.set("text", "Drive");
Drive6.set("isMomentary", 0);
Drive6.set("radioGroup", 1);

inline function onDrive6Control(component, value)
{
	FeltPianoMutedModulator.setAttribute(FeltPianoMutedModulator.Mix, value);
};

Drive6.setControlCallback(onDrive6Control);

const var Panel7 = Content.addPanel("Panel7", 459, 313);
Panel7.set("allowCallbacks", "Clicks & Hover");
Panel7.set("height", 260);
Panel7.set("bgColour", 0xF95778C3);

const var Image8 = Content.addImage("Image8", 829, 434);
Image8.set("allowCallbacks", "No Callbacks");
Image8.set("fileName", "{PROJECT_FOLDER}button.png");

const var Label9 = Content.addLabel("Label9", 339, 264);
Label9.set("editable", false);
Label9.set("text", "Dust");

const var Attack10 = Content.addKnob("Attack10", 291, 345);
Attack10.set("stepSize", 1);

inline function onAttack10Control(component, value)
{
	if (value)
		BrassSpiccatoChildSynth.setAttribute(1, 1.0);
	else
		BrassSpiccatoChildSynth.setAttribute(1, 0.0);
};

Attack10.setControlCallback(onAttack10Control);

const var Legato11 = Content.addKnob("Legato11", 765, 127);
Legato11.set("middlePosition", 25.0);
Legato11.set("min", 0.0);
Legato11.set("max", 100.0);
Legato11.set("style", "Horizontal");

inline function onLegato11Control(component, value)
{
	DrumsSoftModulator.setBypassed(!value);
};

Legato11.setControlCallback(onLegato11Control);

const var Rate12 = Content.addKnob("Rate12", 400, 454);
Rate12.set("min", 0.0);
Rate12.set("style", "Horizontal");
Rate12.set("stepSize", 1);
Rate12.set("max", 20000.0);
Rate12.set("mode", "Time");

inline function onRate12Control(component, value)
{
	if (value)
		BrassSpiccatoChildSynth.setAttribute(1, 1.0);
	else
		BrassSpiccatoChildSynth.setAttribute(1, 0.0);
};

Rate12.setControlCallback(onRate12Control);

const var Image13 = Content.addImage("Image13", 550, 120);
Image13.set("fileName", "{PROJECT_FOLDER}logo.png");
Image13.set("allowCallbacks", "No Callbacks");

const var Volume14 = Content.addKnob("Volume14", 496, 577);
Volume14.set("min", 0.0);

inline function onVolume14Control(component, value)
{
	Console.print("Volume14: " + value);
};

Volume14.setControlCallback(onVolume14Control);

const var Panel12 = Content.addPanel("Panel12", 0, 0);
Panel12.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.66));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

const var laf = Engine.createGlobalScriptLookAndFeel();

laf.registerFunction("drawRotarySlider", function(g, obj)
{
	var a = obj.area;
	g.setColour(obj.bgColour);
	g.fillEllipse([a[0] + 2, a[1] + 2, a[2] - 4, a[3] - 4]);
	var start = 2.5;
	var end = start * 2 * obj.valueNormalized - start;
	g.rotate(end, [a[2] / 2, a[3] / 2]);
	g.setColour(obj.itemColour1);
	g.fillRoundedRectangle([a[2] / 2 - 2, 4, 4, a[3] / 4], 2.0);
});

function onNoteOn()
{
	Console.print("Note: " + n);
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 64)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
