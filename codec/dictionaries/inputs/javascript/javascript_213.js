Content.makeFrontInterface(600, 500);

const var VoicePizzicatoChildSynth = Synth.getChildSynth("Voice Pizzicato");
const var MusicBoxSwellModulator = Synth.getModulator("Music Box Swell");
const var GuitarOpenModulator = Synth.getModulator("Guitar Open");
const var GuitarTremoloModulator = Synth.getModulator("Guitar Tremolo");

const var Panel1 = Content.addPanel("Panel1", 185, 197);
Panel1.set("height", 228);
Panel1.set("bgColour", 0xEBD8FC3F);
Panel1.set("allowCallbacks", "Clicks & Hover");
Panel1.set("width", 171);

const var Glide2 = Content.addKnob("Glide2", 256, 126);
Glide2.set("style", "Vertical");
Glide2.set("stepSize", 0.1);

inline function onGlide2Control(component, value)
{
	VoicePizzicatoChildSynth.setBypassed(!value);
};

Glide2.setControlCallback(onGlide2Control);

const var Tone3 = Content.addKnob("Tone3", 273, 151);
Tone3.set("middlePosition", 5000.0);
Tone3.set("max", 20000.0);

inline function onTone3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MusicBoxSwellModulator.setAttribute(0, v);
};

Tone3.setControlCallback(onTone3Control);

const var Attack4 = Content.addButton("Attack4", 224, 192);
Attack4.set("isMomentary", 1);
Attack4.set("text", "Attack");
Attack4.set("radioGroup", 3);

inline function onAttack4Control(component, value)
{
	if (value)
		VoicePizzicatoChildSynth.setAttribute(1, 1.0);
	else
		VoicePizzicatoChildSynth.setAttribute(1, 0.0);
};

Attack4.setControlCallback(onAttack4Control);

const var Drive5 = Content.addKnob("Drive5", 462, 135);
Drive5.set("min", -100.0);
Drive5.set("mode", "Linear");

inline function onDrive5Control(component, value)
{
	MusicBoxSwellModulator.setBypassed(!value);
};

Drive5.setControlCallback(onDrive5Control);

const var Pan6 = Content.addKnob("Pan6", 364, 109);
Pan6.set("mode", "NormalizedPercentage");
Pan6.set("middlePosition", -25.0);
Pan6.set("stepSize", 1);
Pan6.set("text", "Pan");

inline function onPan6Control(component, value)
{
	MusicBoxSwellModulator.setBypassed(!value);
};

Pan6.setControlCallback(onPan6Control);

const var Image7 = Content.addImage("Image7", 167, 375);
Image7.set("fileName", "{PROJECT_FOLDER}button.png");

const var Panel19 = Content.addPanel("Panel19", 0, 0);
Panel19.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.2));
	g.setFont("Oxygen", 12);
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
	Synth.addNoteOn(1, n + 12, v, 0);
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
	if (v < 37)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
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
 
