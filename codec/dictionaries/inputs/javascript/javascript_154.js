Content.makeFrontInterface(700, 400);

const var ChoirStaccatoChildSynth = Synth.getChildSynth("Choir Staccato");
const var VoicePizzicatoSampler = Synth.getSampler("Voice Pizzicato");

const var ComboBox1 = Content.addComboBox("ComboBox1", 369, 167);
ComboBox1.set("items", "Soft\nShort\nOpen\nMuted");

inline function onComboBox1Control(component, value)
{
	Console.print("ComboBox1: " + value);
};

ComboBox1.setControlCallback(onComboBox1Control);

const var Glide2 = Content.addButton("Glide2", 581, 318);
Glide2.set("text", "Glide");
Glide2.set("isMomentary", 1);
Glide2.set("radioGroup", 2);

inline function onGlide2Control(component, value)
{
	VoicePizzicatoSampler.setBypassed(!value);
};

Glide2.setControlCallback(onGlide2Control);

const var Pan3 = Content.addButton("Pan3", 267, 51);
Pan3.set("isMomentary", 1);
Pan3.set("text", "Pan");

inline function onPan3Control(component, value)
{
	if (value)
		VoicePizzicatoSampler.setAttribute(1, 1.0);
	else
		VoicePizzicatoSampler.setAttribute(1, 0.0);
};

Pan3.setControlCallback(onPan3Control);

const var Drive4 = Content.addButton("Drive4", 433, 8);
Drive4.set("text", "Drive");
Drive4.set("isMomentary", 1);
Drive4.set("radioGroup", 2);

inline function onDrive4Control(component, value)
{
	VoicePizzicatoSampler.setBypassed(!value);
};

Drive4.setControlCallback(onDrive4Control);

const var Delay5 = Content.addButton("Delay5", 552, 58);
Delay5.set("isMomentary", 0);

inline function onDelay5Control(component, value)
{
	if (value)
		VoicePizzicatoSampler.setAttribute(1, 1.0);
	else
		VoicePizzicatoSampler.setAttribute(1, 0.0);
};

Delay5.setControlCallback(onDelay5Control);

const var ComboBox6 = Content.addComboBox("ComboBox6", 328, 54);
ComboBox6.set("items", "Sustain\nMuted");
ComboBox6.set("defaultValue", 1);

inline function onComboBox6Control(component, value)
{
	ChoirStaccatoChildSynth.setAttribute(ChoirStaccatoChildSynth.Attack, value);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Image7 = Content.addImage("Image7", 20, 119);
Image7.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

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
	if (Message.getControllerNumber() == 89)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	
}
 
function onControl(number, value)
{
}
 
