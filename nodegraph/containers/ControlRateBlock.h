#pragma once

#include "nodegraph/core/ProcessData.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vennet
{
/** The block step of a control-rate chain, shared by the graph's modulation chain and its compiled
    form so that both render alike: the children get one sample for every eight of the block, held
    to the length the control buffer was prepared with, on a cleared one-channel block that carries
    the block's events. The audio itself is left as it is. Rendering thread; nothing allocates. */
struct ControlRateBlock
{
    /** The number of audio samples each control sample stands for. */
    static constexpr int divider = 8;

    /** The control buffer's length for a block size (at least one sample). */
    static int getControlSize (int blockSize) noexcept { return juce::jmax (1, blockSize / divider); }

    /** Runs process on the control block; returns false when the block was longer than prepared,
        so that the caller counts it (only the prepared length ran). */
    template <class F>
    static bool process (juce::AudioBuffer<float>& control, const ProcessBlockData& d, F&& processChildren) noexcept
    {
        int n = d.numSamples / divider;
        const bool fits = n <= control.getNumSamples();

        if (! fits)
            n = control.getNumSamples();

        float* channel = control.getWritePointer (0);
        juce::FloatVectorOperations::clear (channel, n);

        ProcessBlockData c;
        c.data = &channel;
        c.numChannels = 1;
        c.numSamples = n;
        c.eventBuffer = d.eventBuffer;
        processChildren (c);
        return fits;
    }

    /** The frame step: true at the first frame after a reset (counter 0) and every eighth after. */
    static bool isFrameDue (int& frameCounter) noexcept
    {
        if (--frameCounter > 0)
            return false;

        frameCounter = divider;
        return true;
    }
};
} // namespace vennet
