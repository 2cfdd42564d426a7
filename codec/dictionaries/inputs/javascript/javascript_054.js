Content.makeFrontInterface(700, 400);

include("Keyboard.js");

const var VoicePizzicatoSampler = Synth.getSampler("Voice Pizzicato");

const var Pan1 = Content.addButton("Pan1", 400, 308);
Pan1.set("isMomentary", 1);
Pan1.set("text", "Pan");

inline function onPan1Control(component, value)
{
	VoicePizzicatoSampler.setAttribute(VoicePizzicatoSampler.Gain, value);
};

Pan1.setControlCallback(onPan1Control);

const var Image2 = Content.addImage("Image2", 58, 34);
Image2.set("allowCallbacks", "No Callbacks");

const var Image3 = Content.addImage("Image3", 96, 245);
Image3.set("allowCallbacks", "No Callbacks");

const var Drive4 = Content.addKnob("Drive4", 392, 43);
Drive4.set("middlePosition", -25.0);
Drive4.set("min", -100.0);
Drive4.set("max", 0.0);

inline function onDrive4Control(component, value)
{
	VoicePizzicatoSampler.setBypassed(!value);
};

Drive4.setControlCallback(onDrive4Control);

const var Legato5 = Content.addKnob("Legato5", 347, 238);
Legato5.set("style", "Knob");

inline function onLegato5Control(component, value)
{
	Console.print("Legato5: " + value);
};

Legato5.setControlCallback(onLegato5Control);

const var Glide6 = Content.addButton("Glide6", 80, 145);
Glide6.set("isMomentary", 0);
Glide6.set("radioGroup", 3);

inline function onGlide6Control(component, value)
{
	VoicePizzicatoSampler.setAttribute(VoicePizzicatoSampler.Attack, value);
};

Glide6.setControlCallback(onGlide6Control);

const var Panel7 = Content.addPanel("Panel7", 245, 260);
Panel7.set("allowCallbacks", "Clicks & Hover");

const var Image8 = Content.addImage("Image8", 313, 273);
Image8.set("allowCallbacks", "No Callbacks");
Image8.set("fileName", "{PROJECT_FOLDER}button.png");

const var Panel9 = Content.addPanel("Panel9", 157, 243);
Panel9.set("width", 218);

const var Pan10 = Content.addKnob("Pan10", 57, 243);
Pan10.set("text", "Pan");
Pan10.set("style", "Knob");
Pan10.set("stepSize", 0.1);

inline function onPan10Control(component, value)
{
	VoicePizzicatoSampler.setAttribute(VoicePizzicatoSampler.Mix, value);
};

Pan10.setControlCallback(onPan10Control);

const var Attack11 = Content.addKnob("Attack11", 66, 277);
Attack11.set("middlePosition", -25.0);
Attack11.set("min", -100.0);
Attack11.set("stepSize", 1);
Attack11.set("style", "Vertical");
Attack11.set("text", "Attack");
Attack11.set("max", 0.0);
Attack11.set("mode", "Linear");

inline function onAttack11Control(component, value)
{
	Console.print("Attack11: " + value);
};

Attack11.setControlCallback(onAttack11Control);

const var Panel6 = Content.addPanel("Panel6", 0, 0);
Panel6.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.8));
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
	local n = Message.getNoteNumber();
	local v = Message.getVelocity();
	if (v < 21)
		Message.ignoreEvent(true);
	Console.print("Note: " + n);
	Synth.addNoteOn(1, n + 12, v, 0);
}
 
function onNoteOff()
{
	Message.ignoreEvent(false);
	Synth.noteOffByEventId(Message.getEventId());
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
 
