Content.makeFrontInterface(800, 450);

include("LookAndFeel.js");

const var DrumsSoftEffect = Synth.getEffect("Drums Soft");
const var ViolinsHardChildSynth = Synth.getChildSynth("Violins Hard");
const var GlassShortEffect = Synth.getEffect("Glass Short");

const var Cutoff1 = Content.addKnob("Cutoff1", 449, 383);
Cutoff1.set("text", "Cutoff");
Cutoff1.set("min", -100.0);
Cutoff1.set("middlePosition", -25.0);
Cutoff1.set("stepSize", 1);
Cutoff1.set("max", 0.0);

inline function onCutoff1Control(component, value)
{
	DrumsSoftEffect.setBypassed(!value);
};

Cutoff1.setControlCallback(onCutoff1Control);

const var Label2 = Content.addLabel("Label2", 6, 122);
Label2.set("alignment", "centred");
Label2.set("editable", false);
Label2.set("fontSize", 14);
Label2.set("text", "Dust");

const var Label3 = Content.addLabel("Label3", 172, 178);
Label3.set("text", "Frost");

const var Depth4 = Content.addKnob("Depth4", 467, 231);
Depth4.set("text", "Depth");
Depth4.set("mode", "Time");
Depth4.set("middlePosition", 0.25);
Depth4.set("style", "Knob");

inline function onDepth4Control(component, value)
{
	Console.print("Depth4: " + value);
};

Depth4.setControlCallback(onDepth4Control);

const var Pan5 = Content.addKnob("Pan5", 142, 28);
Pan5.set("text", "Pan");
Pan5.set("stepSize", 0.1);
Pan5.set("max", 1.0);
Pan5.set("min", 0.0);

inline function onPan5Control(component, value)
{
	ViolinsHardChildSynth.setBypassed(!value);
};

Pan5.setControlCallback(onPan5Control);

const var Image6 = Content.addImage("Image6", 34, 41);
Image6.set("allowCallbacks", "No Callbacks");
Image6.set("fileName", "{PROJECT_FOLDER}background.png");

const var Image7 = Content.addImage("Image7", 385, 317);
Image7.set("allowCallbacks", "No Callbacks");
Image7.set("fileName", "{PROJECT_FOLDER}background.png");

const var Panel8 = Content.addPanel("Panel8", 383, 384);
Panel8.set("height", 137);
Panel8.set("allowCallbacks", "Clicks & Hover");
Panel8.set("bgColour", 0x4328D8C6);

const var Delay9 = Content.addKnob("Delay9", 215, 30);
Delay9.set("min", 0.0);
Delay9.set("max", 1.0);
Delay9.set("mode", "Pan");
Delay9.set("middlePosition", 0.25);
Delay9.set("style", "Horizontal");

inline function onDelay9Control(component, value)
{
	if (value)
		GlassShortEffect.setAttribute(1, 1.0);
	else
		GlassShortEffect.setAttribute(1, 0.0);
};

Delay9.setControlCallback(onDelay9Control);

const var Panel10 = Content.addPanel("Panel10", 267, 248);
Panel10.set("allowCallbacks", "Clicks & Hover");
Panel10.set("width", 236);

const var Attack11 = Content.addKnob("Attack11", 435, 96);
Attack11.set("mode", "Linear");
Attack11.set("text", "Attack");
Attack11.set("max", 100.0);

inline function onAttack11Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DrumsSoftEffect.setAttribute(0, v);
};

Attack11.setControlCallback(onAttack11Control);

const var Panel4 = Content.addPanel("Panel4", 0, 0);
Panel4.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.84));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

Synth.startTimer(0.5);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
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
 
