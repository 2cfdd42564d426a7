#pragma once

#include "vq_core/data/MidiTable.h"
#include "vq_modules/modulators/ModulatorAttribute.h"
#include "vq_modules/modulators/voicestart/StartValueResult.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{

/** The random modulator's value: one draw of a 48-bit linear congruential generator per note-on,
    as a float from 0 to 1 or as an index into the random table (entries 0 to 126). The generator
    is seeded with the time at construction and never reset, so the sequence depends only on the
    seed and the number of note-ons.

    Threads: setAttribute from any thread; the stored-state calls and table edits on the message
    thread; compute on the audio thread only (it advances the generator). */
class RandomStartValue
{
public:
    enum AttributeIndex { UseTable = 0, numAttributes };

    static constexpr ModulatorAttribute attributes[numAttributes] = {
        { UseTable, "UseTable", 0.0f, 1.0f, 1.0f, 0.0f },
    };

    static constexpr const char* tableKey = "RandomTableData";

    RandomStartValue();

    /** Index 0: on for any value other than 0. */
    void setAttribute (int index, float value) noexcept;
    /** 1 or 0 for index 0, -1 otherwise. */
    float getAttribute (int index) const noexcept;

    void exportProperties (juce::ValueTree& v) const;
    void restoreProperties (const juce::ValueTree& v);

    StartValueResult compute() noexcept;

    void setSeed (juce::int64 newSeed) noexcept { random.setSeed (newSeed); }
    MidiTable& getTable() noexcept { return table; }

private:
    MidiTable table;
    bool useTable = false;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomStartValue)
};

} // namespace ovra
