Content.makeFrontInterface(1000, 650);

const var CelloShortMidiProcessor = Synth.getMidiProcessor("Cello Short");
const var VoiceReleaseSampler = Synth.getSampler("Voice Release");
const var PianoSpiccatoMidiProcessor = Synth.getMidiProcessor("Piano Spiccato");
const var ChoirMutedChildSynth = Synth.getChildSynth("Choir Muted");

const var Image1 = Content.addImage("Image1", 248, 543);
Image1.set("fileName", "{PROJECT_FOLDER}background.png");

const var Cutoff2 = Content.addKnob("Cutoff2", 741, 567);
Cutoff2.set("stepSize", 0.1);

inline function onCutoff2Control(component, value)
{
	Console.print("Cutoff2: " + value);
};

Cutoff2.setControlCallback(onCutoff2Control);

const var Legato3 = Content.addKnob("Legato3", 390, 231);
Legato3.set("max", 100.0);

inline function onLegato3Control(component, value)
{
	CelloShortMidiProcessor.setAttribute(CelloShortMidiProcessor.Attack, value);
};

Legato3.setControlCallback(onLegato3Control);

const var Image4 = Content.addImage("Image4", 456, 329);
Image4.set("allowCallbacks", "No Callbacks");
Image4.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Release5 = Content.addKnob("Release5", 540, 255);
Release5.set("text", "Release");
Release5.set("middlePosition", -25.0);
Release5.set("min", -100.0);
Release5.set("mode", "Linear");

inline function onRelease5Control(component, value)
{
	VoiceReleaseSampler.setBypassed(!value);
};

Release5.setControlCallback(onRelease5Control);

const var Drive6 = Content.addKnob("Drive6", 487, 106);
Drive6.set("style", "Knob");
Drive6.set("middlePosition", -25.0);
Drive6.set("mode", "Frequency");
Drive6.set("max", 0.0);

inline function onDrive6Control(component, value)
{
	if (value)
		ChoirMutedChildSynth.setAttribute(1, 1.0);
	else
		ChoirMutedChildSynth.setAttribute(1, 0.0);
};

Drive6.setControlCallback(onDrive6Control);

const var Rate7 = Content.addButton("Rate7", 840, 63);
Rate7.set("isMomentary", 0);
Rate7.set("radioGroup", 0);

inline function onRate7Control(component, value)
{
	Console.print("Rate7: " + value);
};

Rate7.setControlCallback(onRate7Control);

const var Panel8 = Content.addPanel("Panel8", 459, 164);
Panel8.set("allowCallbacks", "Clicks & Hover");

const var ComboBox9 = Content.addComboBox("ComboBox9", 724, 57);
ComboBox9.set("defaultValue", 1);
ComboBox9.set("items", "Staccato\nLegato\nPizzicato");

inline function onComboBox9Control(component, value)
{
	if (value)
		CelloShortMidiProcessor.setAttribute(1, 1.0);
	else
		CelloShortMidiProcessor.setAttribute(1, 0.0);
};

ComboBox9.setControlCallback(onComboBox9Control);

const var Label10 = Content.addLabel("Label10", 344, 209);
Label10.set("editable", false);
Label10.set("text", "Bloom");
Label10.set("fontSize", 16);

const var Label11 = Content.addLabel("Label11", 300, 230);
Label11.set("editable", false);

const var Pan12 = Content.addKnob("Pan12", 874, 335);
Pan12.set("stepSize", 1);

inline function onPan12Control(component, value)
{
	Console.print("Pan12: " + value);
};

Pan12.setControlCallback(onPan12Control);

const var Panel13 = Content.addPanel("Panel13", 0, 0);
Panel13.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.42));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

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
 
