Content.makeFrontInterface(900, 600);

include("Sequencer.js");

const var SynthLeadOpenSampler = Synth.getSampler("Synth Lead Open");

const var Panel1 = Content.addPanel("Panel1", 559, 7);
Panel1.set("bgColour", 0xBFB7D278);
Panel1.set("height", 171);

const var Image2 = Content.addImage("Image2", 159, 405);
Image2.set("allowCallbacks", "No Callbacks");

const var Image3 = Content.addImage("Image3", 231, 268);
Image3.set("fileName", "{PROJECT_FOLDER}button.png");
Image3.set("allowCallbacks", "No Callbacks");

const var Volume4 = Content.addButton("Volume4", 73, 481);
Volume4.set("radioGroup", 3);

inline function onVolume4Control(component, value)
{
	SynthLeadOpenSampler.setAttribute(SynthLeadOpenSampler.Release, value);
};

Volume4.setControlCallback(onVolume4Control);

const var Decay5 = Content.addKnob("Decay5", 251, 195);
Decay5.set("stepSize", 0.01);
Decay5.set("mode", "Time");
Decay5.set("text", "Decay");
Decay5.set("style", "Vertical");

inline function onDecay5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadOpenSampler.setAttribute(0, v);
};

Decay5.setControlCallback(onDecay5Control);

const var Label6 = Content.addLabel("Label6", 117, 387);
Label6.set("alignment", "centred");
Label6.set("editable", false);
Label6.set("text", "Echo");
Label6.set("fontSize", 16);

const var Panel7 = Content.addPanel("Panel7", 139, 111);
Panel7.set("width", 360);
Panel7.set("allowCallbacks", "Clicks & Hover");
Panel7.set("height", 244);

const var ComboBox8 = Content.addComboBox("ComboBox8", 490, 90);
ComboBox8.set("items", "Pizzicato\nStaccato");

inline function onComboBox8Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadOpenSampler.setAttribute(0, v);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Cutoff9 = Content.addKnob("Cutoff9", 667, 428);
Cutoff9.set("max", 20000.0);
Cutoff9.set("middlePosition", 5000.0);

inline function onCutoff9Control(component, value)
{
	SynthLeadOpenSampler.setAttribute(SynthLeadOpenSampler.Frequency, value);
};

Cutoff9.setControlCallback(onCutoff9Control);

const var Depth10 = Content.addKnob("Depth10", 644, 276);
Depth10.set("mode", "Linear");

inline function onDepth10Control(component, value)
{
	SynthLeadOpenSampler.setAttribute(SynthLeadOpenSampler.Bypass, value);
};

Depth10.setControlCallback(onDepth10Control);

const var Label11 = Content.addLabel("Label11", 220, 410);
Label11.set("fontSize", 18);
Label11.set("editable", false);
Label11.set("alignment", "centred");

const var Image12 = Content.addImage("Image12", 176, 335);
Image12.set("allowCallbacks", "No Callbacks");

const var Label13 = Content.addLabel("Label13", 701, 110);
Label13.set("alignment", "centred");
Label13.set("fontSize", 24);
Label13.set("editable", false);

function onNoteOn()
{
	Synth.addNoteOn(1, n + 12, v, 0);
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
}
 
function onNoteOff()
{
	
}
 
function onController()
{
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
