/*
 * Sets up the browser's search input: the constructor makes the label editable and colours it,
 * paint leaves the drawing to the look-and-feel, and resized fits the label beside the icon.
 */
#include "ui/presets/PresetBrowserSearchBar.h"

namespace ovra
{
PresetBrowserSearchBar::PresetBrowserSearchBar (juce::Component* browser)
    : PresetBrowserChildComponentBase (browser), inputLabel (std::make_unique<BetterLabel> (browser))
{
    addAndMakeVisible (*inputLabel);

    // A click elsewhere keeps what was typed: the search runs on every change anyway.
    inputLabel->setEditable (true, true, false);
    inputLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    inputLabel->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    inputLabel->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    inputLabel->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    // Both editing outlines are transparent because paint already draws the field's frame; a
    // visible one would add a second box while typing.
    inputLabel->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    inputLabel->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}

void PresetBrowserSearchBar::paint (juce::Graphics& g)
{
    getPresetBrowserLookAndFeel().drawPresetBrowserSearchBar (g, getLocalBounds());
}

void PresetBrowserSearchBar::resized()
{
    // A bar narrower than the icon strip gives the label no width instead of a negative one: 20 -
    // 24 = -4 becomes 0.
    inputLabel->setBounds (24, 0, juce::jmax (0, getWidth() - 24), getHeight());
}
} // namespace ovra
