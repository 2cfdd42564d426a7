Content.makeFrontInterface(600, 500);

include("Sequencer.js");

const var DulcimerSwellEffect = Synth.getEffect("Dulcimer Swell");
const var PianoSoftMidiProcessor = Synth.getMidiProcessor("Piano Soft");

const var Depth1 = Content.addKnob("Depth1", 499, 129);
Depth1.set("min", -100.0);
Depth1.set("style", "Vertical");
Depth1.set("mode", "Time");
Depth1.set("stepSize", 0.01);
Depth1.set("max", 0.0);
Depth1.set("text", "Depth");
Depth1.set("middlePosition", -25.0);

inline function onDepth1Control(component, value)
{
	Console.print("Depth1: " + value);
};

Depth1.setControlCallback(onDepth1Control);

const var Image2 = Content.addImage("Image2", 482, 207);
Image2.set("fileName", "{PROJECT_FOLDER}button.png");
Image2.set("allowCallbacks", "No Callbacks");

const var Glide3 = Content.addKnob("Glide3", 313, 199);
Glide3.set("min", 0.0);
Glide3.set("middlePosition", 5000.0);
Glide3.set("text", "Glide");
Glide3.set("style", "Knob");
Glide3.set("stepSize", 1);
Glide3.set("mode", "NormalizedPercentage");

inline function onGlide3Control(component, value)
{
	Console.print("Glide3: " + value);
};

Glide3.setControlCallback(onGlide3Control);

const var Panel4 = Content.addPanel("Panel4", 149, 17);
Panel4.set("width", 231);
Panel4.set("height", 105);

const var Cutoff5 = Content.addKnob("Cutoff5", 486, 142);
Cutoff5.set("mode", "Time");
Cutoff5.set("text", "Cutoff");

inline function onCutoff5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	PianoSoftMidiProcessor.setAttribute(0, v);
};

Cutoff5.setControlCallback(onCutoff5Control);

const var Panel6 = Content.addPanel("Panel6", 214, 67);
Panel6.set("allowCallbacks", "Clicks & Hover");
Panel6.set("height", 73);
Panel6.set("width", 257);

const var Label7 = Content.addLabel("Label7", 141, 235);
Label7.set("fontSize", 24);
Label7.set("alignment", "centred");
Label7.set("editable", false);
Label7.set("text", "Velvet");

const var Label8 = Content.addLabel("Label8", 353, 205);
Label8.set("text", "Hollow");
Label8.set("alignment", "centred");
Label8.set("fontSize", 18);

const var Rate9 = Content.addButton("Rate9", 146, 208);
Rate9.set("radioGroup", 2);
Rate9.set("isMomentary", 0);
Rate9.set("text", "Rate");

inline function onRate9Control(component, value)
{
	if (value)
		PianoSoftMidiProcessor.setAttribute(1, 1.0);
	else
		PianoSoftMidiProcessor.setAttribute(1, 0.0);
};

Rate9.setControlCallback(onRate9Control);

const var Depth10 = Content.addButton("Depth10", 118, 357);
Depth10.set("text", "Depth");
Depth10.set("radioGroup", 0);
Depth10.set("isMomentary", 1);

inline function onDepth10Control(component, value)
{
	PianoSoftMidiProcessor.setAttribute(PianoSoftMidiProcessor.Release, value);
};

Depth10.setControlCallback(onDepth10Control);

const var Panel11 = Content.addPanel("Panel11", 153, 371);
Panel11.set("width", 323);

const var ComboBox12 = Content.addComboBox("ComboBox12", 194, 232);
ComboBox12.set("items", "Tremolo\nSpiccato\nShort");
ComboBox12.set("defaultValue", 1);

inline function onComboBox12Control(component, value)
{
	DulcimerSwellEffect.setAttribute(DulcimerSwellEffect.Bypass, value);
};

ComboBox12.setControlCallback(onComboBox12Control);

const var Legato13 = Content.addKnob("Legato13", 217, 398);
Legato13.set("max", 0.0);
Legato13.set("mode", "Frequency");
Legato13.set("style", "Knob");

inline function onLegato13Control(component, value)
{
	if (value)
		DulcimerSwellEffect.setAttribute(1, 1.0);
	else
		DulcimerSwellEffect.setAttribute(1, 0.0);
};

Legato13.setControlCallback(onLegato13Control);

const var Panel14 = Content.addPanel("Panel14", 410, 194);
Panel14.set("bgColour", 0x4CAB26B3);
Panel14.set("allowCallbacks", "Clicks & Hover");

const var Panel4 = Content.addPanel("Panel4", 0, 0);
Panel4.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.71));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 98)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
