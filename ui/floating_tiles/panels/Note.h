#pragma once

#include "ui/floating_tiles/FloatingTileContent.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"

namespace ovra
{
/** A free-text note stored in the layout ("Note"): the editor's text travels as "Text", so notes
    written into a layout are saved and restored with it. The editor leaves the 16-pixel strip at
    the top free for the tile's title bar; in a horizontal tile the note is 150 pixels high. Owned
    by its tile. Message thread only. */
class Note : public juce::Component,
             public FloatingTileContent,
             public juce::TextEditor::Listener
{
public:
    enum NotePropertyId
    {
        Text = numPanelProperties,
        numNoteProperties
    };

    explicit Note (FloatingTile* parent);
    ~Note() override;

    static juce::Identifier getPanelId() { return "Note"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    int getFixedPanelHeight() const override { return 150; }

    /** The panel keys, then "Text" unless it is empty. */
    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override { return numNoteProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    juce::TextEditor& getEditor() noexcept { return *editor; }

    void resized() override;

private:
    // The editor goes before the look-and-feel it uses.
    PopupLookAndFeel lookAndFeel;
    std::unique_ptr<juce::TextEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Note)
};
} // namespace ovra
