#include "scripting/components/ScriptComponentTypes.h"

namespace ovra
{
using Content = ScriptingApi::Content;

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

Content::ScriptTable::ScriptTable (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x, int y)
    : ScriptComponent (p, c, n, x, y, 200, 50)
{
}

Content::ScriptSliderPack::ScriptSliderPack (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x, int y)
    : ScriptComponent (p, c, n, x, y, 200, 100)
{
}

Content::ScriptImage::ScriptImage (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x, int y)
    : ScriptComponent (p, c, n, x, y, 50, 50)
{
}

Content::ScriptedViewport::ScriptedViewport (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x, int y)
    : ScriptComponent (p, c, n, x, y, 200, 100)
{
}

Content::ScriptAudioWaveform::ScriptAudioWaveform (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x,
                                                   int y)
    : ScriptComponent (p, c, n, x, y, 200, 100)
{
}

Content::ScriptFloatingTile::ScriptFloatingTile (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& n, int x,
                                                 int y)
    : ScriptComponent (p, c, n, x, y, 200, 100)
{
}
} // namespace ovra
