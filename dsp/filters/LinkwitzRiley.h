#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** Kernel "linkwitzriley": a fourth-order Linkwitz-Riley crossover. Both branches run for every
    sample; the mode picks the low branch, the high branch or their (all-pass) sum. Q and gain are
    ignored.

    A spin lock guards the coefficients and the state: the coefficient update may come from another
    thread than the one processing, and no sample ever sees half of a coefficient set. The lock is
    taken per sample and channel so an update never waits for a whole block.
*/
class LinkwitzRiley
{
public:
    enum Mode { LP = 0, HP, AP, numModes };

    LinkwitzRiley() noexcept = default;

    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void setType (int newMode) noexcept { mode = newMode; }
    void resetChannels (int numChannelsToReset) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        const auto m = mode;

        for (int c = 0; c < numFrameChannels; ++c)
            frame[c] = processSample (m, c, frame[c]);
    }

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();

private:
    struct BranchState
    {
        double x1 = 0.0, x2 = 0.0, x3 = 0.0, x4 = 0.0, y1 = 0.0, y2 = 0.0, y3 = 0.0, y4 = 0.0;
    };

    double runBranch (BranchState& s, const double* a, double x) const noexcept
    {
        const auto y = a[0] * x + a[1] * s.x1 + a[2] * s.x2 + a[3] * s.x3 + a[4] * s.x4
                       - b1 * s.y1 - b2 * s.y2 - b3 * s.y3 - b4 * s.y4;
        s.x4 = s.x3; s.x3 = s.x2; s.x2 = s.x1; s.x1 = x;
        s.y4 = s.y3; s.y3 = s.y2; s.y2 = s.y1; s.y1 = y;
        return y;
    }

    float processSample (int m, int c, float input) noexcept
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        const auto x = (double) input;
        const auto yh = runBranch (highState[c], highA, x);
        const auto yl = runBranch (lowState[c], lowA, x);

        switch (m)
        {
            case LP: return (float) yl;
            case HP: return (float) yh;
            case AP: return (float) (yl + yh);
            default: return 0.0f; // an unknown mode is silent while the state keeps running
        }
    }

    double b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0;
    juce::SpinLock lock;
    BranchState highState[FilterLimits::maxChannels];
    BranchState lowState[FilterLimits::maxChannels];
    double lowA[5] {};
    double highA[5] {};
    int mode = LP;
};

} // namespace ovra
