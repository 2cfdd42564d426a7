Content.makeFrontInterface(1000, 650);

const var ViolinsSwellSampler = Synth.getSampler("Violins Swell");
const var BrassSoftEffect = Synth.getEffect("Brass Soft");
const var HarpSpiccatoSampler = Synth.getSampler("Harp Spiccato");
const var HarpSoftModulator = Synth.getModulator("Harp Soft");

const var Panel1 = Content.addPanel("Panel1", 564, 28);
Panel1.set("height", 155);
Panel1.set("allowCallbacks", "Clicks & Hover");
Panel1.set("width", 160);
Panel1.set("bgColour", 0x807F9EE5);

const var Label2 = Content.addLabel("Label2", 557, 72);
Label2.set("editable", false);
Label2.set("alignment", "centred");
Label2.set("text", "Wire");

const var Panel3 = Content.addPanel("Panel3", 111, 20);
Panel3.set("width", 285);
Panel3.set("allowCallbacks", "Clicks & Hover");

const var Panel4 = Content.addPanel("Panel4", 569, 61);
Panel4.set("bgColour", 0xC41B1BFD);
Panel4.set("height", 253);

const var Panel5 = Content.addPanel("Panel5", 59, 409);
Panel5.set("width", 121);
Panel5.set("allowCallbacks", "Clicks & Hover");
Panel5.set("height", 293);

const var Panel6 = Content.addPanel("Panel6", 819, 9);
Panel6.set("bgColour", 0x2E5D8C34);
Panel6.set("allowCallbacks", "Clicks & Hover");
Panel6.set("height", 204);
Panel6.set("width", 152);

const var Panel7 = Content.addPanel("Panel7", 462, 306);
Panel7.set("width", 204);

const var Volume8 = Content.addButton("Volume8", 472, 0);
Volume8.set("text", "Volume");
Volume8.set("isMomentary", 0);
Volume8.set("radioGroup", 0);

inline function onVolume8Control(component, value)
{
	if (value)
		ViolinsSwellSampler.setAttribute(1, 1.0);
	else
		ViolinsSwellSampler.setAttribute(1, 0.0);
};

Volume8.setControlCallback(onVolume8Control);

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

Synth.startTimer(0.5);

function onNoteOn()
{
	local v = Message.getVelocity();
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 93)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
}
 
function onControl(number, value)
{
	Console.print(number.getId() + ": " + value);
}
 
