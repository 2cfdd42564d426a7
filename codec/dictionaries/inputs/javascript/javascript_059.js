Content.makeFrontInterface(900, 600);

const var KalimbaSoftMidiProcessor = Synth.getMidiProcessor("Kalimba Soft");
const var FeltPianoMutedChildSynth = Synth.getChildSynth("Felt Piano Muted");

const var Image1 = Content.addImage("Image1", 545, 456);
Image1.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image1.set("allowCallbacks", "No Callbacks");

const var Image2 = Content.addImage("Image2", 674, 399);
Image2.set("allowCallbacks", "No Callbacks");
Image2.set("fileName", "{PROJECT_FOLDER}background.png");

const var Attack3 = Content.addKnob("Attack3", 423, 366);
Attack3.set("text", "Attack");
Attack3.set("min", -100.0);

inline function onAttack3Control(component, value)
{
	KalimbaSoftMidiProcessor.setBypassed(!value);
};

Attack3.setControlCallback(onAttack3Control);

const var Glide4 = Content.addKnob("Glide4", 137, 349);
Glide4.set("max", 20000.0);
Glide4.set("mode", "Linear");
Glide4.set("style", "Vertical");
Glide4.set("middlePosition", 5000.0);
Glide4.set("stepSize", 0.01);
Glide4.set("text", "Glide");

inline function onGlide4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	KalimbaSoftMidiProcessor.setAttribute(0, v);
};

Glide4.setControlCallback(onGlide4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 746, 367);
ComboBox5.set("items", "Release\nStaccato");
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	KalimbaSoftMidiProcessor.setAttribute(KalimbaSoftMidiProcessor.Bypass, value);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Sustain6 = Content.addKnob("Sustain6", 427, 198);
Sustain6.set("stepSize", 0.01);

inline function onSustain6Control(component, value)
{
	KalimbaSoftMidiProcessor.setBypassed(!value);
};

Sustain6.setControlCallback(onSustain6Control);

const var Image7 = Content.addImage("Image7", 552, 315);
Image7.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Panel8 = Content.addPanel("Panel8", 726, 196);
Panel8.set("height", 86);
Panel8.set("allowCallbacks", "Clicks & Hover");

const var Label9 = Content.addLabel("Label9", 211, 188);
Label9.set("editable", false);
Label9.set("text", "Hollow");
Label9.set("alignment", "centred");
Label9.set("fontSize", 24);

const var Panel15 = Content.addPanel("Panel15", 0, 0);
Panel15.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.96));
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

Synth.startTimer(0.1);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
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
	
}
 
