Content.makeFrontInterface(600, 500);

const var GlassShortEffect = Synth.getEffect("Glass Short");

const var Depth1 = Content.addKnob("Depth1", 445, 403);
Depth1.set("text", "Depth");
Depth1.set("middlePosition", 25.0);
Depth1.set("stepSize", 0.1);
Depth1.set("max", 100.0);
Depth1.set("min", 0.0);

inline function onDepth1Control(component, value)
{
	GlassShortEffect.setAttribute(GlassShortEffect.Gain, value);
};

Depth1.setControlCallback(onDepth1Control);

const var Label2 = Content.addLabel("Label2", 431, 268);
Label2.set("text", "Velvet");
Label2.set("alignment", "centred");
Label2.set("fontSize", 16);

const var ComboBox3 = Content.addComboBox("ComboBox3", 102, 128);
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	if (value)
		GlassShortEffect.setAttribute(1, 1.0);
	else
		GlassShortEffect.setAttribute(1, 0.0);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Image4 = Content.addImage("Image4", 213, 32);
Image4.set("fileName", "{PROJECT_FOLDER}button.png");

const var Release5 = Content.addKnob("Release5", 408, 289);
Release5.set("text", "Release");
Release5.set("stepSize", 1);
Release5.set("mode", "Pan");
Release5.set("middlePosition", -25.0);

inline function onRelease5Control(component, value)
{
	if (value)
		GlassShortEffect.setAttribute(1, 1.0);
	else
		GlassShortEffect.setAttribute(1, 0.0);
};

Release5.setControlCallback(onRelease5Control);

const var Label6 = Content.addLabel("Label6", 285, 86);
Label6.set("alignment", "centred");
Label6.set("editable", false);
Label6.set("text", "Dust");
Label6.set("fontSize", 24);

const var Image7 = Content.addImage("Image7", 212, 106);
Image7.set("fileName", "{PROJECT_FOLDER}background.png");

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
	if (Message.getControllerNumber() == 74)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
