#pragma once

#include "ui/presets/PresetBrowserChildComponentBase.h"

namespace ovra
{
/** A label whose Return always tells its listeners, even when the text did not change (so that
    Return in the search field runs the search again), and whose editor text is indented. The
    node-graph slider label derives from it. Message thread only. */
class NiceLabel : public juce::Label
{
public:
    NiceLabel() : juce::Label ({}, {}) {}

    /** When set, an edit also calls textWasChanged; the modal window clears it. */
    bool forwardEdits = true;

    void textWasEdited() override;
    juce::TextEditor* createEditorComponent() override;
    void textEditorReturnKeyPressed (juce::TextEditor& ed) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NiceLabel)
};

/** The browser's label (search field, notes, the modal window's input), coloured by the browser's
    look-and-feel. */
class BetterLabel : public NiceLabel,
                    public PresetBrowserChildComponentBase
{
public:
    explicit BetterLabel (juce::Component* browser) : PresetBrowserChildComponentBase (browser) {}

    /** Background: the highlight colour with alpha 0x19; font: the look-and-feel's font. */
    void update() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterLabel)
};
} // namespace ovra
