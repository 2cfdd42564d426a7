Content.makeFrontInterface(600, 500);

const var GuitarSwellSampler = Synth.getSampler("Guitar Swell");
const var CelestaHardModulator = Synth.getModulator("Celesta Hard");
const var HarpSpiccatoChildSynth = Synth.getChildSynth("Harp Spiccato");
const var GlassMutedChildSynth = Synth.getChildSynth("Glass Muted");

const var Attack1 = Content.addKnob("Attack1", 89, 308);
Attack1.set("text", "Attack");
Attack1.set("min", 0.0);
Attack1.set("mode", "Linear");
Attack1.set("middlePosition", 5000.0);

inline function onAttack1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	HarpSpiccatoChildSynth.setAttribute(0, v);
};

Attack1.setControlCallback(onAttack1Control);

const var Width2 = Content.addKnob("Width2", 25, 212);
Width2.set("style", "Horizontal");
Width2.set("min", 0.0);
Width2.set("text", "Width");
Width2.set("stepSize", 0.1);
Width2.set("middlePosition", 0.25);

inline function onWidth2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarSwellSampler.setAttribute(0, v);
};

Width2.setControlCallback(onWidth2Control);

const var Label3 = Content.addLabel("Label3", 476, 153);
Label3.set("alignment", "centred");
Label3.set("text", "Velvet");
Label3.set("fontSize", 12);
Label3.set("editable", false);

const var ComboBox4 = Content.addComboBox("ComboBox4", 41, 265);
ComboBox4.set("defaultValue", 1);

inline function onComboBox4Control(component, value)
{
	CelestaHardModulator.setAttribute(CelestaHardModulator.Frequency, value);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Panel16 = Content.addPanel("Panel16", 0, 0);
Panel16.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.14));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	local v = Message.getVelocity();
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 25)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	
}
 
