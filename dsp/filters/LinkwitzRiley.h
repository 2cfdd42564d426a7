#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace ovra
{

/** Kernel "linkwitzriley": a fourth-order Linkwitz-Riley crossover. Both branches run for every
    sample; the mode picks the low branch, the high branch or their (all-pass) sum. Q and gain are
    ignored.

    The coefficient update and the reset may come from another thread than the one processing.
    They publish through a version counter (a sequence lock): odd while a writer is storing, even
    when a whole set is in place. Processing compares the counter before every sample of every
    channel and takes the new set (and any reset) only when it changed, so no sample ever sees half
    of a coefficient set, an update takes effect at the next sample, and neither side waits for
    the other beyond the few stores of one update. Writers are serialised by a spin lock.
*/
class LinkwitzRiley
{
public:
    enum Mode { LP = 0, HP, AP, numModes };

    LinkwitzRiley() noexcept = default;

    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void setType (int newMode) noexcept { mode = newMode; }
    /** Clears the state of the first channels before the next sample is processed. */
    void resetChannels (int numChannelsToReset) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        const auto m = mode;

        for (int c = 0; c < numFrameChannels; ++c)
        {
            takeUpdates();
            auto state = loadChannel (c);
            frame[c] = processSample (m, state, frame[c]);
            storeChannel (c, state);
        }
    }

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();

private:
    struct BranchState
    {
        double x1 = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0, y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0;
    };

    struct Coefficients
    {
        double b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0;
        double lowA[5] {};
        double highA[5] {};
    };

    enum { numCoefficientValues = 14 };

    /** One channel while it is processed: both branches see the same input history. */
    struct ChannelState
    {
        double x1, x2, x3, x4;
        double h1, h2, h3, h4; // high-branch outputs
        double l1, l2, l3, l4; // low-branch outputs
    };

    ChannelState loadChannel (int c) const noexcept
    {
        const auto& h = highState[c];
        const auto& l = lowState[c];
        return { h.x1, h.x2, h.x3, h.x4, h.y1, h.y2, h.y3, h.y4, l.y1, l.y2, l.y3, l.y4 };
    }

    void storeChannel (int c, const ChannelState& s) noexcept
    {
        highState[c] = { s.x1, s.x2, s.x3, s.x4, s.h1, s.h2, s.h3, s.h4 };
        lowState[c] = { s.x1, s.x2, s.x3, s.x4, s.l1, s.l2, s.l3, s.l4 };
    }

    bool updatePending() const noexcept { return version.load (std::memory_order_acquire) != seenVersion; }

    /** Processing side: takes a newly published set and any reset request. */
    void takeUpdates() noexcept
    {
        if (updatePending())
            takePublished();
    }

    void takePublished() noexcept;

    float processSample (int m, ChannelState& s, float input) const noexcept
    {
        const auto& k = active;
        const auto x = (double) input;
        const auto yh = k.highA[0] * x + k.highA[1] * s.x1 + k.highA[2] * s.x2 + k.highA[3] * s.x3 + k.highA[4] * s.x4
                        - k.b1 * s.h1 - k.b2 * s.h2 - k.b3 * s.h3 - k.b4 * s.h4;
        const auto yl = k.lowA[0] * x + k.lowA[1] * s.x1 + k.lowA[2] * s.x2 + k.lowA[3] * s.x3 + k.lowA[4] * s.x4
                        - k.b1 * s.l1 - k.b2 * s.l2 - k.b3 * s.l3 - k.b4 * s.l4;
        s.x4 = s.x3; s.x3 = s.x2; s.x2 = s.x1; s.x1 = x;
        s.h4 = s.h3; s.h3 = s.h2; s.h2 = s.h1; s.h1 = yh;
        s.l4 = s.l3; s.l3 = s.l2; s.l2 = s.l1; s.l1 = yl;

        switch (m)
        {
            case LP: return (float) yl;
            case HP: return (float) yh;
            case AP: return (float) (yl + yh);
            default: return 0.0f; // an unknown mode is silent while the state keeps running
        }
    }

    // Written by the writers under writerLock, between the two steps of the version counter.
    juce::SpinLock writerLock;
    std::atomic<uint32_t> version { 0 };
    std::atomic<double> published[numCoefficientValues] {};
    std::atomic<int> resetRequest { 0 };

    // Processing side only.
    uint32_t seenVersion = 0;
    Coefficients active;
    BranchState highState[FilterLimits::maxChannels];
    BranchState lowState[FilterLimits::maxChannels];
    int mode = LP;
};

} // namespace ovra
