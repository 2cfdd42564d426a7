#pragma once

#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ScriptSlider.h"

namespace ovra
{
/** A switch ("ScriptButton"); buttons that share a "radioGroup" other than 0 exclude each other
    when their value is set through the processor. */
class ScriptingApi::Content::ScriptButton : public ScriptComponent
{
public:
    static constexpr int radioGroupIndex = 29;

    ScriptButton (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);

    juce::Identifier getObjectName() const override { return "ScriptButton"; }
    bool canBeHostParameter() const override { return true; }

    int getRadioGroup() const { return (int) getScriptObjectProperty (radioGroupIndex); }

protected:
    void deactivateUnsupportedProperties() override
    {
        deactivatedProperties.addIfNotAlreadyThere ("max");
        deactivatedProperties.addIfNotAlreadyThere ("min");
        deactivatedProperties.removeAllInstancesOf ("isPluginParameter");
    }
};

/** A list of items ("ScriptComboBox"); item n has the value n, from 1. */
class ScriptingApi::Content::ScriptComboBox : public ScriptComponent
{
public:
    ScriptComboBox (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);

    juce::Identifier getObjectName() const override { return "ScriptComboBox"; }
    bool canBeHostParameter() const override { return true; }

protected:
    void deactivateUnsupportedProperties() override { deactivatedProperties.removeAllInstancesOf ("isPluginParameter"); }
};

/** A text ("ScriptLabel"); its value is a text, which its saved state keeps as a text. */
class ScriptingApi::Content::ScriptLabel : public ScriptComponent
{
public:
    ScriptLabel (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);

    juce::Identifier getObjectName() const override { return "ScriptLabel"; }
};

/** The types whose own properties and methods come with their own work: each is listed, made by
    its add-method, keeps its node, position, size and value, and saves its value like every
    component. */
#define OVRA_DECLARE_PLAIN_COMPONENT(className, typeName)                                                         \
    class ScriptingApi::Content::className : public ScriptComponent                                              \
    {                                                                                                             \
    public:                                                                                                       \
        className (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);     \
        juce::Identifier getObjectName() const override { return typeName; }                                     \
    };

OVRA_DECLARE_PLAIN_COMPONENT (ScriptTable, "ScriptTable")
OVRA_DECLARE_PLAIN_COMPONENT (ScriptSliderPack, "ScriptSliderPack")
OVRA_DECLARE_PLAIN_COMPONENT (ScriptImage, "ScriptImage")
OVRA_DECLARE_PLAIN_COMPONENT (ScriptedViewport, "ScriptedViewport")
OVRA_DECLARE_PLAIN_COMPONENT (ScriptAudioWaveform, "ScriptAudioWaveform")
OVRA_DECLARE_PLAIN_COMPONENT (ScriptFloatingTile, "ScriptFloatingTile")

#undef OVRA_DECLARE_PLAIN_COMPONENT
} // namespace ovra
