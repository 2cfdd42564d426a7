Content.makeFrontInterface(600, 500);

const var DulcimerStaccatoSampler = Synth.getSampler("Dulcimer Staccato");
const var DrumsLegatoSampler = Synth.getSampler("Drums Legato");

const var Tone1 = Content.addButton("Tone1", 388, 315);
Tone1.set("radioGroup", 0);
Tone1.set("isMomentary", 1);

inline function onTone1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DulcimerStaccatoSampler.setAttribute(0, v);
};

Tone1.setControlCallback(onTone1Control);

const var Cutoff2 = Content.addKnob("Cutoff2", 213, 269);
Cutoff2.set("style", "Vertical");
Cutoff2.set("middlePosition", -25.0);
Cutoff2.set("mode", "Linear");
Cutoff2.set("text", "Cutoff");
Cutoff2.set("min", -100.0);
Cutoff2.set("max", 0.0);

inline function onCutoff2Control(component, value)
{
	DrumsLegatoSampler.setAttribute(DrumsLegatoSampler.Bypass, value);
};

Cutoff2.setControlCallback(onCutoff2Control);

const var Label3 = Content.addLabel("Label3", 399, 365);
Label3.set("alignment", "centred");
Label3.set("text", "Night");
Label3.set("fontSize", 18);

const var Image4 = Content.addImage("Image4", 124, 46);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}button.png");

const var Reverb5 = Content.addKnob("Reverb5", 101, 30);
Reverb5.set("style", "Horizontal");

inline function onReverb5Control(component, value)
{
	if (value)
		DrumsLegatoSampler.setAttribute(1, 1.0);
	else
		DrumsLegatoSampler.setAttribute(1, 0.0);
};

Reverb5.setControlCallback(onReverb5Control);

const var Panel6 = Content.addPanel("Panel6", 27, 279);
Panel6.set("allowCallbacks", "Clicks & Hover");

const var Panel1 = Content.addPanel("Panel1", 0, 0);
Panel1.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.44));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	Synth.addNoteOn(1, n + 12, v, 0);
	local n = Message.getNoteNumber();
	if (v < 8)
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
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
