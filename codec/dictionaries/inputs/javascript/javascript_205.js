Content.makeFrontInterface(900, 600);

const var VoiceStaccatoSampler = Synth.getSampler("Voice Staccato");
const var MarimbaSpiccatoMidiProcessor = Synth.getMidiProcessor("Marimba Spiccato");
const var OrganSoftMidiProcessor = Synth.getMidiProcessor("Organ Soft");
const var BassTremoloSampler = Synth.getSampler("Bass Tremolo");

const var Image1 = Content.addImage("Image1", 713, 103);
Image1.set("fileName", "{PROJECT_FOLDER}logo.png");
Image1.set("allowCallbacks", "No Callbacks");

const var Cutoff2 = Content.addKnob("Cutoff2", 30, 14);
Cutoff2.set("mode", "Time");
Cutoff2.set("min", 0.0);
Cutoff2.set("max", 100.0);
Cutoff2.set("middlePosition", 25.0);
Cutoff2.set("stepSize", 0.1);
Cutoff2.set("text", "Cutoff");

inline function onCutoff2Control(component, value)
{
	if (value)
		VoiceStaccatoSampler.setAttribute(1, 1.0);
	else
		VoiceStaccatoSampler.setAttribute(1, 0.0);
};

Cutoff2.setControlCallback(onCutoff2Control);

const var Drive3 = Content.addButton("Drive3", 774, 417);
Drive3.set("isMomentary", 1);
Drive3.set("radioGroup", 2);
Drive3.set("text", "Drive");

inline function onDrive3Control(component, value)
{
	if (value)
		OrganSoftMidiProcessor.setAttribute(1, 1.0);
	else
		OrganSoftMidiProcessor.setAttribute(1, 0.0);
};

Drive3.setControlCallback(onDrive3Control);

const var Glide4 = Content.addKnob("Glide4", 604, 514);
Glide4.set("text", "Glide");
Glide4.set("stepSize", 1);
Glide4.set("mode", "Time");
Glide4.set("max", 0.0);

inline function onGlide4Control(component, value)
{
	if (value)
		OrganSoftMidiProcessor.setAttribute(1, 1.0);
	else
		OrganSoftMidiProcessor.setAttribute(1, 0.0);
};

Glide4.setControlCallback(onGlide4Control);

const var Pan5 = Content.addKnob("Pan5", 718, 256);
Pan5.set("min", 0.0);
Pan5.set("middlePosition", 0.25);
Pan5.set("style", "Knob");
Pan5.set("mode", "NormalizedPercentage");
Pan5.set("text", "Pan");
Pan5.set("max", 1.0);

inline function onPan5Control(component, value)
{
	if (value)
		VoiceStaccatoSampler.setAttribute(1, 1.0);
	else
		VoiceStaccatoSampler.setAttribute(1, 0.0);
};

Pan5.setControlCallback(onPan5Control);

const var Release6 = Content.addKnob("Release6", 84, 390);
Release6.set("style", "Horizontal");
Release6.set("middlePosition", 5000.0);
Release6.set("min", 0.0);
Release6.set("max", 20000.0);
Release6.set("mode", "Pan");
Release6.set("stepSize", 0.1);

inline function onRelease6Control(component, value)
{
	BassTremoloSampler.setBypassed(!value);
};

Release6.setControlCallback(onRelease6Control);

const var Rate7 = Content.addKnob("Rate7", 309, 350);
Rate7.set("min", 0.0);
Rate7.set("style", "Vertical");
Rate7.set("mode", "Time");
Rate7.set("max", 1.0);
Rate7.set("text", "Rate");
Rate7.set("stepSize", 0.1);
Rate7.set("middlePosition", 0.25);

inline function onRate7Control(component, value)
{
	MarimbaSpiccatoMidiProcessor.setAttribute(MarimbaSpiccatoMidiProcessor.Release, value);
};

Rate7.setControlCallback(onRate7Control);

const var Panel12 = Content.addPanel("Panel12", 0, 0);
Panel12.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.72));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 50)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
}
 
