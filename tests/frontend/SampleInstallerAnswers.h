#pragma once

#include "vq_core/util/ModalDialogs.h"

namespace ovra::test
{
/** The installer's questions, answered as a user answers them: this archive, the proposed folder. */
struct SampleInstallerAnswers : ovra::ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String&, int) override { titles.add (title); }
    bool askYesNo (const juce::String&, const juce::String&, int) override { return true; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
    juce::File chooseFile (const juce::String&, const juce::File&, const juce::String&, bool) override { return archive; }
    juce::File chooseFolder (const juce::String&, const juce::File& proposed, const juce::String&) override { return proposed; }

    juce::File archive;
    juce::StringArray titles; // the installer's messages are shown on the message thread only
};
} // namespace ovra::test
