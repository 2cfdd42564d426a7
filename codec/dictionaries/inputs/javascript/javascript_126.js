Content.makeFrontInterface(1000, 650);

const var ViolinsMutedChildSynth = Synth.getChildSynth("Violins Muted");
const var MusicBoxOpenModulator = Synth.getModulator("Music Box Open");
const var CelloSustainChildSynth = Synth.getChildSynth("Cello Sustain");
const var CelloStaccatoModulator = Synth.getModulator("Cello Staccato");

const var Attack1 = Content.addButton("Attack1", 510, 543);
Attack1.set("isMomentary", 0);
Attack1.set("radioGroup", 2);

inline function onAttack1Control(component, value)
{
	CelloStaccatoModulator.setAttribute(CelloStaccatoModulator.Frequency, value);
};

Attack1.setControlCallback(onAttack1Control);

const var Width2 = Content.addKnob("Width2", 39, 241);
Width2.set("max", 24.0);
Width2.set("text", "Width");
Width2.set("stepSize", 1);
Width2.set("middlePosition", 0.0);
Width2.set("style", "Knob");

inline function onWidth2Control(component, value)
{
	CelloSustainChildSynth.setAttribute(CelloSustainChildSynth.Release, value);
};

Width2.setControlCallback(onWidth2Control);

const var Delay3 = Content.addKnob("Delay3", 704, 360);
Delay3.set("style", "Vertical");
Delay3.set("text", "Delay");
Delay3.set("middlePosition", 0.0);
Delay3.set("stepSize", 0.1);

inline function onDelay3Control(component, value)
{
	CelloSustainChildSynth.setBypassed(!value);
};

Delay3.setControlCallback(onDelay3Control);

const var Sustain4 = Content.addKnob("Sustain4", 280, 283);
Sustain4.set("mode", "Pan");
Sustain4.set("min", -24.0);
Sustain4.set("text", "Sustain");

inline function onSustain4Control(component, value)
{
	MusicBoxOpenModulator.setAttribute(MusicBoxOpenModulator.Mix, value);
};

Sustain4.setControlCallback(onSustain4Control);

const var Volume5 = Content.addKnob("Volume5", 273, 414);
Volume5.set("mode", "Pan");
Volume5.set("middlePosition", 0.0);

inline function onVolume5Control(component, value)
{
	CelloStaccatoModulator.setBypassed(!value);
};

Volume5.setControlCallback(onVolume5Control);

const var Tone6 = Content.addKnob("Tone6", 419, 167);
Tone6.set("stepSize", 1);
Tone6.set("middlePosition", 5000.0);
Tone6.set("mode", "Pan");
Tone6.set("min", 0.0);
Tone6.set("max", 20000.0);
Tone6.set("style", "Knob");

inline function onTone6Control(component, value)
{
	Console.print("Tone6: " + value);
};

Tone6.setControlCallback(onTone6Control);

const var Release7 = Content.addKnob("Release7", 354, 411);
Release7.set("middlePosition", 5000.0);
Release7.set("mode", "Frequency");
Release7.set("max", 20000.0);

inline function onRelease7Control(component, value)
{
	CelloStaccatoModulator.setAttribute(CelloStaccatoModulator.Attack, value);
};

Release7.setControlCallback(onRelease7Control);

const var Cutoff8 = Content.addKnob("Cutoff8", 390, 198);
Cutoff8.set("middlePosition", -25.0);
Cutoff8.set("mode", "Time");
Cutoff8.set("min", -100.0);
Cutoff8.set("max", 0.0);
Cutoff8.set("stepSize", 0.01);

inline function onCutoff8Control(component, value)
{
	if (value)
		MusicBoxOpenModulator.setAttribute(1, 1.0);
	else
		MusicBoxOpenModulator.setAttribute(1, 0.0);
};

Cutoff8.setControlCallback(onCutoff8Control);

const var Panel1 = Content.addPanel("Panel1", 0, 0);
Panel1.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.75));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

Synth.startTimer(0.05);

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
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
