Content.makeFrontInterface(700, 400);

include("LookAndFeel.js");

const var DrumsSpiccatoMidiProcessor = Synth.getMidiProcessor("Drums Spiccato");

const var Image1 = Content.addImage("Image1", 376, 131);
Image1.set("allowCallbacks", "No Callbacks");
Image1.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Pan2 = Content.addKnob("Pan2", 380, 208);
Pan2.set("max", 100.0);
Pan2.set("min", 0.0);
Pan2.set("stepSize", 0.1);
Pan2.set("style", "Horizontal");
Pan2.set("text", "Pan");

inline function onPan2Control(component, value)
{
	DrumsSpiccatoMidiProcessor.setBypassed(!value);
};

Pan2.setControlCallback(onPan2Control);

const var Panel3 = Content.addPanel("Panel3", 389, 56);
Panel3.set("bgColour", 0x7B3405FA);
Panel3.set("width", 186);
Panel3.set("height", 86);
Panel3.set("allowCallbacks", "Clicks & Hover");

const var Attack4 = Content.addKnob("Attack4", 461, 10);
Attack4.set("min", -100.0);
Attack4.set("max", 0.0);
Attack4.set("mode", "Frequency");
Attack4.set("stepSize", 0.1);
Attack4.set("style", "Horizontal");

inline function onAttack4Control(component, value)
{
	DrumsSpiccatoMidiProcessor.setAttribute(DrumsSpiccatoMidiProcessor.Attack, value);
};

Attack4.setControlCallback(onAttack4Control);

const var Volume5 = Content.addKnob("Volume5", 567, 212);
Volume5.set("style", "Vertical");
Volume5.set("text", "Volume");
Volume5.set("middlePosition", 0.25);
Volume5.set("mode", "NormalizedPercentage");
Volume5.set("max", 1.0);

inline function onVolume5Control(component, value)
{
	DrumsSpiccatoMidiProcessor.setAttribute(DrumsSpiccatoMidiProcessor.Attack, value);
};

Volume5.setControlCallback(onVolume5Control);

const var Rate6 = Content.addKnob("Rate6", 64, 125);
Rate6.set("middlePosition", 0.0);
Rate6.set("mode", "NormalizedPercentage");
Rate6.set("min", -24.0);
Rate6.set("style", "Knob");
Rate6.set("max", 24.0);
Rate6.set("text", "Rate");

inline function onRate6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DrumsSpiccatoMidiProcessor.setAttribute(0, v);
};

Rate6.setControlCallback(onRate6Control);

const var Attack7 = Content.addKnob("Attack7", 550, 308);
Attack7.set("text", "Attack");
Attack7.set("style", "Knob");

inline function onAttack7Control(component, value)
{
	DrumsSpiccatoMidiProcessor.setAttribute(DrumsSpiccatoMidiProcessor.Mix, value);
};

Attack7.setControlCallback(onAttack7Control);

const var Rate8 = Content.addKnob("Rate8", 80, 202);
Rate8.set("stepSize", 0.1);
Rate8.set("text", "Rate");
Rate8.set("max", 0.0);
Rate8.set("mode", "Decibel");
Rate8.set("middlePosition", -25.0);

inline function onRate8Control(component, value)
{
	Console.print("Rate8: " + value);
};

Rate8.setControlCallback(onRate8Control);

const var Label9 = Content.addLabel("Label9", 373, 271);
Label9.set("alignment", "centred");

const var Image10 = Content.addImage("Image10", 579, 231);
Image10.set("allowCallbacks", "No Callbacks");
Image10.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Pan11 = Content.addKnob("Pan11", 59, 103);
Pan11.set("stepSize", 1);
Pan11.set("min", 0.0);

inline function onPan11Control(component, value)
{
	DrumsSpiccatoMidiProcessor.setAttribute(DrumsSpiccatoMidiProcessor.Frequency, value);
};

Pan11.setControlCallback(onPan11Control);

const var Image12 = Content.addImage("Image12", 218, 339);
Image12.set("fileName", "{PROJECT_FOLDER}background.png");
Image12.set("allowCallbacks", "No Callbacks");

const var Mix13 = Content.addButton("Mix13", 294, 124);
Mix13.set("text", "Mix");
Mix13.set("radioGroup", 2);
Mix13.set("isMomentary", 1);

inline function onMix13Control(component, value)
{
	DrumsSpiccatoMidiProcessor.setBypassed(!value);
};

Mix13.setControlCallback(onMix13Control);

const var Image14 = Content.addImage("Image14", 548, 104);
Image14.set("allowCallbacks", "No Callbacks");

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

Synth.startTimer(0.05);

function onNoteOn()
{
	local n = Message.getNoteNumber();
	Console.print("Note: " + n);
	if (v < 21)
		Message.ignoreEvent(true);
	local v = Message.getVelocity();
	Synth.addNoteOn(1, n + -12, v, 0);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 22)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
