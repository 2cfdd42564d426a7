Content.makeFrontInterface(700, 400);

include("Helpers.js");

const var BellsSpiccatoSampler = Synth.getSampler("Bells Spiccato");

const var Panel1 = Content.addPanel("Panel1", 421, 142);
Panel1.set("width", 102);
Panel1.set("allowCallbacks", "Clicks & Hover");
Panel1.set("height", 75);
Panel1.set("bgColour", 0x671A218A);

const var Panel2 = Content.addPanel("Panel2", 551, 270);
Panel2.set("height", 300);

const var Rate3 = Content.addButton("Rate3", 53, 15);
Rate3.set("text", "Rate");

inline function onRate3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsSpiccatoSampler.setAttribute(0, v);
};

Rate3.setControlCallback(onRate3Control);

const var Legato4 = Content.addKnob("Legato4", 210, 5);
Legato4.set("stepSize", 0.1);
Legato4.set("min", -24.0);
Legato4.set("max", 24.0);

inline function onLegato4Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsSpiccatoSampler.setAttribute(0, v);
};

Legato4.setControlCallback(onLegato4Control);

const var Image5 = Content.addImage("Image5", 274, 183);
Image5.set("allowCallbacks", "No Callbacks");

const var Label6 = Content.addLabel("Label6", 29, 259);
Label6.set("alignment", "centred");
Label6.set("editable", false);
Label6.set("fontSize", 16);

const var Delay7 = Content.addButton("Delay7", 276, 250);
Delay7.set("isMomentary", 0);

inline function onDelay7Control(component, value)
{
	if (value)
		BellsSpiccatoSampler.setAttribute(1, 1.0);
	else
		BellsSpiccatoSampler.setAttribute(1, 0.0);
};

Delay7.setControlCallback(onDelay7Control);

const var Image8 = Content.addImage("Image8", 165, 5);
Image8.set("fileName", "{PROJECT_FOLDER}logo.png");
Image8.set("allowCallbacks", "No Callbacks");

const var Width9 = Content.addKnob("Width9", 176, 144);
Width9.set("middlePosition", 0.25);
Width9.set("style", "Horizontal");
Width9.set("max", 1.0);
Width9.set("text", "Width");
Width9.set("stepSize", 0.1);

inline function onWidth9Control(component, value)
{
	BellsSpiccatoSampler.setBypassed(!value);
};

Width9.setControlCallback(onWidth9Control);

const var ComboBox10 = Content.addComboBox("ComboBox10", 62, 202);
ComboBox10.set("items", "Open\nSpiccato\nSustain\nLong\nMuted");

inline function onComboBox10Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsSpiccatoSampler.setAttribute(0, v);
};

ComboBox10.setControlCallback(onComboBox10Control);

const var Image11 = Content.addImage("Image11", 172, 165);
Image11.set("allowCallbacks", "No Callbacks");
Image11.set("fileName", "{PROJECT_FOLDER}button.png");

const var Width12 = Content.addButton("Width12", 283, 37);
Width12.set("isMomentary", 0);

inline function onWidth12Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsSpiccatoSampler.setAttribute(0, v);
};

Width12.setControlCallback(onWidth12Control);

const var Label13 = Content.addLabel("Label13", 221, 138);
Label13.set("editable", false);

const var Width14 = Content.addButton("Width14", 31, 126);
Width14.set("text", "Width");
Width14.set("radioGroup", 0);

inline function onWidth14Control(component, value)
{
	if (value)
		BellsSpiccatoSampler.setAttribute(1, 1.0);
	else
		BellsSpiccatoSampler.setAttribute(1, 0.0);
};

Width14.setControlCallback(onWidth14Control);

const var Panel15 = Content.addPanel("Panel15", 0, 0);
Panel15.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.32));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	local v = Message.getVelocity();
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
 
