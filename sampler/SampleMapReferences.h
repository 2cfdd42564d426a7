#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
class MainController;

/** Checks one sample map ("samplemap" tree) against the sample folder without loading anything:
    an empty text when every file it needs is present; otherwise the first problem: the full path
    of the first missing monolith or sample file, the reference text of a sample named by an
    absolute path (which will not exist on another computer), or "Sample Root folder does not
    exist". existingFiles holds the full paths of every file below the sample folder (searched
    once by the caller, for all maps). Any thread but the audio thread. */
juce::String checkSampleMapReferences (MainController* mc, const juce::ValueTree& sampleMap, const juce::File& sampleFolder,
                                       const juce::StringArray& existingFiles);
} // namespace ovra
