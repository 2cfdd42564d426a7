#pragma once

namespace ovra
{

/** Parameter ranges and defaults shared by every filter kernel, the multi-channel filter and the
    filter bank. Frequencies in Hz, gain as a linear factor (callers convert decibels first).
*/
struct FilterLimits
{
    static constexpr double minFrequency = 20.0;
    static constexpr double maxFrequency = 20000.0;
    static constexpr double minQ = 0.3;
    static constexpr double maxQ = 9.999;
    static constexpr double minGain = -18.0;
    static constexpr double maxGain = 18.0;
    static constexpr int maxChannels = 16;

    static constexpr double defaultFrequency = 1000.0;
    static constexpr double defaultQ = 1.0;
    static constexpr double defaultGain = 1.0;
    static constexpr int defaultChannels = 2;
    static constexpr double defaultSmoothingSeconds = 0.03;
    static constexpr double defaultSampleRate = 44100.0;

    /** The highest frequency handed to a kernel, as a fraction of the sample rate. Below about
        40.8 kHz the 20 kHz ceiling lies above the Nyquist frequency, where the bilinear kernels
        (biquad, state-variable, crossover) turn unstable; at 44.1 kHz and above it changes nothing. */
    static constexpr double maxFrequencyPerSampleRate = 0.49;

    /** Coefficient updates (and ramp steps) happen once per this many frames in frame mode. */
    static constexpr int framesPerUpdate = 64;

    /** The range a frequency offset of 1 spans (FilterRenderBlock::frequencyOffset). */
    static constexpr double frequencyOffsetRange = 20000.0;
};

} // namespace ovra
