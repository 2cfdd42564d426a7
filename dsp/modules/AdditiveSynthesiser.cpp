/*
 * Sums six sines per sample from one running phase, while processBlock glides the gains towards
 * targets that setParameter stores, so a new value is heard gradually rather than as a step.
 */
#include "dsp/modules/AdditiveSynthesiser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace ovra::ScriptingDsp
{

void AdditiveSynthesiser::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr || numChannels < 1)
        return;

    float* const out = data[0];

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;

        for (int k = 0; k < numHarmonics; ++k)
        {
            gains[k] = 0.999f * gains[k] + 0.001f * targetGains[k];
            sum += std::sin ((float) ((k + 1) * phase)) * gains[k];
        }

        out[i] = sum;
        phase += phaseIncrement;
    }

    if (numChannels == 2)
        juce::FloatVectorOperations::copy (data[1], out, numSamples);
}

float AdditiveSynthesiser::getParameter (int index) const
{
    // The cast turns a negative index into a huge unsigned number (-1 becomes 4294967295), so one
    // comparison rejects both ends of the range.
    return (unsigned int) index < (unsigned int) numHarmonics ? targetGains[index] : 0.0f;
}

void AdditiveSynthesiser::setParameter (int index, float newValue)
{
    if ((unsigned int) index < (unsigned int) numHarmonics)
        targetGains[index] = newValue;
}

} // namespace ovra::ScriptingDsp
