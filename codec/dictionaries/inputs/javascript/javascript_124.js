Content.makeFrontInterface(800, 450);

include("Helpers.js");

const var OrganStaccatoMidiProcessor = Synth.getMidiProcessor("Organ Staccato");

const var Width1 = Content.addKnob("Width1", 416, 387);
Width1.set("style", "Knob");

inline function onWidth1Control(component, value)
{
	OrganStaccatoMidiProcessor.setBypassed(!value);
};

Width1.setControlCallback(onWidth1Control);

const var Width2 = Content.addKnob("Width2", 596, 255);
Width2.set("stepSize", 0.1);
Width2.set("middlePosition", 0.0);
Width2.set("max", 24.0);
Width2.set("min", -24.0);
Width2.set("mode", "Pan");

inline function onWidth2Control(component, value)
{
	OrganStaccatoMidiProcessor.setBypassed(!value);
};

Width2.setControlCallback(onWidth2Control);

const var Volume3 = Content.addKnob("Volume3", 450, 237);
Volume3.set("style", "Knob");
Volume3.set("middlePosition", 0.0);
Volume3.set("max", 24.0);
Volume3.set("text", "Volume");

inline function onVolume3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	OrganStaccatoMidiProcessor.setAttribute(0, v);
};

Volume3.setControlCallback(onVolume3Control);

const var Label4 = Content.addLabel("Label4", 234, 81);
Label4.set("editable", false);

const var Rate5 = Content.addKnob("Rate5", 283, 329);
Rate5.set("stepSize", 0.01);
Rate5.set("text", "Rate");

inline function onRate5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	OrganStaccatoMidiProcessor.setAttribute(0, v);
};

Rate5.setControlCallback(onRate5Control);

const var Image6 = Content.addImage("Image6", 428, 65);
Image6.set("fileName", "{PROJECT_FOLDER}logo.png");

function onNoteOn()
{
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
	Synth.addNoteOn(1, n + 7, v, 0);
	if (v < 34)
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
	local pos = Engine.getHostBpm();
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
