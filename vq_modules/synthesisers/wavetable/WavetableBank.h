#pragma once

#include "vq_modules/synthesisers/wavetable/WavetableData.h"

#include <memory>
#include <vector>

namespace ovra
{

/** Wavetable bank files ("*.kjt"): the binary stream of a value tree whose children are one sound
    each. Banks are found below the audio-files folder, sub-folders included, and numbered from 1 in
    ascending order of their full paths.

    Loading reads and allocates: call it on the thread that selects the bank, never on the audio
    thread. A child that cannot play is skipped and the reason is listed, so the caller can log it;
    the other children still load. */
struct WavetableBank
{
    static constexpr const char* filePattern = "*.kjt";

    /** Far above the largest bank (128 notes of 64 tables of 4096 samples is 128 MB): anything
        bigger is refused before it is read into memory. */
    static constexpr juce::int64 maximumFileSize = juce::int64 (512) << 20;

    /** The sounds of a bank and the reasons for every child that was left out. */
    struct LoadResult
    {
        std::vector<std::unique_ptr<WavetableData>> sounds;
        juce::StringArray problems;
    };

    /** Every bank file below folder, sorted by full path. */
    static juce::Array<juce::File> findBankFiles (const juce::File& folder);

    /** The file at 1-based position index in findBankFiles, or an invalid File for 0, for an index
        beyond the list and for a folder. */
    static juce::File selectBankFile (const juce::File& folder, int index);

    /** Reads a bank file; a file that is no well-formed value-tree stream (checked before it is
        parsed, see BoundedTreeReader) or is too large gives no sounds and a problem. */
    static LoadResult loadFile (const juce::File& file);

    /** Builds one sound per child of root; sourceName names the bank in the problems. A bank
        without children is reported as holding no sounds. */
    static LoadResult loadTree (const juce::ValueTree& root, const juce::String& sourceName);

    WavetableBank() = delete;
};

} // namespace ovra
