#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace ovra
{

/** Kernel "biquad": a second-order filter with six modes on JUCE's coefficients
    (juce::IIRCoefficients), in transposed direct form II with its state kept in double precision.

    Why double: at low frequencies (the equaliser's 30 Hz high-pass) the poles lie so close to 1
    that a float state adds rounding noise of about 1e-4 and lets any difference of one rounding
    step in the input (such as where a host's block happens to end) grow into a lasting difference
    of that size; a double state keeps the output within float resolution of the exact filter.

    Block processing takes the kernel's lock (so a coefficient hand-over from another thread never
    tears a block) and leaves audio untouched while the kernel has never received coefficients;
    frame processing takes no lock and must run on the thread that updates.
    Called only through MultiChannelFilter.
*/
class StaticBiquadSubType
{
public:
    enum Mode { LowPass = 0, HighPass, LowShelf, HighShelf, Peak, ResoLow, numModes };

    StaticBiquadSubType() noexcept = default;

    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void setType (int newMode) noexcept;
    void resetChannels (int numChannelsToReset) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        for (int c = 0; c < numFrameChannels; ++c)
            frame[c] = (float) states[c].process (taps, (double) frame[c]);
    }

    const juce::IIRCoefficients& getCoefficients() const noexcept { return coefficients; }

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();
    static int getSubTypeIndex() noexcept { return 4; }

private:
    /** b0, b1, b2, a1, a2 (a0 divided out, as juce::IIRCoefficients holds them). */
    struct Taps
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    struct State
    {
        double v1 = 0.0, v2 = 0.0;

        double process (const Taps& t, double in) noexcept
        {
            const double out = t.b0 * in + v1;
            v1 = t.b1 * in - t.a1 * out + v2;
            v2 = t.b2 * in - t.a2 * out;
            return out;
        }

        /** A state that has decayed below any audible trace goes to zero before it turns denormal. */
        void snapToZero() noexcept
        {
            if (std::abs (v1) < 1.0e-15)
                v1 = 0.0;
            if (std::abs (v2) < 1.0e-15)
                v2 = 0.0;
        }
    };

    int numChannels = FilterLimits::maxChannels;
    juce::IIRCoefficients coefficients;
    Taps taps;
    bool active = false;
    juce::SpinLock tapsLock;
    State states[FilterLimits::maxChannels];
    int mode = LowPass;
};

} // namespace ovra
