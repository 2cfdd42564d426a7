/*
 * Designs coefficients for the current mode and filters blocks with a double-precision copy of
 * them. The design runs outside the lock; the lock covers the hand-over to taps, which is all that
 * the audio paths read. A block holds the same lock from start to end, so new coefficients take
 * effect between blocks.
 */
#include "dsp/filters/StaticBiquadSubType.h"

#include "dsp/filters/ApproximationShape.h"

namespace ovra
{

void StaticBiquadSubType::updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept
{
    using C = juce::IIRCoefficients;
    // A linear factor, not decibels: 2 raises a shelf or peak by about 6 dB.
    const auto g = static_cast<float> (gain);

    switch (mode)
    {
        case LowPass:   coefficients = C::makeLowPass (sampleRate, frequency); break;
        case HighPass:  coefficients = C::makeHighPass (sampleRate, frequency); break;
        case LowShelf:  coefficients = C::makeLowShelf (sampleRate, frequency, q, g); break;
        case HighShelf: coefficients = C::makeHighShelf (sampleRate, frequency, q, g); break;
        case Peak:      coefficients = C::makePeakFilter (sampleRate, frequency, q, g); break;
        // The plain low-pass ignores Q; this one triples it, so Q 1 designs with 3.
        case ResoLow:   coefficients = C::makeLowPass (sampleRate, frequency, 3.0 * q); break;
        default:        break; // an unknown mode keeps the last coefficients
    }

    const auto* k = coefficients.coefficients;
    // Taken this late so that a waiting block is held up by a few assignments and not by the
    // trigonometry above.
    const juce::SpinLock::ScopedLockType sl (tapsLock);
    taps = { (double) k[0], (double) k[1], (double) k[2], (double) k[3], (double) k[4] };
    active = true;
}

void StaticBiquadSubType::setType (int newMode) noexcept
{
    mode = newMode;
    // Clears the old mode's memory, for the channel count last given to resetChannels. The taps
    // stay those of the old mode until updateCoefficients runs.
    resetChannels (numChannels);
}

void StaticBiquadSubType::resetChannels (int numChannelsToReset) noexcept
{
    // The count is kept for setType; processSamples takes its own from the buffer.
    numChannels = juce::jlimit (0, FilterLimits::maxChannels, numChannelsToReset);

    for (int c = 0; c < numChannels; ++c)
        states[c] = {};
}

void StaticBiquadSubType::processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const juce::SpinLock::ScopedLockType sl (tapsLock);

    if (! active)
        return;

    const auto channels = juce::jmin (buffer.getNumChannels(), FilterLimits::maxChannels);
    const auto t = taps;

    for (int c = 0; c < channels; ++c)
    {
        auto* samples = buffer.getWritePointer (c, startSample);
        auto& state = states[c];

        for (int i = 0; i < numSamples; ++i)
            samples[i] = (float) state.process (t, (double) samples[i]);

        // Once per block is enough: the check stays out of the sample loop, and a decaying state
        // passes 1e-15 long before the denormal range of a double.
        state.snapToZero();
    }
}

juce::Identifier StaticBiquadSubType::getFilterTypeId()
{
    static const juce::Identifier id ("biquad");
    return id;
}

juce::StringArray StaticBiquadSubType::getModes()
{
    return { "LowPass", "High Pass", "Low Shelf", "High Shelf", "Peak", "Reso Low" };
}

juce::Array<int> StaticBiquadSubType::getApproximationShapes()
{
    using S = ApproximationShape;
    // One shape per mode in enum order; the plain low-pass reports DefaultLowPass and ResoLow
    // reports LowPass.
    return { S::DefaultLowPass, S::HighPass, S::LowShelf, S::HighShelf, S::Peak, S::LowPass };
}

} // namespace ovra
