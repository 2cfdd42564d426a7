#include "vq_modules/effects/GainCollector.h"

namespace ovra
{

GainCollector::GainCollector (MainController* mc, const juce::String& id) : AttributeMasterEffect (mc, id)
{
    finaliseModChains();

    for (auto* name : { "Smoothing", "Mode", "Attack", "Release" })
        parameterNames.add (name);

    savedAttributes = { Smoothing, Mode, Attack, Release };
}

float GainCollector::getAttribute (int index) const
{
    switch (index)
    {
        case Smoothing: return smoothing;
        case Mode: return (float) mode;
        case Attack: return attack;
        case Release: return release;
        default: return -1.0f;
    }
}

AttributeRange GainCollector::getAttributeRange (int index) const
{
    switch (index)
    {
        case Smoothing:
        case Attack:
        case Release: return { 0.0f, 60000.0f };
        case Mode: return { 0.0f, 16.0f };
        default: return AttributeRange::any();
    }
}

void GainCollector::applyInternalAttribute (int index, float value)
{
    switch (index)
    {
        case Smoothing:
            smoothing = value;
            smoother.setSmoothingTime (value);
            break;
        case Mode: mode = (int) value; break;
        case Attack: attack = value; break;
        case Release: release = value; break;
        default: break;
    }
}

void GainCollector::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The plain effect preparation: the collector has no soft-bypass ramp, so bypassing it
    // takes effect at once.
    EffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);

    // Setting the rate recomputes the coefficients for the current smoothing time.
    smoother.setSampleRate ((float) sampleRate);
}

void GainCollector::applyEffect (juce::AudioSampleBuffer& buffer, int startSample, int numSamples)
{
    const auto* left = buffer.getReadPointer (0, startSample);
    float peak = 0.0f;
    float out = currentGain.load (std::memory_order_relaxed);

    // The smoother is fed the running maximum of this block; the peak restarts every block.
    for (int i = 0; i < numSamples; ++i)
    {
        peak = juce::jmax (peak, juce::jlimit (0.0f, 1.0f, std::abs (left[i])));
        out = smoother.smooth (peak);
    }

    if (numSamples > 0)
        currentGain.store (out, std::memory_order_relaxed);
}

} // namespace ovra
