// The rows of the settings windows: one section per setting file, one row per key, chosen by the
// key's kind, each bound to the key's value through the window's undo manager.
#include "settings/SettingWindows.h"

#include "docs/help/MarkdownHelpButton.h"
#include "settings/OvraSettings.h"
#include "settings/ToggleButtonListPropertyComponent.h"
#include "ui/widgets/FileNameValuePropertyComponent.h"

namespace ovra
{
juce::String SettingWindows::getSearchText (const juce::ValueTree& keyNode)
{
    return (keyNode.getProperty ("description").toString() + " " + keyNode.getType().toString()).toLowerCase();
}

bool SettingWindows::matchesSearch (const juce::ValueTree& keyNode, const juce::String& lowerCaseSearch)
{
    return lowerCaseSearch.isEmpty() || getSearchText (keyNode).contains (lowerCaseSearch);
}

void SettingWindows::addFileSection (const juce::Identifier& fileId, juce::PropertyPanel& panel, const juce::String& lowerCaseSearch)
{
    const auto fileTree = getFileTree (fileId);

    if (! fileTree.isValid())
        return;

    juce::Array<juce::PropertyComponent*> rows;

    for (const auto& keyNode : fileTree)
        if (matchesSearch (keyNode, lowerCaseSearch))
            createPropertyRow (keyNode, rows);

    if (rows.isEmpty())
        return;

    if (panel.isEmpty())
        panel.repaint();

    panel.addSection (getFileDisplayName (fileId), rows, true);

    for (auto* row : rows)
    {
        // The row's name is the key's display name: without its blanks it is the key again.
        const auto helpText = OvraSettings::Data::getHelpText (row->getName().removeCharacters (" "));

        if (helpText.isNotEmpty())
            attachHelpButton (*row, helpText);
    }
}

void SettingWindows::createPropertyRow (const juce::ValueTree& keyNode, juce::Array<juce::PropertyComponent*>& rows)
{
    auto node = keyNode;
    const auto value = node.getPropertyAsValue ("value", &undoManager);
    const auto key = node.getType();
    const auto name = OvraSettings::getDisplayName (key.toString());
    const auto options = OvraSettings::Data::getOptionList (key);

    juce::PropertyComponent* row = nullptr;

    if (OvraSettings::Data::isPathKey (key))
    {
        row = new FileNameValuePropertyComponent (name, {}, value);
    }
    else if (OvraSettings::Data::isToggleListKey (key))
    {
        row = new ToggleButtonListPropertyComponent (name, value, options);
    }
    else if (options.isEmpty())
    {
        // The typed value in light letters on the dark field, as the value itself is drawn.
        auto* textRow = new juce::TextPropertyComponent (value, name, 1024, name.contains ("Extra"));
        textRow->setColour (juce::TextPropertyComponent::textColourId, juce::Colours::white);

        if (auto* label = dynamic_cast<juce::Label*> (textRow->getChildComponent (0)))
        {
            label->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
            label->setColour (juce::TextEditor::textColourId, juce::Colours::white);
            label->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
            label->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x6690ffb1));
            label->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
        }

        row = textRow;
    }
    else if (options[0] == "Yes")
    {
        auto* boolRow = new juce::BooleanPropertyComponent (value, name, "Enabled");
        boolRow->setColour (juce::BooleanPropertyComponent::backgroundColourId, juce::Colours::transparentBlack);
        boolRow->setColour (juce::BooleanPropertyComponent::outlineColourId, juce::Colours::transparentBlack);

        // The row's one child is its toggle.
        if (auto* toggle = boolRow->getChildComponent (0))
            toggle->setLookAndFeel (&switchLookAndFeel);

        row = boolRow;
    }
    else
    {
        juce::Array<juce::var> values;

        for (const auto& o : options)
            values.add (o);

        row = new juce::ChoicePropertyComponent (value, name, options, values);
    }

    rows.add (row);
}

void SettingWindows::attachHelpButton (juce::PropertyComponent& row, const juce::String& helpText)
{
    // The button belongs to the row from here on: it sits in the row's section, follows the row
    // and deletes itself with it.
    auto* button = new MarkdownHelpButton();
    button->setFontSize (helpFontSize);
    button->setHelpText (helpText);
    button->attachTo (&row, MarkdownHelpButton::InsideLeft);
}
} // namespace ovra
