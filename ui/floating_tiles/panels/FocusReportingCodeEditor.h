#pragma once

#include "vq_core/main/MainController.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace ovra
{
/** A code editor that tells its main controller when it gets the keyboard focus, so that the
    panels that insert text (a pool table's double click) find the editor the user worked in last.
    Message thread only. */
class FocusReportingCodeEditor : public juce::CodeEditorComponent
{
public:
    FocusReportingCodeEditor (juce::CodeDocument& document, juce::CodeTokeniser* tokeniser, MainController* mc)
        : juce::CodeEditorComponent (document, tokeniser), mainController (mc)
    {
    }

    void focusGained (FocusChangeType cause) override
    {
        juce::CodeEditorComponent::focusGained (cause);

        if (auto* mc = mainController.get())
            mc->setLastFocusedCodeEditor (this);
    }

private:
    juce::WeakReference<MainController> mainController;
};
} // namespace ovra
