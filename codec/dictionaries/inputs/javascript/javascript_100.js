Content.makeFrontInterface(900, 600);

const var OrganOpenSampler = Synth.getSampler("Organ Open");
const var VoiceSoftChildSynth = Synth.getChildSynth("Voice Soft");
const var SynthLeadReleaseEffect = Synth.getEffect("Synth Lead Release");
const var PianoReleaseSampler = Synth.getSampler("Piano Release");

const var Tone1 = Content.addKnob("Tone1", 138, 212);
Tone1.set("max", 0.0);
Tone1.set("min", -100.0);
Tone1.set("style", "Knob");
Tone1.set("text", "Tone");

inline function onTone1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoReleaseSampler.setAttribute(0, v);
};

Tone1.setControlCallback(onTone1Control);

const var Depth2 = Content.addButton("Depth2", 799, 223);
Depth2.set("isMomentary", 1);

inline function onDepth2Control(component, value)
{
	Console.print("Depth2: " + value);
};

Depth2.setControlCallback(onDepth2Control);

const var Panel3 = Content.addPanel("Panel3", 673, 321);
Panel3.set("allowCallbacks", "Clicks & Hover");
Panel3.set("height", 240);
Panel3.set("width", 332);
Panel3.set("bgColour", 0xA0DC2A57);

const var ComboBox4 = Content.addComboBox("ComboBox4", 504, 110);
ComboBox4.set("items", "Muted\nOpen\nSustain");

inline function onComboBox4Control(component, value)
{
	if (value)
		OrganOpenSampler.setAttribute(1, 1.0);
	else
		OrganOpenSampler.setAttribute(1, 0.0);
};

ComboBox4.setControlCallback(onComboBox4Control);

const var Image5 = Content.addImage("Image5", 219, 457);
Image5.set("fileName", "{PROJECT_FOLDER}button.png");

const var Panel6 = Content.addPanel("Panel6", 699, 434);
Panel6.set("height", 281);
Panel6.set("allowCallbacks", "Clicks & Hover");
Panel6.set("width", 290);
Panel6.set("bgColour", 0x8394694C);

const var Panel1 = Content.addPanel("Panel1", 0, 0);
Panel1.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.64));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	local v = Message.getVelocity();
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 7, v, 0);
	local n = Message.getNoteNumber();
	if (v < 30)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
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
	
}
 
