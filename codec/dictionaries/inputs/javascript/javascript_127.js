Content.makeFrontInterface(700, 400);

include("LookAndFeel.js");

const var DulcimerMutedMidiProcessor = Synth.getMidiProcessor("Dulcimer Muted");
const var CelloTremoloMidiProcessor = Synth.getMidiProcessor("Cello Tremolo");
const var MarimbaLongMidiProcessor = Synth.getMidiProcessor("Marimba Long");

const var ComboBox1 = Content.addComboBox("ComboBox1", 376, 242);
ComboBox1.set("items", "Tremolo\nShort\nOpen\nLegato\nSpiccato");
ComboBox1.set("defaultValue", 1);

inline function onComboBox1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	CelloTremoloMidiProcessor.setAttribute(0, v);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Tone2 = Content.addButton("Tone2", 473, 321);
Tone2.set("isMomentary", 1);
Tone2.set("text", "Tone");

inline function onTone2Control(component, value)
{
	MarimbaLongMidiProcessor.setAttribute(MarimbaLongMidiProcessor.Mix, value);
};

Tone2.setControlCallback(onTone2Control);

const var Image3 = Content.addImage("Image3", 495, 101);
Image3.set("fileName", "{PROJECT_FOLDER}background.png");

const var Volume4 = Content.addKnob("Volume4", 464, 220);
Volume4.set("style", "Vertical");
Volume4.set("middlePosition", 25.0);
Volume4.set("mode", "NormalizedPercentage");
Volume4.set("min", 0.0);
Volume4.set("max", 100.0);

inline function onVolume4Control(component, value)
{
	if (value)
		DulcimerMutedMidiProcessor.setAttribute(1, 1.0);
	else
		DulcimerMutedMidiProcessor.setAttribute(1, 0.0);
};

Volume4.setControlCallback(onVolume4Control);

const var Legato5 = Content.addKnob("Legato5", 507, 56);
Legato5.set("stepSize", 1);
Legato5.set("style", "Vertical");
Legato5.set("middlePosition", 0.0);
Legato5.set("max", 24.0);
Legato5.set("min", -24.0);

inline function onLegato5Control(component, value)
{
	if (value)
		CelloTremoloMidiProcessor.setAttribute(1, 1.0);
	else
		CelloTremoloMidiProcessor.setAttribute(1, 0.0);
};

Legato5.setControlCallback(onLegato5Control);

const var Panel3 = Content.addPanel("Panel3", 0, 0);
Panel3.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.67));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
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
	if (Message.getControllerNumber() == 8)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
