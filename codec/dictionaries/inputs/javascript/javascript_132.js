Content.makeFrontInterface(700, 400);

const var MarimbaSoftChildSynth = Synth.getChildSynth("Marimba Soft");

const var Mix1 = Content.addButton("Mix1", 513, 272);
Mix1.set("text", "Mix");
Mix1.set("isMomentary", 1);
Mix1.set("radioGroup", 1);

inline function onMix1Control(component, value)
{
	if (value)
		MarimbaSoftChildSynth.setAttribute(1, 1.0);
	else
		MarimbaSoftChildSynth.setAttribute(1, 0.0);
};

Mix1.setControlCallback(onMix1Control);

const var Attack2 = Content.addKnob("Attack2", 211, 130);
Attack2.set("stepSize", 0.1);
Attack2.set("max", 20000.0);

inline function onAttack2Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MarimbaSoftChildSynth.setAttribute(0, v);
};

Attack2.setControlCallback(onAttack2Control);

const var Delay3 = Content.addKnob("Delay3", 159, 203);
Delay3.set("stepSize", 0.1);
Delay3.set("mode", "Time");
Delay3.set("text", "Delay");
Delay3.set("middlePosition", -25.0);
Delay3.set("style", "Horizontal");
Delay3.set("min", -100.0);
Delay3.set("max", 0.0);

inline function onDelay3Control(component, value)
{
	if (value)
		MarimbaSoftChildSynth.setAttribute(1, 1.0);
	else
		MarimbaSoftChildSynth.setAttribute(1, 0.0);
};

Delay3.setControlCallback(onDelay3Control);

const var Glide4 = Content.addKnob("Glide4", 332, 339);
Glide4.set("stepSize", 0.1);
Glide4.set("mode", "Decibel");
Glide4.set("text", "Glide");
Glide4.set("min", 0.0);
Glide4.set("middlePosition", 0.25);
Glide4.set("style", "Vertical");
Glide4.set("max", 1.0);

inline function onGlide4Control(component, value)
{
	if (value)
		MarimbaSoftChildSynth.setAttribute(1, 1.0);
	else
		MarimbaSoftChildSynth.setAttribute(1, 0.0);
};

Glide4.setControlCallback(onGlide4Control);

const var Release5 = Content.addKnob("Release5", 329, 244);
Release5.set("style", "Horizontal");
Release5.set("text", "Release");
Release5.set("middlePosition", 5000.0);
Release5.set("min", 0.0);
Release5.set("mode", "Decibel");
Release5.set("stepSize", 1);

inline function onRelease5Control(component, value)
{
	if (value)
		MarimbaSoftChildSynth.setAttribute(1, 1.0);
	else
		MarimbaSoftChildSynth.setAttribute(1, 0.0);
};

Release5.setControlCallback(onRelease5Control);

const var ComboBox6 = Content.addComboBox("ComboBox6", 377, 258);
ComboBox6.set("defaultValue", 1);
ComboBox6.set("items", "Spiccato\nStaccato\nHard\nMuted\nSoft\nSustain");

inline function onComboBox6Control(component, value)
{
	MarimbaSoftChildSynth.setBypassed(!value);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var ComboBox7 = Content.addComboBox("ComboBox7", 226, 279);
ComboBox7.set("defaultValue", 1);
ComboBox7.set("items", "Open\nShort");

inline function onComboBox7Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	MarimbaSoftChildSynth.setAttribute(0, v);
};

ComboBox7.setControlCallback(onComboBox7Control);

const var Panel8 = Content.addPanel("Panel8", 521, 268);
Panel8.set("height", 249);

const var Attack9 = Content.addButton("Attack9", 566, 43);
Attack9.set("radioGroup", 1);
Attack9.set("isMomentary", 0);

inline function onAttack9Control(component, value)
{
	MarimbaSoftChildSynth.setBypassed(!value);
};

Attack9.setControlCallback(onAttack9Control);

const var Decay10 = Content.addKnob("Decay10", 365, 61);
Decay10.set("style", "Horizontal");

inline function onDecay10Control(component, value)
{
	MarimbaSoftChildSynth.setBypassed(!value);
};

Decay10.setControlCallback(onDecay10Control);

const var Label11 = Content.addLabel("Label11", 273, 151);
Label11.set("editable", false);

const var Drive12 = Content.addButton("Drive12", 336, 241);
Drive12.set("radioGroup", 2);
Drive12.set("text", "Drive");
Drive12.set("isMomentary", 1);

inline function onDrive12Control(component, value)
{
	Console.print("Drive12: " + value);
};

Drive12.setControlCallback(onDrive12Control);

const var Drive13 = Content.addKnob("Drive13", 452, 90);
Drive13.set("min", 0.0);
Drive13.set("stepSize", 1);
Drive13.set("text", "Drive");

inline function onDrive13Control(component, value)
{
	MarimbaSoftChildSynth.setBypassed(!value);
};

Drive13.setControlCallback(onDrive13Control);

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
	Label1.set("text", Engine.doubleToString(pos, 1));
}
 
function onControl(number, value)
{
	
}
 
