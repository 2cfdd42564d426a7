Content.makeFrontInterface(900, 600);

const var DrumsSwellModulator = Synth.getModulator("Drums Swell");

const var Decay1 = Content.addKnob("Decay1", 740, 286);
Decay1.set("middlePosition", 0.25);
Decay1.set("max", 1.0);
Decay1.set("style", "Vertical");
Decay1.set("stepSize", 1);
Decay1.set("mode", "Frequency");

inline function onDecay1Control(component, value)
{
	if (value)
		DrumsSwellModulator.setAttribute(1, 1.0);
	else
		DrumsSwellModulator.setAttribute(1, 0.0);
};

Decay1.setControlCallback(onDecay1Control);

const var Reverb2 = Content.addKnob("Reverb2", 13, 315);
Reverb2.set("text", "Reverb");
Reverb2.set("middlePosition", 0.25);
Reverb2.set("style", "Horizontal");
Reverb2.set("mode", "Linear");
Reverb2.set("min", 0.0);

inline function onReverb2Control(component, value)
{
	DrumsSwellModulator.setAttribute(DrumsSwellModulator.Attack, value);
};

Reverb2.setControlCallback(onReverb2Control);

const var Decay3 = Content.addKnob("Decay3", 650, 366);
Decay3.set("max", 20000.0);

inline function onDecay3Control(component, value)
{
	DrumsSwellModulator.setAttribute(DrumsSwellModulator.Bypass, value);
};

Decay3.setControlCallback(onDecay3Control);

const var Release4 = Content.addKnob("Release4", 724, 26);
Release4.set("style", "Horizontal");
Release4.set("text", "Release");
Release4.set("mode", "Linear");

inline function onRelease4Control(component, value)
{
	DrumsSwellModulator.setBypassed(!value);
};

Release4.setControlCallback(onRelease4Control);

const var Label5 = Content.addLabel("Label5", 212, 478);
Label5.set("alignment", "centred");
Label5.set("text", "Amber");

const var Mix6 = Content.addKnob("Mix6", 728, 500);
Mix6.set("style", "Knob");
Mix6.set("stepSize", 0.1);
Mix6.set("middlePosition", 0.25);
Mix6.set("min", 0.0);
Mix6.set("max", 1.0);
Mix6.set("text", "Mix");
Mix6.set("mode", "Frequency");

inline function onMix6Control(component, value)
{
	Console.print("Mix6: " + value);
};

Mix6.setControlCallback(onMix6Control);

const var Legato7 = Content.addKnob("Legato7", 82, 213);
Legato7.set("max", 100.0);
Legato7.set("min", 0.0);
Legato7.set("stepSize", 0.01);

inline function onLegato7Control(component, value)
{
	DrumsSwellModulator.setAttribute(DrumsSwellModulator.Gain, value);
};

Legato7.setControlCallback(onLegato7Control);

const var Panel8 = Content.addPanel("Panel8", 113, 400);
Panel8.set("height", 271);

const var Label9 = Content.addLabel("Label9", 75, 342);
Label9.set("editable", false);
Label9.set("alignment", "centred");
Label9.set("fontSize", 18);

const var Image10 = Content.addImage("Image10", 358, 137);
Image10.set("fileName", "{PROJECT_FOLDER}background.png");

const var Mix11 = Content.addKnob("Mix11", 712, 489);
Mix11.set("min", 0.0);
Mix11.set("middlePosition", 5000.0);
Mix11.set("max", 20000.0);

inline function onMix11Control(component, value)
{
	DrumsSwellModulator.setAttribute(DrumsSwellModulator.Mix, value);
};

Mix11.setControlCallback(onMix11Control);

const var Cutoff12 = Content.addKnob("Cutoff12", 219, 317);
Cutoff12.set("middlePosition", 5000.0);

inline function onCutoff12Control(component, value)
{
	if (value)
		DrumsSwellModulator.setAttribute(1, 1.0);
	else
		DrumsSwellModulator.setAttribute(1, 0.0);
};

Cutoff12.setControlCallback(onCutoff12Control);

const var Sustain13 = Content.addKnob("Sustain13", 123, 191);
Sustain13.set("mode", "Pan");
Sustain13.set("text", "Sustain");
Sustain13.set("max", 0.0);
Sustain13.set("middlePosition", -25.0);

inline function onSustain13Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DrumsSwellModulator.setAttribute(0, v);
};

Sustain13.setControlCallback(onSustain13Control);

const var Label14 = Content.addLabel("Label14", 248, 398);
Label14.set("text", "Bloom");
Label14.set("alignment", "centred");

function onNoteOn()
{
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + -12, v, 0);
	local n = Message.getNoteNumber();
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
	Console.print(number.getId() + ": " + value);
}
 
