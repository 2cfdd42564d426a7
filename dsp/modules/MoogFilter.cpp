/*
 * Filters channel 0, and channel 1 of a stereo block, sample by sample through two mono kernels
 * that share their settings but not their state. A parameter change and a new sample rate both end
 * in updateKernels, which hands the same cutoff and Q to both kernels. setParameter normalises the
 * frequency with the rate known at that moment, so its order relative to prepareToPlay matters.
 */
#include "dsp/modules/MoogFilter.h"

namespace ovra::ScriptingDsp
{

MoogFilter::MoogFilter() noexcept
{
    // Sends the member defaults through the normal path: 20000 / (44100 x 0.42) is about 1.08, so
    // the normalised cutoff clamps to 1 and the kernels get 18522 Hz.
    setParameter (Frequency, frequency);
    setParameter (Resonance, resonance);
}

void MoogFilter::prepareToPlay (double newSampleRate, int)
{
    if (newSampleRate <= 0.0)
        return;

    sampleRate = newSampleRate;
    leftKernel.resetChannels (1);
    rightKernel.resetChannels (1);
    updateKernels();
}

void MoogFilter::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr || numChannels < 1)
        return;

    for (int i = 0; i < numSamples; ++i)
        leftKernel.processFrame (data[0] + i, 1);

    if (numChannels == 2)
        for (int i = 0; i < numSamples; ++i)
            rightKernel.processFrame (data[1] + i, 1);
}

float MoogFilter::getParameter (int index) const
{
    switch (index)
    {
        case Frequency: return frequency;
        case Resonance: return resonance;
        case 2: return 0.0f;
        default: return -1.0f;
    }
}

void MoogFilter::setParameter (int index, float newValue)
{
    if (index == Frequency)
    {
        frequency = newValue;
        normalisedCutoff = juce::jlimit (0.0f, 1.0f, newValue / (float) (sampleRate * cutoffRange));
    }
    else if (index == Resonance)
    {
        resonance = newValue;
    }
    else
    {
        return;
    }

    updateKernels();
}

double MoogFilter::getKernelFrequency() const noexcept
{
    return (double) normalisedCutoff * (double) cutoffRange * sampleRate;
}

double MoogFilter::getKernelQ() const noexcept
{
    // Only this copy is clamped; getParameter still returns the resonance as it was set. A
    // resonance of 0.5 gives 0.3 + 0.5 x 9.699 = 5.1495.
    const auto r = (double) juce::jlimit (minResonance, 1.0f, resonance);
    return FilterLimits::minQ + r * (FilterLimits::maxQ - FilterLimits::minQ);
}

void MoogFilter::updateKernels() noexcept
{
    const auto f = getKernelFrequency();
    const auto q = getKernelQ();
    leftKernel.updateCoefficients (sampleRate, f, q, 1.0);
    rightKernel.updateCoefficients (sampleRate, f, q, 1.0);
}

} // namespace ovra::ScriptingDsp
