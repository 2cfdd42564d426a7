Content.makeFrontInterface(600, 500);

include("Presets.js");

const var KalimbaSpiccatoSampler = Synth.getSampler("Kalimba Spiccato");
const var ViolinsReleaseSampler = Synth.getSampler("Violins Release");

const var Image1 = Content.addImage("Image1", 401, 88);
Image1.set("allowCallbacks", "No Callbacks");
Image1.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Image2 = Content.addImage("Image2", 412, 110);
Image2.set("fileName", "{PROJECT_FOLDER}background.png");
Image2.set("allowCallbacks", "No Callbacks");

const var Attack3 = Content.addButton("Attack3", 315, 189);
Attack3.set("radioGroup", 0);
Attack3.set("isMomentary", 0);

inline function onAttack3Control(component, value)
{
	KalimbaSpiccatoSampler.setBypassed(!value);
};

Attack3.setControlCallback(onAttack3Control);

const var Mix4 = Content.addButton("Mix4", 306, 296);
Mix4.set("text", "Mix");
Mix4.set("isMomentary", 1);

inline function onMix4Control(component, value)
{
	KalimbaSpiccatoSampler.setBypassed(!value);
};

Mix4.setControlCallback(onMix4Control);

const var Label5 = Content.addLabel("Label5", 357, 91);
Label5.set("text", "Stone");
Label5.set("alignment", "centred");

const var Sustain6 = Content.addKnob("Sustain6", 232, 191);
Sustain6.set("text", "Sustain");
Sustain6.set("middlePosition", 25.0);
Sustain6.set("max", 100.0);
Sustain6.set("style", "Horizontal");

inline function onSustain6Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	KalimbaSpiccatoSampler.setAttribute(0, v);
};

Sustain6.setControlCallback(onSustain6Control);

const var Depth7 = Content.addKnob("Depth7", 309, 298);
Depth7.set("stepSize", 1);
Depth7.set("max", 1.0);
Depth7.set("middlePosition", 0.25);
Depth7.set("min", 0.0);
Depth7.set("text", "Depth");
Depth7.set("mode", "Frequency");
Depth7.set("style", "Knob");

inline function onDepth7Control(component, value)
{
	if (value)
		ViolinsReleaseSampler.setAttribute(1, 1.0);
	else
		ViolinsReleaseSampler.setAttribute(1, 0.0);
};

Depth7.setControlCallback(onDepth7Control);

const var Image8 = Content.addImage("Image8", 192, 412);
Image8.set("fileName", "{PROJECT_FOLDER}logo.png");

const var Panel9 = Content.addPanel("Panel9", 458, 389);
Panel9.set("width", 162);
Panel9.set("allowCallbacks", "Clicks & Hover");

const var Rate10 = Content.addKnob("Rate10", 312, 159);
Rate10.set("style", "Horizontal");
Rate10.set("text", "Rate");

inline function onRate10Control(component, value)
{
	Console.print("Rate10: " + value);
};

Rate10.setControlCallback(onRate10Control);

const var Panel11 = Content.addPanel("Panel11", 458, 300);
Panel11.set("bgColour", 0x857D832C);
Panel11.set("width", 158);
Panel11.set("height", 195);

const var ComboBox12 = Content.addComboBox("ComboBox12", 471, 207);
ComboBox12.set("defaultValue", 1);

inline function onComboBox12Control(component, value)
{
	ViolinsReleaseSampler.setBypassed(!value);
};

ComboBox12.setControlCallback(onComboBox12Control);

const var Panel13 = Content.addPanel("Panel13", 49, 258);
Panel13.set("allowCallbacks", "Clicks & Hover");

const var Panel14 = Content.addPanel("Panel14", 49, 96);
Panel14.set("bgColour", 0xB47C514D);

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
	
}
 
function onNoteOff()
{
	Synth.noteOffByEventId(Message.getEventId());
	Message.ignoreEvent(false);
}
 
function onController()
{
	if (Message.getControllerNumber() == 98)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
