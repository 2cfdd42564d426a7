#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"

#include <cmath>

namespace vennet::core
{
/** The DSP object of the node "peak", a modulation source: the largest magnitude of each block
    or frame, sent to the targets after every one of them whether it changed or not. The audio
    passes unchanged; the value belongs to the last block only (no hold, no smoothing).

    Owned by value by its node. Threads: block, frame and reset on the rendering thread;
    nothing allocates. */
class peak : public OvraDspBase
{
public:
    static constexpr bool emitsModulation = true;

    peak() = default;

    static juce::Identifier getStaticId() { return "peak"; }

    void addParameters (ParameterDataArray&) override {}
    int getDisplayHeight() const override { return 60; }

    /** The modulation plotter (ModulationSourceDisplays.h). Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;


    /** An empty block (or one without channels) measures 0. */
    void process (ProcessBlockData& d) noexcept { peakValue = d.numSamples > 0 ? d.getPeak() : 0.0; }

    /** Here, so that the compiled networks that run it frame by frame inline it. */
    void processFrame (float* frame, int numChannels) noexcept { peakValue = frameMagnitude (frame, numChannels); }

    /** The value processFrame takes from a frame, for an owner that measures a run of frames
        in a loop of its own. */
    static double frameMagnitude (const float* frame, int numChannels) noexcept
    {
        double m = 0.0;

        for (int c = 0; c < numChannels; ++c)
            m = juce::jmax (m, std::abs ((double) frame[c]));

        return m;
    }

    void reset() noexcept { peakValue = 0.0; }

    bool handleModulation (double& v) noexcept
    {
        v = peakValue;
        return true;
    }

    double getPeakValue() const noexcept { return peakValue; }

private:
    double peakValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (peak)
};
} // namespace vennet::core
