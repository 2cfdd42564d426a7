Content.makeFrontInterface(1000, 650);

const var TextureSwellChildSynth = Synth.getChildSynth("Texture Swell");

const var Drive1 = Content.addKnob("Drive1", 707, 354);
Drive1.set("style", "Horizontal");
Drive1.set("min", -24.0);
Drive1.set("middlePosition", 0.0);
Drive1.set("max", 24.0);

inline function onDrive1Control(component, value)
{
	TextureSwellChildSynth.setBypassed(!value);
};

Drive1.setControlCallback(onDrive1Control);

const var Panel2 = Content.addPanel("Panel2", 798, 490);
Panel2.set("width", 194);

const var ComboBox3 = Content.addComboBox("ComboBox3", 401, 32);
ComboBox3.set("items", "Pizzicato\nSwell\nShort");

inline function onComboBox3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSwellChildSynth.setAttribute(0, v);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Cutoff4 = Content.addButton("Cutoff4", 10, 370);
Cutoff4.set("radioGroup", 0);
Cutoff4.set("isMomentary", 0);
Cutoff4.set("text", "Cutoff");

inline function onCutoff4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSwellChildSynth.setAttribute(0, v);
};

Cutoff4.setControlCallback(onCutoff4Control);

const var Cutoff5 = Content.addKnob("Cutoff5", 398, 60);
Cutoff5.set("style", "Knob");
Cutoff5.set("middlePosition", 25.0);
Cutoff5.set("stepSize", 0.1);
Cutoff5.set("mode", "Frequency");

inline function onCutoff5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSwellChildSynth.setAttribute(0, v);
};

Cutoff5.setControlCallback(onCutoff5Control);

const var ComboBox6 = Content.addComboBox("ComboBox6", 800, 127);
ComboBox6.set("items", "Sustain\nOpen\nSpiccato\nPizzicato\nTremolo");

inline function onComboBox6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	TextureSwellChildSynth.setAttribute(0, v);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Width7 = Content.addKnob("Width7", 10, 523);
Width7.set("max", 1.0);
Width7.set("stepSize", 1);
Width7.set("style", "Knob");
Width7.set("mode", "Pan");
Width7.set("min", 0.0);

inline function onWidth7Control(component, value)
{
	if (value)
		TextureSwellChildSynth.setAttribute(1, 1.0);
	else
		TextureSwellChildSynth.setAttribute(1, 0.0);
};

Width7.setControlCallback(onWidth7Control);

const var Panel8 = Content.addPanel("Panel8", 56, 151);
Panel8.set("bgColour", 0xBDC71F2B);

const var Image9 = Content.addImage("Image9", 631, 529);
Image9.set("allowCallbacks", "No Callbacks");
Image9.set("fileName", "{PROJECT_FOLDER}button.png");

const var Panel10 = Content.addPanel("Panel10", 293, 374);
Panel10.set("allowCallbacks", "Clicks & Hover");
Panel10.set("bgColour", 0xF888E2BD);
Panel10.set("width", 110);
Panel10.set("height", 70);

const var Label11 = Content.addLabel("Label11", 460, 122);
Label11.set("text", "Dust");

Synth.startTimer(0.5);

function onNoteOn()
{
	Console.print("Note: " + n);
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
}
 
function onController()
{
	if (Message.getControllerNumber() == 120)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	
}
 
