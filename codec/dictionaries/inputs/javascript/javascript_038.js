Content.makeFrontInterface(900, 600);

include("Sequencer.js");

const var CelestaSpiccatoEffect = Synth.getEffect("Celesta Spiccato");
const var BrassOpenChildSynth = Synth.getChildSynth("Brass Open");

const var Image1 = Content.addImage("Image1", 796, 42);
Image1.set("allowCallbacks", "No Callbacks");
Image1.set("fileName", "{PROJECT_FOLDER}knob_strip.png");

const var Width2 = Content.addKnob("Width2", 591, 46);
Width2.set("min", -24.0);
Width2.set("max", 24.0);

inline function onWidth2Control(component, value)
{
	if (value)
		CelestaSpiccatoEffect.setAttribute(1, 1.0);
	else
		CelestaSpiccatoEffect.setAttribute(1, 0.0);
};

Width2.setControlCallback(onWidth2Control);

const var Attack3 = Content.addKnob("Attack3", 179, 140);
Attack3.set("min", 0.0);
Attack3.set("stepSize", 0.1);
Attack3.set("middlePosition", 0.25);

inline function onAttack3Control(component, value)
{
	CelestaSpiccatoEffect.setAttribute(CelestaSpiccatoEffect.Mix, value);
};

Attack3.setControlCallback(onAttack3Control);

const var Mix4 = Content.addKnob("Mix4", 791, 91);
Mix4.set("stepSize", 0.01);
Mix4.set("min", -24.0);
Mix4.set("middlePosition", 0.0);
Mix4.set("max", 24.0);
Mix4.set("style", "Knob");
Mix4.set("text", "Mix");

inline function onMix4Control(component, value)
{
	Console.print("Mix4: " + value);
};

Mix4.setControlCallback(onMix4Control);

const var Drive5 = Content.addKnob("Drive5", 64, 1);
Drive5.set("max", 1.0);
Drive5.set("min", 0.0);

inline function onDrive5Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	BrassOpenChildSynth.setAttribute(0, v);
};

Drive5.setControlCallback(onDrive5Control);

const var ComboBox6 = Content.addComboBox("ComboBox6", 779, 263);
ComboBox6.set("items", "Pizzicato\nStaccato\nLegato\nShort\nSwell\nMuted");
ComboBox6.set("defaultValue", 1);

inline function onComboBox6Control(component, value)
{
	CelestaSpiccatoEffect.setAttribute(CelestaSpiccatoEffect.Release, value);
};

ComboBox6.setControlCallback(onComboBox6Control);

const var Rate7 = Content.addKnob("Rate7", 45, 265);
Rate7.set("middlePosition", -25.0);
Rate7.set("stepSize", 0.1);
Rate7.set("style", "Knob");
Rate7.set("min", -100.0);
Rate7.set("text", "Rate");
Rate7.set("max", 0.0);
Rate7.set("mode", "Time");

inline function onRate7Control(component, value)
{
	Console.print("Rate7: " + value);
};

Rate7.setControlCallback(onRate7Control);

const var Panel9 = Content.addPanel("Panel9", 0, 0);
Panel9.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.21));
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

Synth.startTimer(0.1);

function onNoteOn()
{
	local v = Message.getVelocity();
	Console.print("Note: " + n);
	local n = Message.getNoteNumber();
	if (v < 9)
		Message.ignoreEvent(true);
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
	Message.ignoreEvent(false);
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
 
