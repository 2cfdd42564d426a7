Content.makeFrontInterface(900, 600);

const var BrassStaccatoMidiProcessor = Synth.getMidiProcessor("Brass Staccato");
const var BellsSustainMidiProcessor = Synth.getMidiProcessor("Bells Sustain");
const var FluteOpenMidiProcessor = Synth.getMidiProcessor("Flute Open");

const var Drive1 = Content.addKnob("Drive1", 132, 130);
Drive1.set("stepSize", 0.01);
Drive1.set("middlePosition", 0.0);

inline function onDrive1Control(component, value)
{
	BrassStaccatoMidiProcessor.setBypassed(!value);
};

Drive1.setControlCallback(onDrive1Control);

const var Pan2 = Content.addKnob("Pan2", 526, 511);
Pan2.set("style", "Vertical");

inline function onPan2Control(component, value)
{
	Console.print("Pan2: " + value);
};

Pan2.setControlCallback(onPan2Control);

const var Attack3 = Content.addKnob("Attack3", 625, 417);
Attack3.set("mode", "Decibel");
Attack3.set("middlePosition", 5000.0);
Attack3.set("text", "Attack");
Attack3.set("style", "Vertical");
Attack3.set("min", 0.0);
Attack3.set("max", 20000.0);

inline function onAttack3Control(component, value)
{
	BrassStaccatoMidiProcessor.setBypassed(!value);
};

Attack3.setControlCallback(onAttack3Control);

const var ComboBox4 = Content.addComboBox("ComboBox4", 87, 67);
ComboBox4.set("items", "Long\nLegato\nTremolo\nSustain\nMuted\nSoft");
ComboBox4.set("defaultValue", 1);

inline function onComboBox4Control(component, value)
{
	if (value)
		BellsSustainMidiProcessor.setAttribute(1, 1.0);
	else
		BellsSustainMidiProcessor.setAttribute(1, 0.0);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Depth5 = Content.addKnob("Depth5", 470, 167);
Depth5.set("max", 0.0);
Depth5.set("text", "Depth");
Depth5.set("middlePosition", -25.0);
Depth5.set("mode", "NormalizedPercentage");

inline function onDepth5Control(component, value)
{
	BellsSustainMidiProcessor.setAttribute(BellsSustainMidiProcessor.Bypass, value);
};

Depth5.setControlCallback(onDepth5Control);

const var Drive6 = Content.addKnob("Drive6", 194, 529);
Drive6.set("mode", "NormalizedPercentage");
Drive6.set("middlePosition", 25.0);
Drive6.set("min", 0.0);

inline function onDrive6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteOpenMidiProcessor.setAttribute(0, v);
};

Drive6.setControlCallback(onDrive6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 121, 54);
ComboBox7.set("defaultValue", 1);
ComboBox7.set("items", "Short\nPizzicato\nOpen");

inline function onComboBox7Control(component, value)
{
	Console.print("ComboBox7: " + value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Glide8 = Content.addKnob("Glide8", 300, 521);
Glide8.set("text", "Glide");
Glide8.set("max", 100.0);
Glide8.set("min", 0.0);
Glide8.set("stepSize", 1);

inline function onGlide8Control(component, value)
{
	Console.print("Glide8: " + value);
};

Glide8.setControlCallback(onGlide8Control);

const var Panel9 = Content.addPanel("Panel9", 404, 175);
Panel9.set("allowCallbacks", "Clicks & Hover");

const var Image10 = Content.addImage("Image10", 538, 142);
Image10.set("allowCallbacks", "No Callbacks");

const var ComboBox11 = Content.addComboBox("ComboBox11", 409, 414);
ComboBox11.set("items", "Hard\nStaccato\nRelease\nTremolo");

inline function onComboBox11Control(component, value)
{
	BellsSustainMidiProcessor.setAttribute(BellsSustainMidiProcessor.Bypass, value);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Image12 = Content.addImage("Image12", 782, 320);
Image12.set("allowCallbacks", "No Callbacks");

const var Image13 = Content.addImage("Image13", 1, 446);
Image13.set("fileName", "{PROJECT_FOLDER}background.png");
Image13.set("allowCallbacks", "No Callbacks");

const var Label14 = Content.addLabel("Label14", 358, 435);
Label14.set("text", "Drift");
Label14.set("alignment", "centred");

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
	
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 112)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
