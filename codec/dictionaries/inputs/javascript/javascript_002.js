Content.makeFrontInterface(600, 500);

const var MusicBoxPizzicatoEffect = Synth.getEffect("Music Box Pizzicato");
const var VoiceLongModulator = Synth.getModulator("Voice Long");
const var HarpStaccatoModulator = Synth.getModulator("Harp Staccato");
const var ChoirSwellMidiProcessor = Synth.getMidiProcessor("Choir Swell");

const var Label1 = Content.addLabel("Label1", 310, 108);
Label1.set("fontSize", 18);
Label1.set("editable", false);

const var Decay2 = Content.addKnob("Decay2", 325, 282);
Decay2.set("style", "Knob");
Decay2.set("mode", "Linear");
Decay2.set("stepSize", 1);
Decay2.set("min", -100.0);
Decay2.set("text", "Decay");

inline function onDecay2Control(component, value)
{
	MusicBoxPizzicatoEffect.setBypassed(!value);
};

Decay2.setControlCallback(onDecay2Control);

const var Label3 = Content.addLabel("Label3", 218, 267);
Label3.set("text", "Cloud");
Label3.set("fontSize", 12);
Label3.set("alignment", "centred");
Label3.set("editable", false);

const var Depth4 = Content.addKnob("Depth4", 267, 308);
Depth4.set("middlePosition", 25.0);
Depth4.set("text", "Depth");
Depth4.set("min", 0.0);
Depth4.set("stepSize", 0.01);
Depth4.set("style", "Horizontal");
Depth4.set("max", 100.0);

inline function onDepth4Control(component, value)
{
	if (value)
		HarpStaccatoModulator.setAttribute(1, 1.0);
	else
		HarpStaccatoModulator.setAttribute(1, 0.0);
};

Depth4.setControlCallback(onDepth4Control);

const var Panel5 = Content.addPanel("Panel5", 433, 9);
Panel5.set("height", 247);

const var ComboBox6 = Content.addComboBox("ComboBox6", 404, 75);
ComboBox6.set("defaultValue", 1);

inline function onComboBox6Control(component, value)
{
	Console.print("ComboBox6: " + value);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Label7 = Content.addLabel("Label7", 410, 421);
Label7.set("fontSize", 14);

const var Mix8 = Content.addButton("Mix8", 285, 263);
Mix8.set("isMomentary", 1);

inline function onMix8Control(component, value)
{
	ChoirSwellMidiProcessor.setBypassed(!value);
};

Mix8.setControlCallback(onMix8Control);

const var Label9 = Content.addLabel("Label9", 327, 366);
Label9.set("fontSize", 24);
Label9.set("editable", false);
Label9.set("alignment", "centred");

const var Panel10 = Content.addPanel("Panel10", 476, 176);
Panel10.set("allowCallbacks", "Clicks & Hover");
Panel10.set("height", 62);

const var Label11 = Content.addLabel("Label11", 109, 346);
Label11.set("alignment", "centred");
Label11.set("editable", false);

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
	Console.print(number.getId() + ": " + value);
}
 
