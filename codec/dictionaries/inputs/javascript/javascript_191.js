Content.makeFrontInterface(700, 400);

include("Sequencer.js");

const var StringsReleaseSampler = Synth.getSampler("Strings Release");

const var Legato1 = Content.addButton("Legato1", 187, 44);
Legato1.set("text", "Legato");

inline function onLegato1Control(component, value)
{
	StringsReleaseSampler.setBypassed(!value);
};

Legato1.setControlCallback(onLegato1Control);

const var ComboBox2 = Content.addComboBox("ComboBox2", 580, 142);
ComboBox2.set("items", "Soft\nStaccato\nPizzicato");
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	StringsReleaseSampler.setBypassed(!value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Glide3 = Content.addKnob("Glide3", 136, 305);
Glide3.set("max", 20000.0);

inline function onGlide3Control(component, value)
{
	Console.print("Glide3: " + value);
};

Glide3.setControlCallback(onGlide3Control);

const var Panel4 = Content.addPanel("Panel4", 542, 244);
Panel4.set("height", 241);
Panel4.set("width", 231);

const var Mix5 = Content.addKnob("Mix5", 201, 89);
Mix5.set("mode", "Time");
Mix5.set("max", 0.0);

inline function onMix5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	StringsReleaseSampler.setAttribute(0, v);
};

Mix5.setControlCallback(onMix5Control);

const var Label6 = Content.addLabel("Label6", 82, 276);
Label6.set("alignment", "centred");
Label6.set("editable", false);
Label6.set("fontSize", 24);
Label6.set("text", "Velvet");

const var Panel4 = Content.addPanel("Panel4", 0, 0);
Panel4.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.84));
	g.setFont("Oxygen", 14);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

function onNoteOn()
{
	Console.print("Note: " + n);
	local v = Message.getVelocity();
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
 
