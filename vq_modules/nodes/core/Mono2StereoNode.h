#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vennet::core
{
/** The DSP object of the node "mono2stereo": with two or more channels the first channel is
    copied over the second, in blocks and in frames alike; further channels are left alone and a
    single channel passes unchanged. No parameters, no state, no display.

    Owned by value by its node. Threads: block and frame on the rendering thread; nothing
    allocates. */
class mono2stereo : public OvraDspBase
{
public:
    mono2stereo() = default;

    static juce::Identifier getStaticId() { return "mono2stereo"; }

    void addParameters (ParameterDataArray&) override {}

    /** The shared kernel: channel 0 over channel 1 when there are more channels than one. */
    static void copyFirstToSecond (float* const* data, int numChannels, int numSamples) noexcept
    {
        if (numChannels > 1 && numSamples > 0 && data[0] != data[1])
            juce::FloatVectorOperations::copy (data[1], data[0], numSamples);
    }

    static void copyFirstToSecond (float* frame, int numChannels) noexcept
    {
        if (numChannels > 1)
            frame[1] = frame[0];
    }

    void process (ProcessBlockData& d) noexcept { copyFirstToSecond (d.data, d.numChannels, d.numSamples); }
    void processFrame (float* frame, int numChannels) noexcept { copyFirstToSecond (frame, numChannels); }

    void reset() noexcept {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (mono2stereo)
};
} // namespace vennet::core
