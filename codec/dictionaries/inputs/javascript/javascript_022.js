Content.makeFrontInterface(700, 400);

const var ViolinsLegatoChildSynth = Synth.getChildSynth("Violins Legato");

const var Image1 = Content.addImage("Image1", 59, 199);
Image1.set("allowCallbacks", "No Callbacks");

const var Reverb2 = Content.addKnob("Reverb2", 557, 138);
Reverb2.set("stepSize", 1);

inline function onReverb2Control(component, value)
{
	if (value)
		ViolinsLegatoChildSynth.setAttribute(1, 1.0);
	else
		ViolinsLegatoChildSynth.setAttribute(1, 0.0);
};

Reverb2.setControlCallback(onReverb2Control);

const var Panel3 = Content.addPanel("Panel3", 222, 77);
Panel3.set("width", 315);
Panel3.set("allowCallbacks", "Clicks & Hover");
Panel3.set("height", 68);
Panel3.set("bgColour", 0x653641CC);

const var Image4 = Content.addImage("Image4", 425, 115);
Image4.set("fileName", "{PROJECT_FOLDER}background.png");

const var Volume5 = Content.addButton("Volume5", 471, 11);
Volume5.set("text", "Volume");
Volume5.set("radioGroup", 3);

inline function onVolume5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ViolinsLegatoChildSynth.setAttribute(0, v);
};

Volume5.setControlCallback(onVolume5Control);

const var Image6 = Content.addImage("Image6", 240, 218);
Image6.set("fileName", "{PROJECT_FOLDER}button.png");
Image6.set("allowCallbacks", "No Callbacks");

const var Depth7 = Content.addKnob("Depth7", 78, 7);
Depth7.set("max", 100.0);
Depth7.set("middlePosition", 25.0);
Depth7.set("style", "Vertical");

inline function onDepth7Control(component, value)
{
	if (value)
		ViolinsLegatoChildSynth.setAttribute(1, 1.0);
	else
		ViolinsLegatoChildSynth.setAttribute(1, 0.0);
};

Depth7.setControlCallback(onDepth7Control);

const var Label8 = Content.addLabel("Label8", 85, 81);
Label8.set("text", "Wire");
Label8.set("alignment", "centred");

const var Glide9 = Content.addButton("Glide9", 467, 336);
Glide9.set("isMomentary", 1);
Glide9.set("text", "Glide");

inline function onGlide9Control(component, value)
{
	ViolinsLegatoChildSynth.setAttribute(ViolinsLegatoChildSynth.Mix, value);
};

Glide9.setControlCallback(onGlide9Control);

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

Synth.startTimer(1.0);

function onNoteOn()
{
	Synth.addNoteOn(1, n + 7, v, 0);
	local v = Message.getVelocity();
	if (v < 35)
		Message.ignoreEvent(true);
	local n = Message.getNoteNumber();
	Console.print("Note: " + n);
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
}
 
function onController()
{
	if (Message.getControllerNumber() == 52)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	Label1.set("text", Engine.doubleToString(pos, 1));
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
