Content.makeFrontInterface(800, 450);

include("Keyboard.js");

const var BrassReleaseMidiProcessor = Synth.getMidiProcessor("Brass Release");
const var VoiceSoftChildSynth = Synth.getChildSynth("Voice Soft");
const var StringsStaccatoEffect = Synth.getEffect("Strings Staccato");

const var Panel1 = Content.addPanel("Panel1", 233, 187);
Panel1.set("bgColour", 0x85C9179E);
Panel1.set("height", 72);
Panel1.set("allowCallbacks", "Clicks & Hover");
Panel1.set("width", 154);

const var Delay2 = Content.addButton("Delay2", 422, 112);
Delay2.set("radioGroup", 2);

inline function onDelay2Control(component, value)
{
	Console.print("Delay2: " + value);
};

Delay2.setControlCallback(onDelay2Control);

const var Image3 = Content.addImage("Image3", 398, 149);
Image3.set("fileName", "{PROJECT_FOLDER}button.png");

const var Panel13 = Content.addPanel("Panel13", 0, 0);
Panel13.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.91));
	g.setFont("Oxygen", 12);
	g.drawAlignedText(this.get("text"), [0, 0, this.getWidth(), this.getHeight()], "centred");
});

Synth.startTimer(0.05);

function onNoteOn()
{
	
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
}
 
function onControl(number, value)
{
	
}
 
