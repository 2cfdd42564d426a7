#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** A label whose Return always tells its listeners, even when the text did not change (so that
    Return in the search field runs the search again), and whose editor text is indented. The
    preset browser's labels and the node-graph slider label derive from it. Message thread only. */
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
} // namespace ovra
