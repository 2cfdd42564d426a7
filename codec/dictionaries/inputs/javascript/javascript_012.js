Content.makeFrontInterface(800, 450);

include("Helpers.js");

const var GuitarSwellChildSynth = Synth.getChildSynth("Guitar Swell");

const var Sustain1 = Content.addButton("Sustain1", 333, 103);
Sustain1.set("isMomentary", 0);

inline function onSustain1Control(component, value)
{
	GuitarSwellChildSynth.setBypassed(!value);
};

Sustain1.setControlCallback(onSustain1Control);

const var Panel2 = Content.addPanel("Panel2", 163, 158);
Panel2.set("allowCallbacks", "Clicks & Hover");
Panel2.set("width", 364);

const var Panel3 = Content.addPanel("Panel3", 396, 118);
Panel3.set("height", 81);
Panel3.set("width", 105);
Panel3.set("bgColour", 0x532D4B71);

const var Label4 = Content.addLabel("Label4", 473, 211);
Label4.set("text", "Glow");
Label4.set("alignment", "centred");
Label4.set("editable", false);
Label4.set("fontSize", 24);

const var Label5 = Content.addLabel("Label5", 531, 264);
Label5.set("editable", false);

const var Label6 = Content.addLabel("Label6", 362, 309);
Label6.set("alignment", "centred");

const var Tone7 = Content.addKnob("Tone7", 209, 134);
Tone7.set("max", 24.0);
Tone7.set("style", "Knob");
Tone7.set("stepSize", 0.1);
Tone7.set("min", -24.0);
Tone7.set("text", "Tone");
Tone7.set("middlePosition", 0.0);

inline function onTone7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	GuitarSwellChildSynth.setAttribute(0, v);
};

Tone7.setControlCallback(onTone7Control);

const var Mix8 = Content.addButton("Mix8", 134, 67);
Mix8.set("text", "Mix");
Mix8.set("isMomentary", 1);
Mix8.set("radioGroup", 3);

inline function onMix8Control(component, value)
{
	GuitarSwellChildSynth.setBypassed(!value);
};

Mix8.setControlCallback(onMix8Control);

const var Image9 = Content.addImage("Image9", 471, 343);
Image9.set("allowCallbacks", "No Callbacks");
Image9.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Tone10 = Content.addKnob("Tone10", 61, 245);
Tone10.set("mode", "Time");
Tone10.set("middlePosition", -25.0);
Tone10.set("style", "Horizontal");

inline function onTone10Control(component, value)
{
	GuitarSwellChildSynth.setBypassed(!value);
};

Tone10.setControlCallback(onTone10Control);

const var Label11 = Content.addLabel("Label11", 212, 134);
Label11.set("editable", false);

const var Panel3 = Content.addPanel("Panel3", 0, 0);
Panel3.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.72));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	if (v < 39)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
	Synth.addNoteOn(1, n + 7, v, 0);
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
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
