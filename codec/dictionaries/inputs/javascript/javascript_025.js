Content.makeFrontInterface(600, 500);

include("Helpers.js");

const var BellsSoftModulator = Synth.getModulator("Bells Soft");

const var Cutoff1 = Content.addKnob("Cutoff1", 221, 192);
Cutoff1.set("mode", "Frequency");
Cutoff1.set("middlePosition", 0.0);
Cutoff1.set("min", -24.0);

inline function onCutoff1Control(component, value)
{
	BellsSoftModulator.setAttribute(BellsSoftModulator.Bypass, value);
};

Cutoff1.setControlCallback(onCutoff1Control);

const var Image2 = Content.addImage("Image2", 434, 27);
Image2.set("allowCallbacks", "No Callbacks");
Image2.set("fileName", "{PROJECT_FOLDER}button.png");

const var Volume3 = Content.addKnob("Volume3", 297, 199);
Volume3.set("style", "Vertical");
Volume3.set("text", "Volume");
Volume3.set("stepSize", 0.1);
Volume3.set("mode", "NormalizedPercentage");
Volume3.set("middlePosition", 0.0);
Volume3.set("max", 24.0);
Volume3.set("min", -24.0);

inline function onVolume3Control(component, value)
{
	if (value)
		BellsSoftModulator.setAttribute(1, 1.0);
	else
		BellsSoftModulator.setAttribute(1, 0.0);
};

Volume3.setControlCallback(onVolume3Control);

const var Label4 = Content.addLabel("Label4", 108, 305);
Label4.set("alignment", "centred");
Label4.set("text", "Pulse");

const var Sustain5 = Content.addButton("Sustain5", 414, 314);
Sustain5.set("radioGroup", 3);

inline function onSustain5Control(component, value)
{
	BellsSoftModulator.setAttribute(BellsSoftModulator.Release, value);
};

Sustain5.setControlCallback(onSustain5Control);

const var Image6 = Content.addImage("Image6", 282, 179);
Image6.set("fileName", "{PROJECT_FOLDER}logo.png");

const var ComboBox7 = Content.addComboBox("ComboBox7", 57, 188);
ComboBox7.set("items", "Muted\nLegato\nSpiccato");
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	if (value)
		BellsSoftModulator.setAttribute(1, 1.0);
	else
		BellsSoftModulator.setAttribute(1, 0.0);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Label8 = Content.addLabel("Label8", 453, 410);
Label8.set("fontSize", 14);
Label8.set("text", "Bloom");
Label8.set("alignment", "centred");

const var Cutoff9 = Content.addKnob("Cutoff9", 222, 209);
Cutoff9.set("stepSize", 0.1);
Cutoff9.set("middlePosition", -25.0);
Cutoff9.set("text", "Cutoff");
Cutoff9.set("style", "Knob");
Cutoff9.set("max", 0.0);
Cutoff9.set("mode", "Decibel");

inline function onCutoff9Control(component, value)
{
	BellsSoftModulator.setBypassed(!value);
};

Cutoff9.setControlCallback(onCutoff9Control);

const var Panel17 = Content.addPanel("Panel17", 0, 0);
Panel17.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.75));
	g.setFont("Oxygen", 16);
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
	local v = Message.getVelocity();
	Console.print("Note: " + n);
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
 
