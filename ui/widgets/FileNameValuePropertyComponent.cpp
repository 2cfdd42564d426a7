/*
 * A folder path is edited here through two routes into one shared value: the folder chooser and
 * typed text. Typed text passes takeTypedText, which either stores it or records a refusal, and
 * both routes end in the owner's refresh, which rewrites the field from the value. The value is
 * thus the one source of what the field shows, and refused text never stays in it.
 */
#include "ui/widgets/FileNameValuePropertyComponent.h"

#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/ModalDialogs.h"

namespace ovra
{
FileNameValuePropertyComponent::MyFunkyFilenameComponent::MyFunkyFilenameComponent (FileNameValuePropertyComponent& o)
    : owner (o)
{
    addAndMakeVisible (editor);
    editor.addListener (this);
    editor.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
    editor.setTextToShowWhenEmpty ("No folder selected", juce::Colour (0xff808080));

    addAndMakeVisible (browseButton);
    browseButton.addListener (this);
    browseButton.setLookAndFeel (&buttonLookAndFeel);
}

FileNameValuePropertyComponent::MyFunkyFilenameComponent::~MyFunkyFilenameComponent()
{
    // The look-and-feel is declared after the button and so destroyed before it; the button has to
    // let go of it first.
    browseButton.setLookAndFeel (nullptr);
    browseButton.removeListener (this);
    editor.removeListener (this);
}

void FileNameValuePropertyComponent::MyFunkyFilenameComponent::resized()
{
    auto area = getLocalBounds();
    // Each cut is limited to the width that is left: at 62 pixels the button takes 60, the gap 2
    // and the field 0.
    browseButton.setBounds (area.removeFromRight (juce::jmin (buttonWidth, area.getWidth())));
    area.removeFromRight (juce::jmin (gap, area.getWidth()));
    editor.setBounds (area);
}

void FileNameValuePropertyComponent::MyFunkyFilenameComponent::buttonClicked (juce::Button*)
{
    const auto folder = chooseFolderWindow ("Select Folder", juce::File());

    // The chooser answers an empty file when it was cancelled: that keeps the value.
    if (folder == juce::File())
        return;

    // JUCE tells a value's listeners asynchronously, so the explicit refresh shows the new path at
    // once.
    owner.value.setValue (folder.getFullPathName());
    owner.refresh();
}

void FileNameValuePropertyComponent::MyFunkyFilenameComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    takeTypedText();
}

void FileNameValuePropertyComponent::MyFunkyFilenameComponent::textEditorFocusLost (juce::TextEditor&)
{
    takeTypedText();
}

void FileNameValuePropertyComponent::MyFunkyFilenameComponent::takeTypedText()
{
    const auto text = editor.getText();

    // Return followed by a loss of focus offers the same text twice; the second offer ends here.
    // After a refusal the field holds the kept folder again, so leaving it does not clear the
    // message.
    if (text == owner.value.toString())
        return;

    if (isAcceptedFolderText (text))
    {
        owner.refusal = {};
        owner.value.setValue (text);
        owner.refresh();
        return;
    }

    // The field goes back to the folder that is kept and says why the typed text was refused.
    owner.refusal = "\"" + text + "\" was refused: " + describeRefusal (text) + "; the folder stays \""
                    + owner.value.toString() + "\".";
    owner.refresh();
}

FileNameValuePropertyComponent::FileNameValuePropertyComponent (const juce::String& propertyName, const juce::File&,
                                                                const juce::Value& v)
    : juce::PropertyComponent (propertyName, 25), component (*this), value (v)
{
    // The child was built with a reference to this row before value existed, so its constructor
    // may only store that reference. The copied value shares its source with the caller's, which
    // is how edits get out.
    addAndMakeVisible (component);
    value.addListener (this);
    refresh();
}

FileNameValuePropertyComponent::~FileNameValuePropertyComponent()
{
    value.removeListener (this);
}

void FileNameValuePropertyComponent::refresh()
{
    auto& editor = component.getEditor();
    editor.setText (value.toString(), juce::dontSendNotification);

    // A refusal shows as a red frame with its reason as the field's tooltip until the next text
    // is taken.
    const bool refused = refusal.isNotEmpty();
    editor.setTooltip (refusal);
    // The normal colours are looked up on the row, not on the editor, because the editor's own
    // setting may still be the red of an earlier refusal.
    editor.setColour (juce::TextEditor::outlineColourId, refused ? juce::Colour (0xffff3030) : findColour (juce::TextEditor::outlineColourId));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, refused ? juce::Colour (0xffff3030) : findColour (juce::TextEditor::focusedOutlineColourId));
    editor.repaint();
}

juce::String FileNameValuePropertyComponent::describeRefusal (const juce::String& text)
{
    // Tested first because juce::File expects an absolute path. The answers only fit text that
    // isAcceptedFolderText turned down: an existing folder would fall through to the last one.
    if (! juce::File::isAbsolutePath (text))
        return "it is no absolute path";

    if (juce::File (text).existsAsFile())
        return "it is a file, not a folder";

    return "there is no such folder";
}

bool FileNameValuePropertyComponent::isAcceptedFolderText (const juce::String& text)
{
    // A relative text would name a folder below the working directory, which is no stable place.
    return text.isEmpty() || (juce::File::isAbsolutePath (text) && juce::File (text).isDirectory());
}
} // namespace ovra
