#pragma once

#include "scripting/processors/JavascriptProcessor.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>

namespace ovra
{
/** The editable text of one callback of a script processor ("onInit", "onNoteOn", ...). Each
    processor kind creates one per callback in its constructor, in callback order, "onInit" first.

    A callback counts only when it holds code of its own: a text that is empty or equal to the
    template of the empty callback (blanks, tabs and line breaks aside) is inactive, and the compile
    then runs the template instead. The active flag is recomputed by every compile.

    The document is edited on the message thread (editor, restore, load); the compile reads the
    text on whichever thread compiles, under the snippet's text lock. replaceText takes the same
    lock, so a compile never reads a half-replaced text. */
class JavascriptProcessor::SnippetDocument : public juce::CodeDocument
{
public:
    /** The spin lock the text is read under: 21 busy attempts, then attempts that yield. */
    class TextLock
    {
    public:
        void enter() const noexcept;
        void exit() const noexcept { state.store (0, std::memory_order_release); }

    private:
        mutable std::atomic<int> state { 0 };
    };

    /** callbackId names the callback; parameters are its parameter names separated by blanks. */
    SnippetDocument (const juce::Identifier& callbackId, const juce::String& parameters = {});
    ~SnippetDocument();

    const juce::Identifier& getCallbackName() const noexcept { return callbackId; }
    const juce::StringArray& getParameterNames() const noexcept { return parameterNames; }
    int getNumArgs() const noexcept { return parameterCount; }
    const juce::String& getTemplateText() const noexcept { return templateText; }

    /** Recomputes whether the callback holds code of its own. */
    void updateActiveState();
    bool isSnippetActive() const noexcept { return active.load(); }

    /** The whole text while active (read under the text lock), else the template. */
    juce::String getSnippetText() const;

    /** Replaces the whole content, under the text lock. */
    void replaceText (const juce::String& newText);

    /** The template text of an empty callback: a blank for "onInit"; otherwise the function
        header with the parameters, an empty body holding a tab, and a trailing blank. */
    static juce::String createTemplateText (const juce::Identifier& callbackId, const juce::StringArray& parameterNames);

    /** Whether the text holds nothing but blanks and control characters 9 to 13, or equals the
        template apart from blanks, tabs and line breaks. */
    static bool isEmptyOrTemplate (const juce::String& text, const juce::String& templateText);

private:
    juce::String readUnderLock() const;

    TextLock textLock;
    const juce::Identifier callbackId;
    juce::StringArray parameterNames;
    int parameterCount = 0;
    juce::String templateText;
    std::atomic<bool> active { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnippetDocument)
};
} // namespace ovra
