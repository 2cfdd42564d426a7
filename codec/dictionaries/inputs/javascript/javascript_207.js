Content.makeFrontInterface(600, 500);

const var MarimbaHardSampler = Synth.getSampler("Marimba Hard");
const var FluteLongModulator = Synth.getModulator("Flute Long");
const var KalimbaMutedMidiProcessor = Synth.getMidiProcessor("Kalimba Muted");

const var Volume1 = Content.addKnob("Volume1", 344, 123);
Volume1.set("min", 0.0);
Volume1.set("style", "Vertical");
Volume1.set("middlePosition", 0.25);
Volume1.set("mode", "Linear");
Volume1.set("max", 1.0);
Volume1.set("text", "Volume");

inline function onVolume1Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	FluteLongModulator.setAttribute(0, v);
};

Volume1.setControlCallback(onVolume1Control);

const var Panel2 = Content.addPanel("Panel2", 459, 239);
Panel2.set("height", 55);
Panel2.set("bgColour", 0xB0AFCE90);
Panel2.set("width", 138);
Panel2.set("allowCallbacks", "Clicks & Hover");

const var Label3 = Content.addLabel("Label3", 298, 92);
Label3.set("editable", false);
Label3.set("text", "Silver");
Label3.set("fontSize", 14);

const var Mix4 = Content.addKnob("Mix4", 105, 124);
Mix4.set("max", 100.0);
Mix4.set("stepSize", 0.01);
Mix4.set("text", "Mix");
Mix4.set("mode", "Linear");
Mix4.set("min", 0.0);
Mix4.set("middlePosition", 25.0);
Mix4.set("style", "Vertical");

inline function onMix4Control(component, value)
{
	MarimbaHardSampler.setBypassed(!value);
};

Mix4.setControlCallback(onMix4Control);

const var Label5 = Content.addLabel("Label5", 377, 205);
Label5.set("fontSize", 12);
Label5.set("text", "Drift");

const var Image6 = Content.addImage("Image6", 248, 415);
Image6.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Glide7 = Content.addKnob("Glide7", 46, 295);
Glide7.set("middlePosition", -25.0);
Glide7.set("stepSize", 0.01);

inline function onGlide7Control(component, value)
{
	if (value)
		MarimbaHardSampler.setAttribute(1, 1.0);
	else
		MarimbaHardSampler.setAttribute(1, 0.0);
};

Glide7.setControlCallback(onGlide7Control);

const var Label8 = Content.addLabel("Label8", 425, 144);
Label8.set("fontSize", 18);
Label8.set("alignment", "centred");

const var Label9 = Content.addLabel("Label9", 210, 440);
Label9.set("alignment", "centred");
Label9.set("editable", false);
Label9.set("fontSize", 16);
Label9.set("text", "Echo");

const var Label10 = Content.addLabel("Label10", 113, 128);
Label10.set("fontSize", 14);

const var Cutoff11 = Content.addKnob("Cutoff11", 314, 374);
Cutoff11.set("stepSize", 1);
Cutoff11.set("text", "Cutoff");

inline function onCutoff11Control(component, value)
{
	if (value)
		MarimbaHardSampler.setAttribute(1, 1.0);
	else
		MarimbaHardSampler.setAttribute(1, 0.0);
};

Cutoff11.setControlCallback(onCutoff11Control);

const var Panel12 = Content.addPanel("Panel12", 335, 74);
Panel12.set("bgColour", 0x69EBF0AE);

const var Width13 = Content.addKnob("Width13", 414, 407);
Width13.set("mode", "Pan");
Width13.set("stepSize", 1);
Width13.set("min", -100.0);
Width13.set("max", 0.0);
Width13.set("text", "Width");
Width13.set("middlePosition", -25.0);

inline function onWidth13Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MarimbaHardSampler.setAttribute(0, v);
};

Width13.setControlCallback(onWidth13Control);

const var Label14 = Content.addLabel("Label14", 437, 342);
Label14.set("editable", false);
Label14.set("alignment", "centred");
Label14.set("fontSize", 16);
Label14.set("text", "River");

const var Panel9 = Content.addPanel("Panel9", 0, 0);
Panel9.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.4));
	g.setFont("Oxygen", 16);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	if (v < 3)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 52)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
}
 
