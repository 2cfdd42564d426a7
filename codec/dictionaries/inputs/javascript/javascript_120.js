Content.makeFrontInterface(700, 400);

const var FeltPianoStaccatoModulator = Synth.getModulator("Felt Piano Staccato");
const var OrganReleaseSampler = Synth.getSampler("Organ Release");

const var ComboBox1 = Content.addComboBox("ComboBox1", 401, 293);
ComboBox1.set("items", "Sustain\nStaccato\nRelease");
ComboBox1.set("defaultValue", 1);

inline function onComboBox1Control(component, value)
{
	FeltPianoStaccatoModulator.setAttribute(FeltPianoStaccatoModulator.Frequency, value);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Image2 = Content.addImage("Image2", 292, 208);
Image2.set("fileName", "{PROJECT_FOLDER}logo.png");
Image2.set("allowCallbacks", "No Callbacks");

const var ComboBox3 = Content.addComboBox("ComboBox3", 558, 269);
ComboBox3.set("items", "Swell\nShort\nStaccato");

inline function onComboBox3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	OrganReleaseSampler.setAttribute(0, v);
};

ComboBox3.setControlCallback(onComboBox3Control);

const var Image4 = Content.addImage("Image4", 261, 324);
Image4.set("allowCallbacks", "No Callbacks");

const var Panel5 = Content.addPanel("Panel5", 194, 47);
Panel5.set("allowCallbacks", "Clicks & Hover");
Panel5.set("height", 267);
Panel5.set("width", 358);

const var Rate6 = Content.addKnob("Rate6", 211, 315);
Rate6.set("mode", "Pan");

inline function onRate6Control(component, value)
{
	if (value)
		FeltPianoStaccatoModulator.setAttribute(1, 1.0);
	else
		FeltPianoStaccatoModulator.setAttribute(1, 0.0);
};

Rate6.setControlCallback(onRate6Control);

Synth.startTimer(1.0);

function onNoteOn()
{
	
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
}
 
function onControl(number, value)
{
	
}
 
