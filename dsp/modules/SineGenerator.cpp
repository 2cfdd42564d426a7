/*
 * Adds a sine whose phase advances by a gliding increment per sample, scaled by a ramped
 * amplitude. setParameter moves the targets of the two ramps, and processBlock takes one step of
 * each per sample. The increment depends on the sample rate, so it stays 0 until prepareToPlay
 * supplies one.
 */
#include "dsp/modules/SineGenerator.h"

#include "dsp/modules/ModuleConstants.h"

#include <algorithm>
#include <cmath>

namespace ovra::ScriptingDsp
{

namespace
{
const char* const sineGeneratorNames[] = { "ResetPhase", "Frequency", "Phase", "Amplitude", "GlideTime" };
}

SineGenerator::SineGenerator() noexcept
{
    // Starts at full level without a fade; until prepareToPlay sets a ramp length, amplitude
    // changes apply at once.
    amplitude.setCurrentAndTargetValue (1.0f);
}

void SineGenerator::prepareToPlay (double newSampleRate, int)
{
    // Written as a negation so that a NaN rate is refused too.
    if (! (newSampleRate > 0.0))
        return;

    sampleRate = newSampleRate;
    amplitude.reset ((int) std::floor (sampleRate * (double) 0.02f));
    // The new rate's increment applies at once, without a glide: 220 Hz at 44100 Hz is about
    // 0.0313 radians per sample.
    increment.setCurrentAndTargetValue (getTargetIncrement());
    increment.reset (getGlideSteps());
}

int SineGenerator::getGlideSteps() const noexcept
{
    // Negative and non-numbers glide not at all; the ceiling keeps the conversion defined.
    return glideTime > 0.0f ? (int) std::floor (std::min ((double) glideTime * sampleRate, 1.0e9)) : 0;
}

void SineGenerator::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr || numChannels < 1)
        return;

    float* const left = data[0];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto a = amplitude.getNextValue();
        const auto s = (float) std::sin (accumulator + phaseOffset);
        left[i] += s * a;
        accumulator += increment.getNextValue(); // never wrapped
    }

    if (numChannels == 2)
        juce::FloatVectorOperations::copy (data[1], left, numSamples);
}

void SineGenerator::setParameter (int index, float newValue)
{
    switch (index)
    {
        // Triggers on whatever value is passed, 0 included, and leaves the Phase offset in place.
        case ResetPhase: accumulator = 0.0; break;
        case Frequency:
            frequency = newValue;

            // Without a sample rate the increment would be infinite: prepareToPlay computes it.
            if (sampleRate > 0.0)
                increment.setTargetValue (getTargetIncrement());

            break;
        case Phase: phaseOffset = newValue; break;
        case Amplitude: amplitude.setTargetValue (newValue); break;
        case GlideTime:
            glideTime = newValue;

            // Also ends a running glide at its target; the new length counts from the next
            // frequency change.
            if (sampleRate > 0.0)
                increment.reset (getGlideSteps());

            break;
        default: break;
    }
}

void SineGenerator::getConstantName (int index, char* name, int& size) const
{
    writeConstantName (sineGeneratorNames, numParameters, index, name, size);
}

} // namespace ovra::ScriptingDsp
