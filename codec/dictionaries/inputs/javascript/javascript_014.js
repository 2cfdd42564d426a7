Content.makeFrontInterface(800, 450);

const var FeltPianoTremoloModulator = Synth.getModulator("Felt Piano Tremolo");
const var MusicBoxStaccatoSampler = Synth.getSampler("Music Box Staccato");
const var VoiceLongMidiProcessor = Synth.getMidiProcessor("Voice Long");

const var ComboBox1 = Content.addComboBox("ComboBox1", 41, 49);
ComboBox1.set("defaultValue", 1);
ComboBox1.set("items", "Open\nPizzicato\nRelease\nHard\nLegato\nSwell");

inline function onComboBox1Control(component, value)
{
	VoiceLongMidiProcessor.setAttribute(VoiceLongMidiProcessor.Attack, value);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Label2 = Content.addLabel("Label2", 422, 201);
Label2.set("alignment", "centred");
Label2.set("editable", false);
Label2.set("text", "Wire");

const var Mix3 = Content.addKnob("Mix3", 106, 68);
Mix3.set("text", "Mix");
Mix3.set("min", 0.0);
Mix3.set("stepSize", 1);

inline function onMix3Control(component, value)
{
	if (value)
		VoiceLongMidiProcessor.setAttribute(1, 1.0);
	else
		VoiceLongMidiProcessor.setAttribute(1, 0.0);
};

Mix3.setControlCallback(onMix3Control);

const var Panel16 = Content.addPanel("Panel16", 0, 0);
Panel16.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.54));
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
	Console.print("Note: " + n);
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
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
 
