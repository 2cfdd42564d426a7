#include "scripting/components/ScriptComponentTypes.h"

namespace ovra
{
using Content = ScriptingApi::Content;

Content::ScriptSlider::ScriptSlider (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x, int y)
    : ScriptComponent (p, c, n, x, y, 128, 48)
{
    addProperty ("mode", "Linear");
    addProperty ("style", "Knob");
    addProperty ("stepSize", 0.01);
    addProperty ("middlePosition", -1.0);
    addProperty ("suffix", "");
    addProperty ("filmstripImage", "Use default skin");
    addProperty ("numStrips", 0);
    addProperty ("isVertical", true);
    addProperty ("scaleFactor", 1.0);
    addProperty ("mouseSensitivity", 1.0);
    addProperty ("dragDirection", "Diagonal");
    addProperty ("showValuePopup", "No");
    addProperty ("showTextBox", true);
    addProperty ("scrollWheel", true);
    addProperty ("enableMidiLearn", true);

    setDefaultValue (min, 0.0);
    setDefaultValue (max, 1.0);
    setDefaultValue (defaultValue, 0.0);
    deactivatedProperties.removeAllInstancesOf ("isPluginParameter");
}

Content::ScriptButton::ScriptButton (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x, int y)
    : ScriptComponent (p, c, n, x, y, 128, 28)
{
    addProperty ("filmstripImage", "");
    addProperty ("numStrips", "2");
    addProperty ("isVertical", true);
    addProperty ("scaleFactor", 1.0);
    addProperty ("radioGroup", 0);
    addProperty ("isMomentary", 0);
    addProperty ("enableMidiLearn", true);
    jassert (getPropertyIndex ("radioGroup") == radioGroupIndex);

    deactivatedProperties.addIfNotAlreadyThere ("max");
    deactivatedProperties.addIfNotAlreadyThere ("min");
    deactivatedProperties.removeAllInstancesOf ("isPluginParameter");
}

Content::ScriptComboBox::ScriptComboBox (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x, int y)
    : ScriptComponent (p, c, n, x, y, 128, 32)
{
    addProperty ("items", "");
    addProperty ("fontName", "Default");
    addProperty ("fontSize", 13.0);
    addProperty ("fontStyle", "plain");
    addProperty ("enableMidiLearn", false);
    deactivatedProperties.removeAllInstancesOf ("isPluginParameter");
}

Content::ScriptLabel::ScriptLabel (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x, int y)
    : ScriptComponent (p, c, n, x, y, 128, 28)
{
    addProperty ("fontName", "Arial");
    addProperty ("fontSize", 13.0);
    addProperty ("fontStyle", "plain");
    addProperty ("alignment", "centred");
    addProperty ("editable", true);
    setDefaultValue (saveInPreset, false);
}

Content::ScriptPanel::ScriptPanel (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x, int y)
    : ScriptComponent (p, c, n, x, y, 100, 50)
{
    addProperty ("borderSize", 2.0);
    addProperty ("borderRadius", 6.0);
    addProperty ("opaque", false);
    addProperty ("allowDragging", 0);
    addProperty ("allowCallbacks", "No Callbacks");
    addProperty ("popupMenuItems", "");
    addProperty ("popupOnRightClick", true);
    addProperty ("popupMenuAlign", false);
    addProperty ("selectedPopupIndex", -1);
    addProperty ("stepSize", 0.0);
    addProperty ("enableMidiLearn", false);
    addProperty ("holdIsRightClick", true);
    addProperty ("isPopupPanel", false);

    setDefaultValue (saveInPreset, false);
    deactivatedProperties.removeAllInstancesOf ("isPluginParameter");
}
} // namespace ovra
