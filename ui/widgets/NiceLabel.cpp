#include "ui/widgets/NiceLabel.h"

namespace ovra
{
void NiceLabel::textWasEdited()
{
    if (forwardEdits)
        textWasChanged();
}

juce::TextEditor* NiceLabel::createEditorComponent()
{
    auto* ed = juce::Label::createEditorComponent();
    ed->setIndents (4, 7);
    return ed;
}

void NiceLabel::textEditorReturnKeyPressed (juce::TextEditor& ed)
{
    if (ed.getText() != getText())
    {
        juce::Label::textEditorReturnKeyPressed (ed);
        return;
    }

    // Unchanged text: JUCE's label would stay silent, but Return is a request (search again).
    juce::Component::SafePointer<NiceLabel> deletionChecker (this);
    hideEditor (false);

    if (deletionChecker == nullptr)
        return;

    textWasEdited();

    if (deletionChecker != nullptr)
        callChangeListeners();
}
} // namespace ovra
