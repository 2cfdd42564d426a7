#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <memory>

namespace ovra
{

/** The tables of one wavetable sound: a stack of single-cycle tables for one MIDI note, read from
    one child of a bank file ("data", "amount", "sampleRate", "noteNumber"). Each table is
    normalised to a peak of 1 and keeps its original peak, so playback can restore the levels of
    the tables relative to each other with the loudest at full scale.

    Built on a loading thread (allocates); immutable afterwards, so any number of voices may read it
    on the audio thread. */
class WavetableData
{
public:
    static constexpr int maximumTables = 64;
    static constexpr int defaultAmount = 64;
    static constexpr double defaultSampleRate = 48000.0;

    static const juce::Identifier dataId;
    static const juce::Identifier amountId;
    static const juce::Identifier sampleRateId;
    static const juce::Identifier noteNumberId;

    /** Builds the tables of one bank child. A child that cannot play safely gives null and the
        reason: an amount outside 1 .. 64, data with less than one sample per table, samples that
        are not finite numbers, or only silent tables. */
    static std::unique_ptr<WavetableData> fromTree (const juce::ValueTree& child, juce::String& whyNot);

    int getNumTables() const noexcept { return numTables; }
    int getSamplesPerTable() const noexcept { return samplesPerTable; }
    int getNoteNumber() const noexcept { return noteNumber; }

    /** The rate the tables were made at: kept, the pitch does not depend on it. */
    double getFileSampleRate() const noexcept { return fileSampleRate; }

    /** Table index (0 .. getNumTables() - 1), normalised to a peak of 1 unless silent. */
    const float* getTable (int index) const noexcept { return tables.getReadPointer (0, index * samplesPerTable); }

    /** A table's peak before normalisation (0 for a silent table). */
    float getPeak (int index) const noexcept { return peaks[(size_t) index]; }

    /** The largest of the peaks, above 0 for every sound fromTree builds. */
    float getMaximumPeak() const noexcept { return maximumPeak; }

    /** Table samples per output sample at the note's frequency: one table is one cycle. */
    double computePhaseIncrement (double sampleRate) const noexcept;

private:
    WavetableData() = default;

    juce::AudioBuffer<float> tables;
    std::array<float, maximumTables> peaks {};
    float maximumPeak = 0.0f;
    int numTables = 0;
    int samplesPerTable = 0;
    int noteNumber = 0;
    double fileSampleRate = defaultSampleRate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavetableData)
};

} // namespace ovra
