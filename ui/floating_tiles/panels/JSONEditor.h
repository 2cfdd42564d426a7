#pragma once

#include "ui/code/JavascriptTokeniser.h"
#include "ui/floating_tiles/ObjectWithDefaultProperties.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace ovra
{
/** Shows one panel's JSON as text and applies the edited text back with F5 or "Apply"; a hint
    line says when edits are not applied yet. The editor never keeps the panel alive: once the
    panel is deleted, F5 and "Apply" do nothing. Applied text passes the same layout limits as any
    layout from outside; invalid or refused text is reported in a message window ("JSON Parser
    Error") and the panel keeps its state. Message thread only. */
class JSONEditor : public juce::Component,
                   public juce::Button::Listener,
                   public juce::CodeDocument::Listener
{
public:
    explicit JSONEditor (ObjectWithDefaultProperties* editedObject);
    ~JSONEditor() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void codeDocumentTextInserted (const juce::String& newText, int insertIndex) override;
    void codeDocumentTextDeleted (int startIndex, int endIndex) override;

    /** Parses the text and, when it is valid and within the limits, restores the panel from it. */
    void applyToObject();

    juce::CodeDocument& getDocument() noexcept { return *document; }
    juce::CodeEditorComponent& getEditor() noexcept { return *editor; }
    juce::Label& getHintLine() noexcept { return *hintLine; }
    juce::TextButton& getApplyButton() noexcept { return *applyButton; }

    /** Edits made this soon after opening (the editor's own loading) show no hint. */
    static constexpr juce::uint32 hintDelayMilliseconds = 1000;

    /** Replaces the creation time (tests stand in for the passing of time). */
    void setCreationTime (juce::uint32 milliseconds) noexcept { created = milliseconds; }

private:
    void showHint();

    juce::uint32 created = juce::Time::getMillisecondCounter();
    ObjectWithDefaultProperties* edited = nullptr;
    juce::Component::SafePointer<juce::Component> editedComponent;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    std::unique_ptr<juce::CodeDocument> document;
    std::unique_ptr<JavascriptTokeniser> tokeniser;
    std::unique_ptr<juce::CodeEditorComponent> editor;
    std::unique_ptr<juce::Label> hintLine;
    std::unique_ptr<juce::TextButton> applyButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JSONEditor)
};
} // namespace ovra
