Content.makeFrontInterface(800, 450);

include("Helpers.js");

const var ChoirShortSampler = Synth.getSampler("Choir Short");

const var Panel1 = Content.addPanel("Panel1", 220, 327);
Panel1.set("width", 358);
Panel1.set("bgColour", 0x8863DD51);
Panel1.set("allowCallbacks", "Clicks & Hover");
Panel1.set("height", 280);

const var Image2 = Content.addImage("Image2", 480, 353);
Image2.set("fileName", "{PROJECT_FOLDER}background.png");
Image2.set("allowCallbacks", "No Callbacks");

const var Rate3 = Content.addKnob("Rate3", 505, 78);
Rate3.set("text", "Rate");
Rate3.set("min", 0.0);
Rate3.set("style", "Knob");

inline function onRate3Control(component, value)
{
	ChoirShortSampler.setBypassed(!value);
};

Rate3.setControlCallback(onRate3Control);

const var Image4 = Content.addImage("Image4", 478, 179);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}logo.png");

const var ComboBox5 = Content.addComboBox("ComboBox5", 322, 282);
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	if (value)
		ChoirShortSampler.setAttribute(1, 1.0);
	else
		ChoirShortSampler.setAttribute(1, 0.0);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Image6 = Content.addImage("Image6", 359, 65);
Image6.set("fileName", "{PROJECT_FOLDER}knob_strip.png");
Image6.set("allowCallbacks", "No Callbacks");

const var Label7 = Content.addLabel("Label7", 361, 315);
Label7.set("alignment", "centred");

const var Sustain8 = Content.addButton("Sustain8", 506, 358);
Sustain8.set("radioGroup", 1);
Sustain8.set("isMomentary", 1);
Sustain8.set("text", "Sustain");

inline function onSustain8Control(component, value)
{
	ChoirShortSampler.setAttribute(ChoirShortSampler.Frequency, value);
};

Sustain8.setControlCallback(onSustain8Control);

const var Decay9 = Content.addKnob("Decay9", 16, 30);
Decay9.set("min", 0.0);

inline function onDecay9Control(component, value)
{
	ChoirShortSampler.setBypassed(!value);
};

Decay9.setControlCallback(onDecay9Control);

const var Panel10 = Content.addPanel("Panel10", 614, 200);
Panel10.set("height", 224);
Panel10.set("allowCallbacks", "Clicks & Hover");
Panel10.set("width", 379);

const var Glide11 = Content.addKnob("Glide11", 368, 164);
Glide11.set("stepSize", 0.01);
Glide11.set("max", 24.0);
Glide11.set("mode", "Decibel");

inline function onGlide11Control(component, value)
{
	Console.print("Glide11: " + value);
};

Glide11.setControlCallback(onGlide11Control);

function onNoteOn()
{
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
	if (v < 27)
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
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
