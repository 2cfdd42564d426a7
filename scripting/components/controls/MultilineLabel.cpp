/*
 * Masking happens in two places: paint draws the mask while no editor is open, and
 * createEditorComponent gives a new editor the same character. An editor that is already open
 * keeps the settings it was made with.
 */
#include "scripting/components/controls/MultilineLabel.h"

namespace ovra
{

MultilineLabel::MultilineLabel (const juce::String& name) : juce::Label (name, {}) {}

MultilineLabel::~MultilineLabel() = default;

void MultilineLabel::setPasswordMode (bool shouldMask)
{
    if (shouldMask == passwordMode)
        return;

    passwordMode = shouldMask;
    repaint();
}

juce::TextEditor* MultilineLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();

    if (multiline)
        editor->setMultiLine (true, true);

    editor->setReturnKeyStartsNewLine (multiline);

    if (passwordMode && editor->getPasswordCharacter() != passwordCharacter)
        editor->setPasswordCharacter (passwordCharacter);

    return editor;
}

void MultilineLabel::paint (juce::Graphics& g)
{
    // The base class would draw the real text, so masked painting must not reach it.
    if (! passwordMode)
    {
        juce::Label::paint (g);
        return;
    }

    g.fillAll (findColour (backgroundColourId));

    if (! isBeingEdited())
    {
        // A text of 5 characters becomes "*****"; an empty one gives an empty string, leaving just
        // the background and outline.
        const juce::String masked = juce::String::repeatedString (juce::String::charToString (passwordCharacter),
                                                                  getText().length());
        const auto area = getBorderSize().subtractedFrom (getLocalBounds());

        g.setColour (findColour (textColourId, false));
        g.setFont (getFont());
        g.drawFittedText (masked, area, getJustificationType(), 1, 0.0f);
    }

    g.setColour (findColour (outlineColourId));
    g.drawRect (getLocalBounds(), 2);
}

} // namespace ovra
