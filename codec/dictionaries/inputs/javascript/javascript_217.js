Content.makeFrontInterface(900, 600);

const var MarimbaPizzicatoChildSynth = Synth.getChildSynth("Marimba Pizzicato");
const var MusicBoxMutedEffect = Synth.getEffect("Music Box Muted");
const var MarimbaLegatoEffect = Synth.getEffect("Marimba Legato");

const var Legato1 = Content.addKnob("Legato1", 84, 115);
Legato1.set("stepSize", 0.01);
Legato1.set("min", 0.0);

inline function onLegato1Control(component, value)
{
	MusicBoxMutedEffect.setAttribute(MusicBoxMutedEffect.Attack, value);
};

Legato1.setControlCallback(onLegato1Control);

const var Mix2 = Content.addButton("Mix2", 290, 439);
Mix2.set("text", "Mix");

inline function onMix2Control(component, value)
{
	Console.print("Mix2: " + value);
};

Mix2.setControlCallback(onMix2Control);

const var Cutoff3 = Content.addKnob("Cutoff3", 714, 291);
Cutoff3.set("min", 0.0);
Cutoff3.set("stepSize", 0.1);
Cutoff3.set("max", 1.0);
Cutoff3.set("text", "Cutoff");

inline function onCutoff3Control(component, value)
{
	Console.print("Cutoff3: " + value);
};

Cutoff3.setControlCallback(onCutoff3Control);

const var Image4 = Content.addImage("Image4", 762, 528);
Image4.set("allowCallbacks", "No Callbacks");

const var Release5 = Content.addKnob("Release5", 355, 112);
Release5.set("min", -24.0);
Release5.set("style", "Horizontal");
Release5.set("middlePosition", 0.0);

inline function onRelease5Control(component, value)
{
	MusicBoxMutedEffect.setBypassed(!value);
};

Release5.setControlCallback(onRelease5Control);

const var Depth6 = Content.addKnob("Depth6", 777, 427);
Depth6.set("text", "Depth");
Depth6.set("max", 0.0);

inline function onDepth6Control(component, value)
{
	MarimbaLegatoEffect.setBypassed(!value);
};

Depth6.setControlCallback(onDepth6Control);

const var Depth7 = Content.addKnob("Depth7", 200, 157);
Depth7.set("style", "Horizontal");
Depth7.set("min", 0.0);
Depth7.set("text", "Depth");
Depth7.set("middlePosition", 0.25);

inline function onDepth7Control(component, value)
{
	MarimbaPizzicatoChildSynth.setBypassed(!value);
};

Depth7.setControlCallback(onDepth7Control);

const var Reverb8 = Content.addKnob("Reverb8", 96, 111);
Reverb8.set("middlePosition", 5000.0);
Reverb8.set("min", 0.0);
Reverb8.set("mode", "Decibel");
Reverb8.set("text", "Reverb");
Reverb8.set("stepSize", 0.01);
Reverb8.set("max", 20000.0);
Reverb8.set("style", "Vertical");

inline function onReverb8Control(component, value)
{
	MarimbaLegatoEffect.setAttribute(MarimbaLegatoEffect.Attack, value);
};

Reverb8.setControlCallback(onReverb8Control);

const var Panel11 = Content.addPanel("Panel11", 0, 0);
Panel11.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.2));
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
	local v = Message.getVelocity();
	Synth.addNoteOn(1, n + 12, v, 0);
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 87)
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
 
