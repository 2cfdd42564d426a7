#pragma once

#include "nodegraph/core/ProcessData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>

namespace vennet
{
/** The block step of a split, shared by the graph's split and its compiled form so that both
    render alike: the block's input is saved in the first half of the split's buffer; the first
    child processes the block itself, every later child a fresh copy of the saved input in the
    second half, which is then added to the block. At most 16 channels; the buffer is prepared with
    twice the channels and the block size. Rendering thread; nothing allocates. */
class SplitCopies
{
public:
    static constexpr int maxChannels = 16;

    /** Saves the input, unless the block is longer or wider than the buffer holds. */
    SplitCopies (juce::AudioBuffer<float>& b, const ProcessBlockData& d) noexcept
        : buffer (b), block (d), numChannels (juce::jmin (d.numChannels, maxChannels)), numSamples (d.numSamples)
    {
        holds = numSamples <= buffer.getNumSamples() && 2 * numChannels <= buffer.getNumChannels();

        if (! holds)
            return;

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::copy (buffer.getWritePointer (c), d.data[c], numSamples);

        for (int c = 0; c < numChannels; ++c)
            work[(size_t) c] = buffer.getWritePointer (numChannels + c);

        input = d;
        input.numChannels = numChannels;
    }

    /** False when the block did not fit: nothing was saved, nothing may run. */
    bool holdsBlock() const noexcept { return holds; }

    /** The block itself, held to 16 channels: what the first child processes. */
    ProcessBlockData& getInput() noexcept { return input; }

    /** Hands process a fresh copy of the saved input (with the block's events), then adds the
        result to the block. */
    template <class F>
    void processCopy (F&& process) noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::copy (work[(size_t) c], buffer.getReadPointer (c), numSamples);

        ProcessBlockData copy;
        copy.data = work.data();
        copy.numChannels = numChannels;
        copy.numSamples = numSamples;
        copy.eventBuffer = block.eventBuffer;
        process (copy);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::add (block.data[c], work[(size_t) c], numSamples);
    }

private:
    juce::AudioBuffer<float>& buffer;
    const ProcessBlockData& block;
    const int numChannels, numSamples;
    bool holds = false;
    ProcessBlockData input;
    std::array<float*, maxChannels> work {};

    JUCE_DECLARE_NON_COPYABLE (SplitCopies)
};
/** The same step on one frame: the frame's values are saved, the first child processes the frame
    itself, every later child a copy of the saved values, which is then added to the frame. At most
    16 values. */
class SplitFrameCopies
{
public:
    static constexpr int maxChannels = SplitCopies::maxChannels;

    SplitFrameCopies (float* f, int numChannels) noexcept : frame (f), numValues (juce::jlimit (0, maxChannels, numChannels))
    {
        std::copy (frame, frame + numValues, saved.begin());
    }

    /** The frame's values held to 16: as many as each child gets. */
    int getNumValues() const noexcept { return numValues; }

    template <class F>
    void processCopy (F&& process) noexcept
    {
        work = saved;
        process (work.data(), numValues);

        for (int c = 0; c < numValues; ++c)
            frame[c] += work[(size_t) c];
    }

private:
    float* const frame;
    const int numValues;
    std::array<float, maxChannels> saved {}, work {};

    JUCE_DECLARE_NON_COPYABLE (SplitFrameCopies)
};
} // namespace vennet
