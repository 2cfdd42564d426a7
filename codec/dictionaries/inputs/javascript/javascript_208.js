Content.makeFrontInterface(900, 600);

include("Sequencer.js");

const var ViolinsSoftModulator = Synth.getModulator("Violins Soft");

const var Attack1 = Content.addKnob("Attack1", 310, 508);
Attack1.set("max", 0.0);
Attack1.set("min", -100.0);
Attack1.set("middlePosition", -25.0);
Attack1.set("stepSize", 0.01);

inline function onAttack1Control(component, value)
{
	ViolinsSoftModulator.setAttribute(ViolinsSoftModulator.Gain, value);
};

Attack1.setControlCallback(onAttack1Control);

const var Mix2 = Content.addKnob("Mix2", 80, 227);
Mix2.set("min", -100.0);
Mix2.set("middlePosition", -25.0);
Mix2.set("text", "Mix");
Mix2.set("max", 0.0);
Mix2.set("style", "Horizontal");
Mix2.set("stepSize", 0.01);
Mix2.set("mode", "Frequency");

inline function onMix2Control(component, value)
{
	Console.print("Mix2: " + value);
};

Mix2.setControlCallback(onMix2Control);

const var Label3 = Content.addLabel("Label3", 655, 291);
Label3.set("text", "Wire");
Label3.set("editable", false);
Label3.set("alignment", "centred");
Label3.set("fontSize", 18);

const var Image4 = Content.addImage("Image4", 648, 9);
Image4.set("allowCallbacks", "No Callbacks");

const var Label5 = Content.addLabel("Label5", 333, 100);
Label5.set("editable", false);
Label5.set("fontSize", 24);
Label5.set("text", "Dust");
Label5.set("alignment", "centred");

const var Mix6 = Content.addKnob("Mix6", 792, 81);
Mix6.set("text", "Mix");

inline function onMix6Control(component, value)
{
	ViolinsSoftModulator.setBypassed(!value);
};

Mix6.setControlCallback(onMix6Control);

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
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
	
}
 
