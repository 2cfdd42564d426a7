Content.makeFrontInterface(1000, 650);

include("Keyboard.js");

const var GlassOpenChildSynth = Synth.getChildSynth("Glass Open");
const var OrganSustainChildSynth = Synth.getChildSynth("Organ Sustain");
const var StringsHardMidiProcessor = Synth.getMidiProcessor("Strings Hard");

const var ComboBox1 = Content.addComboBox("ComboBox1", 63, 22);
ComboBox1.set("items", "Muted\nSoft\nSpiccato\nOpen\nLegato");

inline function onComboBox1Control(component, value)
{
	Console.print("ComboBox1: " + value);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Image2 = Content.addImage("Image2", 805, 48);
Image2.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image2.set("allowCallbacks", "No Callbacks");

const var Drive3 = Content.addKnob("Drive3", 391, 512);
Drive3.set("max", 100.0);
Drive3.set("min", 0.0);
Drive3.set("style", "Horizontal");
Drive3.set("mode", "Linear");
Drive3.set("stepSize", 0.01);

inline function onDrive3Control(component, value)
{
	if (value)
		StringsHardMidiProcessor.setAttribute(1, 1.0);
	else
		StringsHardMidiProcessor.setAttribute(1, 0.0);
};

Drive3.setControlCallback(onDrive3Control);

const var Reverb4 = Content.addButton("Reverb4", 341, 301);
Reverb4.set("radioGroup", 3);
Reverb4.set("text", "Reverb");

inline function onReverb4Control(component, value)
{
	OrganSustainChildSynth.setBypassed(!value);
};

Reverb4.setControlCallback(onReverb4Control);

const var Depth5 = Content.addKnob("Depth5", 603, 69);
Depth5.set("middlePosition", 5000.0);
Depth5.set("mode", "Frequency");
Depth5.set("max", 20000.0);
Depth5.set("style", "Knob");
Depth5.set("stepSize", 0.1);

inline function onDepth5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	OrganSustainChildSynth.setAttribute(0, v);
};

Depth5.setControlCallback(onDepth5Control);

const var Label6 = Content.addLabel("Label6", 664, 311);
Label6.set("fontSize", 16);
Label6.set("editable", false);

const var Panel7 = Content.addPanel("Panel7", 57, 117);
Panel7.set("width", 153);
Panel7.set("allowCallbacks", "Clicks & Hover");
Panel7.set("bgColour", 0xB67C5403);

const var Panel8 = Content.addPanel("Panel8", 86, 286);
Panel8.set("height", 138);
Panel8.set("bgColour", 0x62BFC010);

const var Panel9 = Content.addPanel("Panel9", 0, 0);
Panel9.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.46));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

Synth.startTimer(1.0);

function onNoteOn()
{
	local v = Message.getVelocity();
	if (v < 10)
		Message.ignoreEvent(true);
	local n = Message.getNoteNumber();
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + -12, v, 0);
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
}
 
