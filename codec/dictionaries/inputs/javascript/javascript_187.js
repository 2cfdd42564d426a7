Content.makeFrontInterface(600, 500);

const var BellsSoftMidiProcessor = Synth.getMidiProcessor("Bells Soft");
const var GuitarSoftChildSynth = Synth.getChildSynth("Guitar Soft");
const var MarimbaOpenModulator = Synth.getModulator("Marimba Open");

const var Volume1 = Content.addKnob("Volume1", 264, 55);
Volume1.set("min", 0.0);
Volume1.set("style", "Knob");
Volume1.set("mode", "Time");
Volume1.set("stepSize", 0.1);

inline function onVolume1Control(component, value)
{
	if (value)
		GuitarSoftChildSynth.setAttribute(1, 1.0);
	else
		GuitarSoftChildSynth.setAttribute(1, 0.0);
};

Volume1.setControlCallback(onVolume1Control);

const var Volume2 = Content.addKnob("Volume2", 495, 72);
Volume2.set("min", 0.0);
Volume2.set("max", 1.0);
Volume2.set("style", "Horizontal");

inline function onVolume2Control(component, value)
{
	Console.print("Volume2: " + value);
};

Volume2.setControlCallback(onVolume2Control);

const var Pan3 = Content.addButton("Pan3", 417, 262);
Pan3.set("isMomentary", 0);

inline function onPan3Control(component, value)
{
	if (value)
		BellsSoftMidiProcessor.setAttribute(1, 1.0);
	else
		BellsSoftMidiProcessor.setAttribute(1, 0.0);
};

Pan3.setControlCallback(onPan3Control);

const var Image4 = Content.addImage("Image4", 242, 395);
Image4.set("allowCallbacks", "No Callbacks");

const var Panel5 = Content.addPanel("Panel5", 319, 294);
Panel5.set("allowCallbacks", "Clicks & Hover");
Panel5.set("width", 354);
Panel5.set("height", 71);
Panel5.set("bgColour", 0xE6F7E0A1);

const var Image6 = Content.addImage("Image6", 215, 97);
Image6.set("allowCallbacks", "No Callbacks");

const var Image7 = Content.addImage("Image7", 362, 175);
Image7.set("allowCallbacks", "No Callbacks");

const var Mix8 = Content.addKnob("Mix8", 258, 412);
Mix8.set("mode", "Time");

inline function onMix8Control(component, value)
{
	BellsSoftMidiProcessor.setAttribute(BellsSoftMidiProcessor.Bypass, value);
};

Mix8.setControlCallback(onMix8Control);

const var Label9 = Content.addLabel("Label9", 88, 170);
Label9.set("fontSize", 14);
Label9.set("text", "Glow");
Label9.set("alignment", "centred");
Label9.set("editable", false);

const var Panel13 = Content.addPanel("Panel13", 0, 0);
Panel13.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.6));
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
 
