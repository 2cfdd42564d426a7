#pragma once

#include "ui/look_and_feel/AlertWindowLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** A property-panel row, 25 pixels high, that edits a folder path held in a value: a text field
    for the path and a "Browse" button that opens the folder chooser (through the modal seam).
    Only an empty text or the absolute path of an existing folder ever reaches the value; other
    text is refused visibly (the kept folder shows again, in a red frame with the reason as its
    tooltip). Message thread only. */
class FileNameValuePropertyComponent : public juce::PropertyComponent,
                                       private juce::Value::Listener
{
public:
    /** The path field and its button. */
    class MyFunkyFilenameComponent : public juce::Component,
                                     public juce::Button::Listener,
                                     public juce::TextEditor::Listener
    {
    public:
        static constexpr int buttonWidth = 60;
        static constexpr int gap = 5;

        explicit MyFunkyFilenameComponent (FileNameValuePropertyComponent& owner);
        ~MyFunkyFilenameComponent() override;

        /** The button at the right edge, min (60, width) wide; the field takes the rest less a gap
            of min (5, rest). */
        void resized() override;

        /** Opens "Select Folder"; a cancelled chooser changes nothing. */
        void buttonClicked (juce::Button*) override;

        /** Return and the loss of focus offer the typed text to the value. */
        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        void textEditorFocusLost (juce::TextEditor&) override;

        juce::TextEditor& getEditor() noexcept { return editor; }
        juce::TextButton& getBrowseButton() noexcept { return browseButton; }

    private:
        void takeTypedText();

        FileNameValuePropertyComponent& owner;
        juce::TextEditor editor;
        juce::TextButton browseButton { "Browse" };
        AlertWindowLookAndFeel buttonLookAndFeel;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyFunkyFilenameComponent)
    };

    /** The second argument is not used: the chooser starts with no location. */
    FileNameValuePropertyComponent (const juce::String& propertyName, const juce::File& unused, const juce::Value& value);
    ~FileNameValuePropertyComponent() override;

    /** Shows the value's text in the field without telling anyone. */
    void refresh() override;

    /** The text a path field may hand to the value: empty, or an existing folder's absolute path. */
    static bool isAcceptedFolderText (const juce::String& text);

    /** Why a text is refused: no absolute path, a file, no such folder. */
    static juce::String describeRefusal (const juce::String& text);

    /** The last refusal, shown as the field's tooltip in a red frame (the field shows the kept
        folder again); empty once a text was taken. */
    const juce::String& getRefusal() const noexcept { return refusal; }

    juce::Value& getValue() noexcept { return value; }
    MyFunkyFilenameComponent& getFilenameComponent() noexcept { return component; }

private:
    /** A value changed elsewhere (an undo) shows at once. */
    void valueChanged (juce::Value&) override { refresh(); }

    MyFunkyFilenameComponent component;
    juce::Value value;
    juce::String refusal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileNameValuePropertyComponent)
};
} // namespace ovra
