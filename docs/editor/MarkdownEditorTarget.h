#pragma once

#include "docs/renderer/ViewportWithScrollCallback.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace ovra
{
class MainController;
class MarkdownPreview;

/** What the insertion popups of the markdown editor need of the editor they insert into: its code
    editor (document, caret and selection) and the documentation viewer it edits for. The editor
    panel of the floating tiles derives from it; the popups live in a lower layer and know only
    this. The viewer is observed, never owned. Message thread only. */
class MarkdownEditorTarget : public ViewportWithScrollCallback::Listener
{
public:
    /** The controller is asked for its current documentation viewer; null asks nothing. */
    explicit MarkdownEditorTarget (MainController* mc);
    ~MarkdownEditorTarget() override;

    virtual juce::CodeEditorComponent& getCodeEditor() = 0;

    /** True when a viewer is set; otherwise takes the controller's current documentation viewer,
        keeps it and follows its scrolling, and says whether there was one. */
    bool findPreview();

    /** The viewer edited for, or null (also once it has gone). */
    MarkdownPreview* getPreview() const noexcept;

    /** Links the editor to a viewer (null unlinks); the viewer's scrolling is followed. */
    void setPreview (MarkdownPreview* newPreview);

    /** The selected text of the code editor, empty without a selection. */
    juce::String getSelectedText();

    void scrolled (juce::Rectangle<int>) override {}

    /** The controller asked for the viewer (and told of refusals); may be null. */
    MainController* getEditorController() const noexcept { return mc; }

    /** Shows a page file's text in the editor (a file that is no regular file shows nothing and
        answers false), or a text of no file; either clears the undo history. */
    bool loadFile (const juce::File& file);
    void loadText (const juce::String& text);

    /** The file shown, or none for a text of no file. */
    const juce::File& getCurrentFile() const noexcept { return currentFile; }

protected:
    /** Told after the editor's content was replaced (an owner retitles itself). */
    virtual void contentLoaded() {}

private:
    MainController* mc;
    juce::File currentFile;
    juce::Component::SafePointer<juce::Component> preview;

    JUCE_DECLARE_NON_COPYABLE (MarkdownEditorTarget)
};
} // namespace ovra
