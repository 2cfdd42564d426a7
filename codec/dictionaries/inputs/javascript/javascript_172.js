Content.makeFrontInterface(800, 450);

const var BellsHardModulator = Synth.getModulator("Bells Hard");

const var Depth1 = Content.addButton("Depth1", 388, 202);
Depth1.set("radioGroup", 3);
Depth1.set("text", "Depth");

inline function onDepth1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BellsHardModulator.setAttribute(0, v);
};

Depth1.setControlCallback(onDepth1Control);

const var Mix2 = Content.addKnob("Mix2", 238, 260);
Mix2.set("middlePosition", 0.25);
Mix2.set("min", 0.0);

inline function onMix2Control(component, value)
{
	BellsHardModulator.setBypassed(!value);
};

Mix2.setControlCallback(onMix2Control);

const var Width3 = Content.addKnob("Width3", 263, 114);
Width3.set("max", 100.0);
Width3.set("min", 0.0);
Width3.set("style", "Horizontal");

inline function onWidth3Control(component, value)
{
	if (value)
		BellsHardModulator.setAttribute(1, 1.0);
	else
		BellsHardModulator.setAttribute(1, 0.0);
};

Width3.setControlCallback(onWidth3Control);

const var Image4 = Content.addImage("Image4", 206, 330);
Image4.set("allowCallbacks", "No Callbacks");

const var Label5 = Content.addLabel("Label5", 86, 157);
Label5.set("alignment", "centred");
Label5.set("fontSize", 24);

const var Tone6 = Content.addKnob("Tone6", 134, 364);
Tone6.set("style", "Vertical");
Tone6.set("stepSize", 0.1);

inline function onTone6Control(component, value)
{
	BellsHardModulator.setAttribute(BellsHardModulator.Gain, value);
};

Tone6.setControlCallback(onTone6Control);

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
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
 
