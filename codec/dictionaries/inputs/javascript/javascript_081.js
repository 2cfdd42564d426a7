Content.makeFrontInterface(800, 450);

const var GlassSustainSampler = Synth.getSampler("Glass Sustain");
const var PianoTremoloModulator = Synth.getModulator("Piano Tremolo");
const var BrassStaccatoMidiProcessor = Synth.getMidiProcessor("Brass Staccato");
const var PadTremoloChildSynth = Synth.getChildSynth("Pad Tremolo");

const var Depth1 = Content.addKnob("Depth1", 182, 11);
Depth1.set("stepSize", 0.1);
Depth1.set("style", "Horizontal");
Depth1.set("min", -100.0);
Depth1.set("mode", "Linear");

inline function onDepth1Control(component, value)
{
	if (value)
		PianoTremoloModulator.setAttribute(1, 1.0);
	else
		PianoTremoloModulator.setAttribute(1, 0.0);
};

Depth1.setControlCallback(onDepth1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 327, 97);
ComboBox2.set("items", "Pizzicato\nSustain\nShort\nSwell");

inline function onComboBox2Control(component, value)
{
	PianoTremoloModulator.setAttribute(PianoTremoloModulator.Mix, value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Cutoff3 = Content.addKnob("Cutoff3", 195, 366);
Cutoff3.set("text", "Cutoff");
Cutoff3.set("min", -24.0);
Cutoff3.set("stepSize", 1);
Cutoff3.set("style", "Horizontal");
Cutoff3.set("middlePosition", 0.0);
Cutoff3.set("mode", "Pan");

inline function onCutoff3Control(component, value)
{
	Console.print("Cutoff3: " + value);
};

Cutoff3.setControlCallback(onCutoff3Control);

const var Label4 = Content.addLabel("Label4", 271, 181);
Label4.set("text", "Ghost");
Label4.set("alignment", "centred");
Label4.set("editable", false);
Label4.set("fontSize", 16);

const var Image5 = Content.addImage("Image5", 380, 369);
Image5.set("fileName", "{PROJECT_FOLDER}background.png");
Image5.set("allowCallbacks", "No Callbacks");

const var Tone6 = Content.addKnob("Tone6", 107, 63);
Tone6.set("middlePosition", -25.0);
Tone6.set("text", "Tone");

inline function onTone6Control(component, value)
{
	if (value)
		GlassSustainSampler.setAttribute(1, 1.0);
	else
		GlassSustainSampler.setAttribute(1, 0.0);
};

Tone6.setControlCallback(onTone6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 69, 134);
ComboBox7.set("items", "Pizzicato\nShort\nLegato\nSpiccato");
ComboBox7.set("defaultValue", 1);

inline function onComboBox7Control(component, value)
{
	GlassSustainSampler.setBypassed(!value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Panel2 = Content.addPanel("Panel2", 0, 0);
Panel2.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.74));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	Console.print("Note: " + n);
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
	Synth.addNoteOn(1, n + 12, v, 0);
	if (v < 11)
		Message.ignoreEvent(true);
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
}
 
