Content.makeFrontInterface(700, 400);

const var DulcimerTremoloChildSynth = Synth.getChildSynth("Dulcimer Tremolo");

const var Attack1 = Content.addKnob("Attack1", 369, 202);
Attack1.set("style", "Vertical");
Attack1.set("stepSize", 0.01);
Attack1.set("text", "Attack");
Attack1.set("mode", "Linear");

inline function onAttack1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DulcimerTremoloChildSynth.setAttribute(0, v);
};

Attack1.setControlCallback(onAttack1Control);

const var Drive2 = Content.addButton("Drive2", 305, 253);
Drive2.set("text", "Drive");
Drive2.set("radioGroup", 1);
Drive2.set("isMomentary", 1);

inline function onDrive2Control(component, value)
{
	if (value)
		DulcimerTremoloChildSynth.setAttribute(1, 1.0);
	else
		DulcimerTremoloChildSynth.setAttribute(1, 0.0);
};

Drive2.setControlCallback(onDrive2Control);

const var Tone3 = Content.addKnob("Tone3", 136, 109);
Tone3.set("min", 0.0);
Tone3.set("mode", "Linear");

inline function onTone3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	DulcimerTremoloChildSynth.setAttribute(0, v);
};

Tone3.setControlCallback(onTone3Control);

const var Panel4 = Content.addPanel("Panel4", 527, 64);
Panel4.set("bgColour", 0xDA4060F9);
Panel4.set("width", 361);
Panel4.set("height", 221);

const var Label5 = Content.addLabel("Label5", 263, 305);
Label5.set("alignment", "centred");
Label5.set("editable", false);

const var Cutoff6 = Content.addKnob("Cutoff6", 541, 210);
Cutoff6.set("min", -24.0);
Cutoff6.set("stepSize", 0.1);
Cutoff6.set("mode", "Decibel");
Cutoff6.set("text", "Cutoff");
Cutoff6.set("middlePosition", 0.0);
Cutoff6.set("max", 24.0);

inline function onCutoff6Control(component, value)
{
	if (value)
		DulcimerTremoloChildSynth.setAttribute(1, 1.0);
	else
		DulcimerTremoloChildSynth.setAttribute(1, 0.0);
};

Cutoff6.setControlCallback(onCutoff6Control);

const var Volume7 = Content.addButton("Volume7", 514, 99);
Volume7.set("isMomentary", 0);

inline function onVolume7Control(component, value)
{
	Console.print("Volume7: " + value);
};

Volume7.setControlCallback(onVolume7Control);

const var Drive8 = Content.addKnob("Drive8", 257, 307);
Drive8.set("mode", "Pan");
Drive8.set("middlePosition", 0.25);
Drive8.set("max", 1.0);
Drive8.set("stepSize", 0.01);

inline function onDrive8Control(component, value)
{
	Console.print("Drive8: " + value);
};

Drive8.setControlCallback(onDrive8Control);

const var laf = Engine.createGlobalScriptLookAndFeel();

laf.registerFunction("drawRotarySlider", function(g, obj)
{
	var a = obj.area;
	g.setColour(obj.bgColour);
	g.fillEllipse([a[0] + 2, a[1] + 2, a[2] - 4, a[3] - 4]);
	var start = 2.5;
	var end = start * 2 * obj.valueNormalized - start;
	g.rotate(end, [a[2] / 2, a[3] / 2]);
	g.setColour(obj.itemColour1);
	g.fillRoundedRectangle([a[2] / 2 - 2, 4, 4, a[3] / 4], 2.0);
});

function onNoteOn()
{
	
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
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
 
