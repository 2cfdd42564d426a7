#pragma once

#include "scripting/components/ScriptComponent.h"

namespace ovra
{
/** A knob or fader ("ScriptSlider"): its range, mode and look are properties; a host parameter
    can stand for it. */
class ScriptingApi::Content::ScriptSlider : public ScriptComponent
{
public:
    ScriptSlider (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);

    juce::Identifier getObjectName() const override { return "ScriptSlider"; }
    bool canBeHostParameter() const override { return true; }
};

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
};

/** A list of items ("ScriptComboBox"); item n has the value n, from 1. */
class ScriptingApi::Content::ScriptComboBox : public ScriptComponent
{
public:
    ScriptComboBox (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);

    juce::Identifier getObjectName() const override { return "ScriptComboBox"; }
    bool canBeHostParameter() const override { return true; }
};

/** A text ("ScriptLabel"); its value is a text, which its saved state keeps as a text. */
class ScriptingApi::Content::ScriptLabel : public ScriptComponent
{
public:
    ScriptLabel (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);

    juce::Identifier getObjectName() const override { return "ScriptLabel"; }
};

/** A surface the script draws on ("ScriptPanel"); it can hold child components and be a host
    parameter. Drawing and its timer belong to the interface side. */
class ScriptingApi::Content::ScriptPanel : public ScriptComponent
{
public:
    ScriptPanel (ProcessorWithScriptingContent* p, Content* c, const juce::Identifier& name, int x, int y);

    juce::Identifier getObjectName() const override { return "ScriptPanel"; }
    bool canBeHostParameter() const override { return true; }

    /** Asks for a repaint; counted, since the drawing itself is the interface side's. */
    void repaint() noexcept { repaintRequests.fetch_add (1); }
    int getNumRepaintRequests() const noexcept { return repaintRequests.load(); }

private:
    std::atomic<int> repaintRequests { 0 };
};
} // namespace ovra
