Content.makeFrontInterface(700, 400);

const var KalimbaTremoloEffect = Synth.getEffect("Kalimba Tremolo");
const var SynthLeadPizzicatoEffect = Synth.getEffect("Synth Lead Pizzicato");

const var Label1 = Content.addLabel("Label1", 287, 98);
Label1.set("text", "Drift");
Label1.set("fontSize", 18);
Label1.set("alignment", "centred");

const var Image2 = Content.addImage("Image2", 146, 205);
Image2.set("fileName", "{PROJECT_FOLDER}background.png");
Image2.set("allowCallbacks", "No Callbacks");

const var Cutoff3 = Content.addKnob("Cutoff3", 526, 292);
Cutoff3.set("stepSize", 1);
Cutoff3.set("mode", "Decibel");
Cutoff3.set("style", "Vertical");
Cutoff3.set("min", -100.0);
Cutoff3.set("max", 0.0);
Cutoff3.set("text", "Cutoff");
Cutoff3.set("middlePosition", -25.0);

inline function onCutoff3Control(component, value)
{
	if (value)
		SynthLeadPizzicatoEffect.setAttribute(1, 1.0);
	else
		SynthLeadPizzicatoEffect.setAttribute(1, 0.0);
};

Cutoff3.setControlCallback(onCutoff3Control);

const var Tone4 = Content.addKnob("Tone4", 444, 326);
Tone4.set("text", "Tone");
Tone4.set("min", -24.0);
Tone4.set("stepSize", 1);
Tone4.set("max", 24.0);
Tone4.set("style", "Vertical");
Tone4.set("mode", "Time");

inline function onTone4Control(component, value)
{
	if (value)
		SynthLeadPizzicatoEffect.setAttribute(1, 1.0);
	else
		SynthLeadPizzicatoEffect.setAttribute(1, 0.0);
};

Tone4.setControlCallback(onTone4Control);

const var ComboBox5 = Content.addComboBox("ComboBox5", 174, 277);
ComboBox5.set("defaultValue", 1);

inline function onComboBox5Control(component, value)
{
	KalimbaTremoloEffect.setAttribute(KalimbaTremoloEffect.Release, value);
};

ComboBox5.setControlCallback(onComboBox5Control);

const var Image6 = Content.addImage("Image6", 566, 56);
Image6.set("fileName", "{PROJECT_FOLDER}button.png");

const var Label7 = Content.addLabel("Label7", 12, 266);
Label7.set("editable", false);
Label7.set("alignment", "centred");
Label7.set("fontSize", 18);
Label7.set("text", "Pulse");

const var Glide8 = Content.addKnob("Glide8", 548, 332);
Glide8.set("text", "Glide");
Glide8.set("middlePosition", 0.25);

inline function onGlide8Control(component, value)
{
	Console.print("Glide8: " + value);
};

Glide8.setControlCallback(onGlide8Control);

const var Image9 = Content.addImage("Image9", 31, 261);
Image9.set("fileName", "{PROJECT_FOLDER}background.png");

const var Depth10 = Content.addKnob("Depth10", 256, 63);
Depth10.set("text", "Depth");
Depth10.set("mode", "Pan");
Depth10.set("min", 0.0);
Depth10.set("stepSize", 0.1);
Depth10.set("style", "Knob");
Depth10.set("middlePosition", 25.0);
Depth10.set("max", 100.0);

inline function onDepth10Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	SynthLeadPizzicatoEffect.setAttribute(0, v);
};

Depth10.setControlCallback(onDepth10Control);

const var Panel11 = Content.addPanel("Panel11", 542, 49);
Panel11.set("allowCallbacks", "Clicks & Hover");
Panel11.set("width", 324);
Panel11.set("height", 219);

const var ComboBox12 = Content.addComboBox("ComboBox12", 131, 247);
ComboBox12.set("items", "Pizzicato\nHard\nMuted\nSoft\nSustain\nSwell");

inline function onComboBox12Control(component, value)
{
	Console.print("ComboBox12: " + value);
};

ComboBox12.setControlCallback(onComboBox12Control);

const var Label13 = Content.addLabel("Label13", 58, 233);
Label13.set("editable", false);
Label13.set("text", "Echo");
Label13.set("fontSize", 14);

const var Sustain14 = Content.addKnob("Sustain14", 277, 188);
Sustain14.set("middlePosition", 0.25);
Sustain14.set("stepSize", 1);
Sustain14.set("min", 0.0);
Sustain14.set("text", "Sustain");
Sustain14.set("max", 1.0);
Sustain14.set("mode", "Pan");
Sustain14.set("style", "Knob");

inline function onSustain14Control(component, value)
{
	if (value)
		SynthLeadPizzicatoEffect.setAttribute(1, 1.0);
	else
		SynthLeadPizzicatoEffect.setAttribute(1, 0.0);
};

Sustain14.setControlCallback(onSustain14Control);

function onNoteOn()
{
	local n = Message.getNoteNumber();
	if (v < 30)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
	local v = Message.getVelocity();
	Synth.addNoteOn(1, n + 7, v, 0);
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
 
