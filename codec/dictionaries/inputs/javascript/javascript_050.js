Content.makeFrontInterface(900, 600);

const var ChoirHardSampler = Synth.getSampler("Choir Hard");
const var BassSustainSampler = Synth.getSampler("Bass Sustain");

const var Legato1 = Content.addKnob("Legato1", 282, 234);
Legato1.set("min", 0.0);

inline function onLegato1Control(component, value)
{
	if (value)
		BassSustainSampler.setAttribute(1, 1.0);
	else
		BassSustainSampler.setAttribute(1, 0.0);
};

Legato1.setControlCallback(onLegato1Control);

const var Release2 = Content.addKnob("Release2", 663, 86);
Release2.set("min", -100.0);
Release2.set("mode", "Decibel");

inline function onRelease2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BassSustainSampler.setAttribute(0, v);
};

Release2.setControlCallback(onRelease2Control);

const var Panel3 = Content.addPanel("Panel3", 8, 422);
Panel3.set("height", 278);
Panel3.set("bgColour", 0xD45783FC);
Panel3.set("width", 106);

const var Panel4 = Content.addPanel("Panel4", 249, 460);
Panel4.set("width", 378);
Panel4.set("height", 233);
Panel4.set("bgColour", 0x436FEE90);
Panel4.set("allowCallbacks", "Clicks & Hover");

const var Reverb5 = Content.addKnob("Reverb5", 506, 302);
Reverb5.set("max", 24.0);
Reverb5.set("min", -24.0);
Reverb5.set("style", "Vertical");
Reverb5.set("text", "Reverb");
Reverb5.set("middlePosition", 0.0);
Reverb5.set("mode", "Time");

inline function onReverb5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BassSustainSampler.setAttribute(0, v);
};

Reverb5.setControlCallback(onReverb5Control);

const var Label6 = Content.addLabel("Label6", 149, 367);
Label6.set("fontSize", 24);
Label6.set("alignment", "centred");
Label6.set("text", "Silver");

const var Delay7 = Content.addKnob("Delay7", 568, 328);
Delay7.set("text", "Delay");
Delay7.set("middlePosition", 0.25);

inline function onDelay7Control(component, value)
{
	BassSustainSampler.setAttribute(BassSustainSampler.Bypass, value);
};

Delay7.setControlCallback(onDelay7Control);

const var Label8 = Content.addLabel("Label8", 692, 219);
Label8.set("editable", false);

const var Label9 = Content.addLabel("Label9", 315, 339);
Label9.set("editable", false);
Label9.set("text", "Ember");
Label9.set("fontSize", 14);
Label9.set("alignment", "centred");

const var Cutoff10 = Content.addButton("Cutoff10", 260, 284);
Cutoff10.set("isMomentary", 0);

inline function onCutoff10Control(component, value)
{
	Console.print("Cutoff10: " + value);
};

Cutoff10.setControlCallback(onCutoff10Control);

const var Attack11 = Content.addKnob("Attack11", 204, 457);
Attack11.set("max", 24.0);
Attack11.set("middlePosition", 0.0);

inline function onAttack11Control(component, value)
{
	BassSustainSampler.setAttribute(BassSustainSampler.Bypass, value);
};

Attack11.setControlCallback(onAttack11Control);

const var Image12 = Content.addImage("Image12", 655, 81);
Image12.set("fileName", "{PROJECT_FOLDER}logo.png");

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
	if (v < 20)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + -12, v, 0);
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
