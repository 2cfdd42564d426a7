/*
 * Builds wavetable banks from sample functions and writes them to disk: makeTables lays the tables
 * end to end, makeBankChild packs them with their properties, and writeBank stores the finished
 * tree.
 */
#pragma once

// Builds wavetable bank children and files for the wavetable tests.

#include "vq_modules/synthesisers/wavetable/WavetableData.h"

#include <cmath>
#include <functional>
#include <vector>

namespace ovra::test
{

/** A bank child; amount < 0 leaves "amount" out. */
inline juce::ValueTree makeBankChild (const std::vector<float>& samples, int amount, int noteNumber = 69)
{
    juce::ValueTree child ("wavetable");
    juce::MemoryBlock data;

    for (auto v : samples)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof (bits));
        // Stores the floats as little-endian on every host, so the bytes of a bank do not depend
        // on the machine.
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        data.append (&bits, sizeof (bits));
    }

    child.setProperty (WavetableData::dataId, data, nullptr);
    // The amount is not checked against the samples, so a test can state a wrong one on purpose.
    if (amount >= 0)
        child.setProperty (WavetableData::amountId, amount, nullptr);
    child.setProperty (WavetableData::noteNumberId, noteNumber, nullptr);
    child.setProperty (WavetableData::sampleRateId, 44100.0, nullptr);
    return child;
}

/** numTables tables of size samples; table j holds value (j, i). */
inline std::vector<float> makeTables (int numTables, int size, const std::function<float (int, int)>& value)
{
    std::vector<float> v;

    for (int j = 0; j < numTables; ++j)
        for (int i = 0; i < size; ++i)
            v.push_back (value (j, i));

    return v;
}

inline float harmonic (int h, int i, int size)
{
    return (float) std::sin (2.0 * juce::MathConstants<double>::pi * h * i / size);
}

inline void writeBank (const juce::File& file, const juce::ValueTree& root)
{
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    // JUCE opens an existing file at its end; without the rewind and truncation a second bank
    // would be appended to the first.
    out.setPosition (0);
    out.truncate();
    root.writeToStream (out);
}

} // namespace ovra::test
