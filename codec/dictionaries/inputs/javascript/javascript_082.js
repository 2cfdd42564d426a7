Content.makeFrontInterface(700, 400);

const var ChoirOpenMidiProcessor = Synth.getMidiProcessor("Choir Open");

const var Panel1 = Content.addPanel("Panel1", 555, 65);
Panel1.set("width", 289);
Panel1.set("allowCallbacks", "Clicks & Hover");

const var ComboBox2 = Content.addComboBox("ComboBox2", 190, 338);
ComboBox2.set("items", "Release\nTremolo\nSpiccato\nOpen");
ComboBox2.set("defaultValue", 1);

inline function onComboBox2Control(component, value)
{
	Console.print("ComboBox2: " + value);
};

ComboBox2.setControlCallback(onComboBox2Control);

const var Cutoff3 = Content.addButton("Cutoff3", 353, 133);
Cutoff3.set("radioGroup", 3);

inline function onCutoff3Control(component, value)
{
	local v = Engine.getDecibelsForGainFactor(value);
	ChoirOpenMidiProcessor.setAttribute(0, v);
};

Cutoff3.setControlCallback(onCutoff3Control);

const var Reverb4 = Content.addKnob("Reverb4", 404, 17);
Reverb4.set("text", "Reverb");
Reverb4.set("stepSize", 1);
Reverb4.set("mode", "Frequency");
Reverb4.set("middlePosition", -25.0);
Reverb4.set("max", 0.0);

inline function onReverb4Control(component, value)
{
	ChoirOpenMidiProcessor.setAttribute(ChoirOpenMidiProcessor.Attack, value);
};

Reverb4.setControlCallback(onReverb4Control);

const var Reverb5 = Content.addKnob("Reverb5", 222, 165);
Reverb5.set("mode", "Frequency");
Reverb5.set("min", -100.0);
Reverb5.set("text", "Reverb");
Reverb5.set("max", 0.0);

inline function onReverb5Control(component, value)
{
	Console.print("Reverb5: " + value);
};

Reverb5.setControlCallback(onReverb5Control);

const var Sustain6 = Content.addKnob("Sustain6", 539, 102);
Sustain6.set("max", 1.0);
Sustain6.set("min", 0.0);
Sustain6.set("style", "Knob");
Sustain6.set("text", "Sustain");
Sustain6.set("stepSize", 0.1);
Sustain6.set("middlePosition", 0.25);

inline function onSustain6Control(component, value)
{
	if (value)
		ChoirOpenMidiProcessor.setAttribute(1, 1.0);
	else
		ChoirOpenMidiProcessor.setAttribute(1, 0.0);
};

Sustain6.setControlCallback(onSustain6Control);

const var Panel7 = Content.addPanel("Panel7", 359, 293);
Panel7.set("bgColour", 0xBFA8C56F);
Panel7.set("width", 215);
Panel7.set("allowCallbacks", "Clicks & Hover");
Panel7.set("height", 197);

const var Label8 = Content.addLabel("Label8", 336, 257);
Label8.set("editable", false);
Label8.set("alignment", "centred");

const var Volume9 = Content.addButton("Volume9", 585, 103);
Volume9.set("radioGroup", 1);

inline function onVolume9Control(component, value)
{
	Console.print("Volume9: " + value);
};

Volume9.setControlCallback(onVolume9Control);

const var Depth10 = Content.addKnob("Depth10", 335, 149);
Depth10.set("max", 1.0);
Depth10.set("stepSize", 0.1);
Depth10.set("style", "Vertical");

inline function onDepth10Control(component, value)
{
	if (value)
		ChoirOpenMidiProcessor.setAttribute(1, 1.0);
	else
		ChoirOpenMidiProcessor.setAttribute(1, 0.0);
};

Depth10.setControlCallback(onDepth10Control);

const var Volume11 = Content.addKnob("Volume11", 154, 97);
Volume11.set("text", "Volume");
Volume11.set("style", "Vertical");
Volume11.set("middlePosition", 0.25);

inline function onVolume11Control(component, value)
{
	Console.print("Volume11: " + value);
};

Volume11.setControlCallback(onVolume11Control);

const var Label12 = Content.addLabel("Label12", 496, 83);
Label12.set("text", "Glow");
Label12.set("editable", false);
Label12.set("fontSize", 12);

const var Panel5 = Content.addPanel("Panel5", 0, 0);
Panel5.setPaintRoutine(function(g)
{
	g.fillAll(this.get("bgColour"));
	g.setColour(Colours.withAlpha(Colours.white, 0.4));
	g.setFont("Oxygen", 14);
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
	
}
 
function onNoteOff()
{
	
}
 
function onController()
{
	if (Message.getControllerNumber() == 20)
		Message.ignoreEvent(true);
}
 
function onTimer()
{
	local pos = Engine.getHostBpm();
}
 
function onControl(number, value)
{
}
 
