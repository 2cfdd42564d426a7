#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
/** The on-screen component of a script label: a juce::Label whose editor can take several lines
    (return starts a new line only then) and which can mask its text as a password, showing one
    "*" per character both in the label and in its editor.

    Created by the label wrapper, which turns password mode on exactly for the "Password" font
    style. Message thread only. */
class MultilineLabel : public juce::Label
{
public:
    /** The text starts empty. */
    explicit MultilineLabel (const juce::String& name);
    ~MultilineLabel() override;

    /** Applies to editors made from now on. */
    void setMultiline (bool shouldBeMultiline) noexcept { multiline = shouldBeMultiline; }
    bool isMultiline() const noexcept { return multiline; }

    void setPasswordMode (bool shouldMask);
    bool isPasswordMode() const noexcept { return passwordMode; }

    static constexpr juce::juce_wchar passwordCharacter = '*';

    void paint (juce::Graphics& g) override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    bool passwordMode = false;
    bool multiline = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultilineLabel)
};
} // namespace ovra
