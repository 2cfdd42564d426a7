Content.makeFrontInterface(900, 600);

const var MarimbaStaccatoEffect = Synth.getEffect("Marimba Staccato");
const var CelloReleaseChildSynth = Synth.getChildSynth("Cello Release");

const var Volume1 = Content.addKnob("Volume1", 543, 193);
Volume1.set("max", 20000.0);
Volume1.set("mode", "Decibel");
Volume1.set("middlePosition", 5000.0);
Volume1.set("text", "Volume");
Volume1.set("min", 0.0);

inline function onVolume1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelloReleaseChildSynth.setAttribute(0, v);
};

Volume1.setControlCallback(onVolume1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 45, 339);
ComboBox2.set("items", "Muted\nRelease\nSoft");
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	CelloReleaseChildSynth.setBypassed(!value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Label3 = Content.addLabel("Label3", 279, 503);
Label3.set("text", "Stone");
Label3.set("editable", false);

const var Label4 = Content.addLabel("Label4", 619, 305);
Label4.set("editable", false);
Label4.set("fontSize", 18);
Label4.set("alignment", "centred");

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
	Synth.addNoteOn(1, n + 12, v, 0);
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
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
 
