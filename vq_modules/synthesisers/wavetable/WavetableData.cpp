/*
 * Builds one sound from a tree child: it validates the table layout, copies the samples out of the
 * binary block and scales each table to a peak of 1. The original peaks are kept beside the
 * tables, so their relative levels are not lost. Any failed check fills in the reason and returns
 * null, and the partly built object is released on the way out.
 */
#include "vq_modules/synthesisers/wavetable/WavetableData.h"

#include <cmath>
#include <cstring>

namespace ovra
{

const juce::Identifier WavetableData::dataId ("data");
const juce::Identifier WavetableData::amountId ("amount");
const juce::Identifier WavetableData::sampleRateId ("sampleRate");
const juce::Identifier WavetableData::noteNumberId ("noteNumber");

std::unique_ptr<WavetableData> WavetableData::fromTree (const juce::ValueTree& child, juce::String& whyNot)
{
    const auto* block = child.getProperty (dataId).getBinaryData();
    // A missing or non-binary property counts as 0 samples and is turned away below, before the
    // block pointer is used.
    const auto count = block != nullptr ? (int) (block->getSize() / sizeof (float)) : 0;
    const auto amount = (int) child.getProperty (amountId, defaultAmount);

    if (amount < 1 || amount > maximumTables)
    {
        whyNot = "the amount of tables " + juce::String (amount) + " is outside 1.." + juce::String (maximumTables);
        return {};
    }

    // Whole division drops a remainder: 1000 samples in 64 tables give 15 each, and the last 40
    // are ignored.
    const auto samplesPerTable = count / amount;

    if (samplesPerTable < 1)
    {
        whyNot = "the data block holds " + juce::String (count) + " samples, fewer than one per table ("
                 + juce::String (amount) + ")";
        return {};
    }

    std::unique_ptr<WavetableData> d (new WavetableData());
    d->numTables = amount;
    d->samplesPerTable = samplesPerTable;
    d->noteNumber = (int) child.getProperty (noteNumberId, 0);
    d->fileSampleRate = (double) child.getProperty (sampleRateId, defaultSampleRate);
    d->tables.setSize (1, amount * samplesPerTable);

    auto* dest = d->tables.getWritePointer (0);
    const auto* bytes = static_cast<const char*> (block->getData());

    for (int i = 0; i < amount * samplesPerTable; ++i)
    {
        std::uint32_t bits;
        // The stream holds little-endian floats at no promised alignment, so the bits are copied
        // out and swapped where needed instead of being read through a float pointer.
        std::memcpy (&bits, bytes + (size_t) i * sizeof (float), sizeof (bits));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (dest + i, &bits, sizeof (float));

        if (! std::isfinite (dest[i]))
        {
            whyNot = "sample " + juce::String (i) + " is not a finite number";
            return {};
        }
    }

    for (int j = 0; j < amount; ++j)
    {
        auto* table = dest + j * samplesPerTable;
        const auto range = juce::FloatVectorOperations::findMinAndMax (table, samplesPerTable);
        // The larger excursion on either side counts: a range of -0.8 to 0.5 has a peak of 0.8.
        const auto peak = juce::jmax (range.getEnd(), -range.getStart());
        d->peaks[(size_t) j] = peak;

        // A silent table stays at zero, since its peak cannot be divided by; other tables may
        // still make the sound playable.
        if (peak != 0.0f)
        {
            d->maximumPeak = juce::jmax (d->maximumPeak, peak);
            juce::FloatVectorOperations::multiply (table, 1.0f / peak, samplesPerTable);
        }
    }

    if (d->maximumPeak == 0.0f)
    {
        whyNot = "every table is silent";
        return {};
    }

    return d;
}

double WavetableData::computePhaseIncrement (double sampleRate) const noexcept
{
    const auto noteFrequency = std::pow (2.0, (noteNumber - 69) / 12.0) * 440.0;
    // Table samples per output sample, with one table as one cycle: 2048 samples at note 69 and
    // 44100 Hz give about 20.4. The file's own sample rate plays no part.
    return (double) samplesPerTable / (sampleRate / noteFrequency);
}

} // namespace ovra
