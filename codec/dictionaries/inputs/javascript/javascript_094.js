Content.makeFrontInterface(700, 400);

include("Keyboard.js");

const var BellsLongMidiProcessor = Synth.getMidiProcessor("Bells Long");

const var Panel1 = Content.addPanel("Panel1", 188, 38);
Panel1.set("allowCallbacks", "Clicks & Hover");
Panel1.set("width", 319);
Panel1.set("bgColour", 0x87BAF536);
Panel1.set("height", 66);

const var ComboBox2 = Content.addComboBox("ComboBox2", 308, 194);
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	Console.print("ComboBox2: " + value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Pan3 = Content.addKnob("Pan3", 334, 80);
Pan3.set("min", 0.0);
Pan3.set("max", 1.0);
Pan3.set("mode", "Pan");
Pan3.set("text", "Pan");
Pan3.set("stepSize", 0.01);
Pan3.set("style", "Vertical");
Pan3.set("middlePosition", 0.25);

inline function onPan3Control(component, value)
{
	Console.print("Pan3: " + value);
};

Pan3.setControlCallback(onPan3Control);

const var Image4 = Content.addImage("Image4", 434, 315);
Image4.set("fileName", "{PROJECT_FOLDER}button.png");

const var Drive5 = Content.addKnob("Drive5", 130, 97);
Drive5.set("middlePosition", 0.0);
Drive5.set("mode", "NormalizedPercentage");
Drive5.set("style", "Knob");
Drive5.set("text", "Drive");
Drive5.set("max", 24.0);
Drive5.set("min", -24.0);

inline function onDrive5Control(component, value)
{
	Console.print("Drive5: " + value);
};

Drive5.setControlCallback(onDrive5Control);

const var Rate6 = Content.addButton("Rate6", 275, 325);
Rate6.set("radioGroup", 1);
Rate6.set("isMomentary", 1);

inline function onRate6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsLongMidiProcessor.setAttribute(0, v);
};

Rate6.setControlCallback(onRate6Control);

const var Image7 = Content.addImage("Image7", 320, 229);
Image7.set("allowCallbacks", "No Callbacks");

const var Panel8 = Content.addPanel("Panel8", 49, 270);
Panel8.set("allowCallbacks", "Clicks & Hover");

const var Image9 = Content.addImage("Image9", 392, 157);
Image9.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Legato10 = Content.addKnob("Legato10", 24, 318);
Legato10.set("style", "Knob");

inline function onLegato10Control(component, value)
{
	BellsLongMidiProcessor.setBypassed(!value);
};

Legato10.setControlCallback(onLegato10Control);

const var Label11 = Content.addLabel("Label11", 42, 7);
Label11.set("fontSize", 12);

const var Cutoff12 = Content.addButton("Cutoff12", 333, 207);
Cutoff12.set("text", "Cutoff");

inline function onCutoff12Control(component, value)
{
	Console.print("Cutoff12: " + value);
};

Cutoff12.setControlCallback(onCutoff12Control);

const var Volume13 = Content.addKnob("Volume13", 181, 97);
Volume13.set("stepSize", 0.1);
Volume13.set("style", "Knob");
Volume13.set("max", 0.0);
Volume13.set("mode", "Frequency");
Volume13.set("text", "Volume");

inline function onVolume13Control(component, value)
{
	Console.print("Volume13: " + value);
};

Volume13.setControlCallback(onVolume13Control);

const var Panel14 = Content.addPanel("Panel14", 26, 10);
Panel14.set("height", 219);
Panel14.set("width", 206);
Panel14.set("allowCallbacks", "Clicks & Hover");
Panel14.set("bgColour", 0xE7712FEA);

const var Panel1 = Content.addPanel("Panel1", 0, 0);
Panel1.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.43));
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

Synth.startTimer(0.05);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
}
 
function onController()
{
	
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
