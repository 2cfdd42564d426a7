#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace ovra
{
/** A script file that script processors include: the file, its text and its content as a code
    document (both empty until the scripting side loads it), and the error of the last compile that
    concerned it (empty when it compiled cleanly). The main controller keeps one object per file
    (MainController::getExternalScriptFile), so every processor that includes the same file shares
    it, and the error text and the document survive recompiles. */
class ExternalScriptFile : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ExternalScriptFile>;

    explicit ExternalScriptFile (const juce::File& f) : file (f) {}

    const juce::File& getFile() const noexcept { return file; }

    const juce::String& getText() const noexcept { return text; }
    void setText (const juce::String& newText) { text = newText; }

    juce::CodeDocument& getFileDocument() noexcept { return document; }

    const juce::String& getErrorText() const noexcept { return errorText; }
    void setErrorText (const juce::String& newErrorText) { errorText = newErrorText; }

private:
    juce::String errorText;
    juce::String text;
    const juce::File file;
    juce::CodeDocument document;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalScriptFile)
};
} // namespace ovra
