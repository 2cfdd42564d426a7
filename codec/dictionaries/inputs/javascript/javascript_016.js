Content.makeFrontInterface(800, 450);

include("Presets.js");

const var FluteLegatoEffect = Synth.getEffect("Flute Legato");
const var SynthLeadLongModulator = Synth.getModulator("Synth Lead Long");
const var StringsShortModulator = Synth.getModulator("Strings Short");
const var DulcimerLongEffect = Synth.getEffect("Dulcimer Long");

const var Panel1 = Content.addPanel("Panel1", 348, 80);
Panel1.set("width", 399);
Panel1.set("bgColour", 0x3804ECA6);

const var Cutoff2 = Content.addButton("Cutoff2", 532, 83);
Cutoff2.set("isMomentary", 0);
Cutoff2.set("radioGroup", 1);

inline function onCutoff2Control(component, value)
{
	DulcimerLongEffect.setAttribute(DulcimerLongEffect.Bypass, value);
};

Cutoff2.setControlCallback(onCutoff2Control);

const var ComboBox3 = Content.addComboBox("ComboBox3", 425, 68);
ComboBox3.set("items", "Spiccato\nMuted\nShort\nStaccato\nOpen\nTremolo");
ComboBox3.set("defaultValue", 1);

inline function onComboBox3Control(component, value)
{
	Console.print("ComboBox3: " + value);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Drive4 = Content.addButton("Drive4", 79, 162);
Drive4.set("radioGroup", 1);

inline function onDrive4Control(component, value)
{
	if (value)
		DulcimerLongEffect.setAttribute(1, 1.0);
	else
		DulcimerLongEffect.setAttribute(1, 0.0);
};

Drive4.setControlCallback(onDrive4Control);

const var Panel5 = Content.addPanel("Panel5", 50, 25);
Panel5.set("width", 294);
Panel5.set("bgColour", 0xD49B5D48);
Panel5.set("height", 179);

const var ComboBox6 = Content.addComboBox("ComboBox6", 45, 144);
ComboBox6.set("items", "Legato\nLong\nHard");
ComboBox6.set("defaultValue", 1);

inline function onComboBox6Control(component, value)
{
	FluteLegatoEffect.setAttribute(FluteLegatoEffect.Bypass, value);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 88, 78);
ComboBox7.set("defaultValue", 1);
ComboBox7.set("items", "Release\nTremolo\nStaccato");

inline function onComboBox7Control(component, value)
{
	DulcimerLongEffect.setBypassed(!value);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Panel8 = Content.addPanel("Panel8", 623, 105);
Panel8.set("bgColour", 0x45FB1452);
Panel8.set("width", 307);
Panel8.set("height", 122);

const var Sustain9 = Content.addKnob("Sustain9", 616, 40);
Sustain9.set("text", "Sustain");
Sustain9.set("min", 0.0);
Sustain9.set("max", 100.0);
Sustain9.set("style", "Vertical");

inline function onSustain9Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteLegatoEffect.setAttribute(0, v);
};

Sustain9.setControlCallback(onSustain9Control);

const var Label10 = Content.addLabel("Label10", 389, 67);
Label10.set("editable", false);
Label10.set("text", "Velvet");
Label10.set("alignment", "centred");
Label10.set("fontSize", 12);

const var ComboBox11 = Content.addComboBox("ComboBox11", 611, 79);
ComboBox11.set("defaultValue", 1);

inline function onComboBox11Control(component, value)
{
	SynthLeadLongModulator.setAttribute(SynthLeadLongModulator.Release, value);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Label12 = Content.addLabel("Label12", 555, 225);
Label12.set("editable", false);
Label12.set("text", "Glow");
Label12.set("fontSize", 14);

const var Panel13 = Content.addPanel("Panel13", 329, 90);
Panel13.set("bgColour", 0xD42324C8);
Panel13.set("allowCallbacks", "Clicks & Hover");
Panel13.set("width", 185);

const var ComboBox14 = Content.addComboBox("ComboBox14", 509, 177);
ComboBox14.set("items", "Soft\nSpiccato\nSustain\nLong\nMuted\nOpen");
ComboBox14.set("defaultValue", 1);

inline function onComboBox14Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteLegatoEffect.setAttribute(0, v);
};

ComboBox14.setControlCallback(onComboBox14Control);

const var Panel4 = Content.addPanel("Panel4", 0, 0);
Panel4.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.95));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

Synth.startTimer(0.5);

function onNoteOn()
{
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 5)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
