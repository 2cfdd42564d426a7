Content.makeFrontInterface(1000, 650);

include("LookAndFeel.js");

const var DrumsLegatoChildSynth = Synth.getChildSynth("Drums Legato");
const var StringsTremoloMidiProcessor = Synth.getMidiProcessor("Strings Tremolo");
const var BellsLongEffect = Synth.getEffect("Bells Long");

const var Attack1 = Content.addKnob("Attack1", 254, 216);
Attack1.set("middlePosition", 0.0);
Attack1.set("min", -24.0);

inline function onAttack1Control(component, value)
{
	DrumsLegatoChildSynth.setBypassed(!value);
};

Attack1.setControlCallback(onAttack1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 805, 448);
ComboBox2.set("items", "Long\nRelease");

inline function onComboBox2Control(component, value)
{
	Console.print("ComboBox2: " + value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Image3 = Content.addImage("Image3", 489, 223);
Image3.set("allowCallbacks", "No Callbacks");
Image3.set("fileName", "{PROJECT_FOLDER}button.png");

const var Label4 = Content.addLabel("Label4", 619, 531);
Label4.set("fontSize", 18);
Label4.set("editable", false);
Label4.set("alignment", "centred");

const var Panel5 = Content.addPanel("Panel5", 534, 559);
Panel5.set("allowCallbacks", "Clicks & Hover");
Panel5.set("height", 115);
Panel5.set("width", 359);

const var Label6 = Content.addLabel("Label6", 358, 303);
Label6.set("editable", false);
Label6.set("text", "Cloud");
Label6.set("alignment", "centred");
Label6.set("fontSize", 16);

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
	
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
