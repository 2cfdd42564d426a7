Content.makeFrontInterface(600, 500);

const var FeltPianoLegatoChildSynth = Synth.getChildSynth("Felt Piano Legato");
const var KalimbaTremoloChildSynth = Synth.getChildSynth("Kalimba Tremolo");

const var Image1 = Content.addImage("Image1", 396, 91);
Image1.set("allowCallbacks", "No Callbacks");
Image1.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Panel2 = Content.addPanel("Panel2", 261, 263);
Panel2.set("allowCallbacks", "Clicks & Hover");
Panel2.set("bgColour", 0xC8931DB3);

const var Sustain3 = Content.addButton("Sustain3", 403, 257);
Sustain3.set("isMomentary", 1);
Sustain3.set("text", "Sustain");
Sustain3.set("radioGroup", 2);

inline function onSustain3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FeltPianoLegatoChildSynth.setAttribute(0, v);
};

Sustain3.setControlCallback(onSustain3Control);

const var Width4 = Content.addKnob("Width4", 205, 311);
Width4.set("stepSize", 0.01);
Width4.set("style", "Vertical");
Width4.set("text", "Width");
Width4.set("middlePosition", 0.25);

inline function onWidth4Control(component, value)
{
	KalimbaTremoloChildSynth.setBypassed(!value);
};

Width4.setControlCallback(onWidth4Control);

const var Image5 = Content.addImage("Image5", 271, 40);
Image5.set("allowCallbacks", "No Callbacks");

const var Image6 = Content.addImage("Image6", 341, 433);
Image6.set("fileName", "{PROJECT_FOLDER}logo.png");
Image6.set("allowCallbacks", "No Callbacks");

const var Image7 = Content.addImage("Image7", 278, 132);
Image7.set("fileName", "{PROJECT_FOLDER}background.png");

const var ComboBox8 = Content.addComboBox("ComboBox8", 142, 62);
ComboBox8.set("defaultValue", 1);
ComboBox8.set("items", "Release\nTremolo\nSustain\nOpen");

inline function onComboBox8Control(component, value)
{
	FeltPianoLegatoChildSynth.setBypassed(!value);
};

ComboBox8.setControlCallback(onComboBox8Control);

const var Image9 = Content.addImage("Image9", 190, 3);
Image9.set("allowCallbacks", "No Callbacks");
Image9.set("fileName", "{PROJECT_FOLDER}logo.png");

const var ComboBox10 = Content.addComboBox("ComboBox10", 209, 152);
ComboBox10.set("items", "Sustain\nPizzicato\nMuted\nTremolo\nSwell");
ComboBox10.set("defaultValue", 1);

inline function onComboBox10Control(component, value)
{
	Console.print("ComboBox10: " + value);
};

ComboBox10.setControlCallback(onComboBox10Control);

const var ComboBox11 = Content.addComboBox("ComboBox11", 207, 216);
ComboBox11.set("items", "Soft\nSpiccato\nPizzicato\nTremolo");

inline function onComboBox11Control(component, value)
{
	KalimbaTremoloChildSynth.setAttribute(KalimbaTremoloChildSynth.Mix, value);
};

ComboBox11.setControlCallback(onComboBox11Control);

const var Image12 = Content.addImage("Image12", 142, 83);
Image12.set("allowCallbacks", "No Callbacks");
Image12.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Panel5 = Content.addPanel("Panel5", 0, 0);
Panel5.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.17));
	g.setFont("Oxygen", 14);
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
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	
}
 
