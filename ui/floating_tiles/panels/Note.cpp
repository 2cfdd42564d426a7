/*
 * Builds a multi-line text editor inside a tile and keeps its content in step with the tile's
 * saved properties. The editor itself is the only holder of the text: saving reads it from there
 * and loading writes it back. Both directions run the base class first, then handle the one extra
 * key.
 */
#include "ui/floating_tiles/panels/Note.h"

#include "ui/floating_tiles/FloatingTile.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace ovra
{
Note::Note (FloatingTile* parent) : FloatingTileContent (parent), editor (std::make_unique<juce::TextEditor> (juce::String(), 0))
{
    addAndMakeVisible (*editor);
    editor->setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xccffffffu));
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x7fffffffu));
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff90ffb1u));
    editor->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    editor->addListener (this);
    editor->setReturnKeyStartsNewLine (true);
    editor->setMultiLine (true, true);
    editor->setLookAndFeel (&lookAndFeel);
}

Note::~Note()
{
    editor->removeListener (this);
    // The editor does not own its look-and-feel, so it is detached while both objects are still
    // alive.
    editor->setLookAndFeel (nullptr);
    editor.reset();
}

juce::var Note::getDefaultProperty (int index) const
{
    // Text equals numPanelProperties, the first index after the base class's own, so lower indices
    // fall through to the base.
    return index == Text ? juce::var (juce::String()) : FloatingTileContent::getDefaultProperty (index);
}

juce::Identifier Note::getDefaultablePropertyId (int index) const
{
    return index == Text ? juce::Identifier ("Text") : FloatingTileContent::getDefaultablePropertyId (index);
}

juce::var Note::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    storePropertyInObject (object, Text, editor->getText(), getDefaultProperty (Text));
    return object;
}

void Note::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    editor->setText (getPropertyWithDefault (object, Text).toString(), juce::sendNotification);
}

void Note::resized()
{
    // With a 16-pixel bar, a height of 150 leaves 134 for the editor; a height of 10 gives 0
    // instead of -6.
    editor->setBounds (0, FloatingTile::titleBarHeight, getWidth(), juce::jmax (0, getHeight() - FloatingTile::titleBarHeight));
}
} // namespace ovra
