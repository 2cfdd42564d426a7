Content.makeFrontInterface(600, 500);

const var TextureStaccatoSampler = Synth.getSampler("Texture Staccato");
const var TexturePizzicatoMidiProcessor = Synth.getMidiProcessor("Texture Pizzicato");
const var StringsMutedMidiProcessor = Synth.getMidiProcessor("Strings Muted");
const var StringsPizzicatoModulator = Synth.getModulator("Strings Pizzicato");

const var Label1 = Content.addLabel("Label1", 364, 7);
Label1.set("text", "Cloud");

const var Cutoff2 = Content.addKnob("Cutoff2", 66, 257);
Cutoff2.set("stepSize", 0.1);
Cutoff2.set("text", "Cutoff");
Cutoff2.set("middlePosition", 0.0);
Cutoff2.set("mode", "Pan");
Cutoff2.set("min", -24.0);

inline function onCutoff2Control(component, value)
{
	Console.print("Cutoff2: " + value);
};

Cutoff2.setControlCallback(onCutoff2Control);

const var Volume3 = Content.addKnob("Volume3", 367, 33);
Volume3.set("middlePosition", 25.0);
Volume3.set("max", 100.0);
Volume3.set("stepSize", 1);

inline function onVolume3Control(component, value)
{
	if (value)
		StringsMutedMidiProcessor.setAttribute(1, 1.0);
	else
		StringsMutedMidiProcessor.setAttribute(1, 0.0);
};

Volume3.setControlCallback(onVolume3Control);

const var Image4 = Content.addImage("Image4", 37, 43);
Image4.set("allowCallbacks", "No Callbacks");

const var Pan5 = Content.addKnob("Pan5", 441, 139);
Pan5.set("stepSize", 0.1);
Pan5.set("text", "Pan");
Pan5.set("max", 0.0);
Pan5.set("style", "Knob");

inline function onPan5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureStaccatoSampler.setAttribute(0, v);
};

Pan5.setControlCallback(onPan5Control);

const var Panel14 = Content.addPanel("Panel14", 0, 0);
Panel14.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.89));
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

Synth.startTimer(1.0);

function onNoteOn()
{
	Synth.addNoteOn(1, n + 12, v, 0);
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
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
 
