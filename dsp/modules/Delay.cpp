#include "dsp/modules/Delay.h"

#include <cmath>

namespace ovra::ScriptingDsp
{

void Delay::prepareToPlay (double sampleRate, int)
{
    left.setSampleRate (sampleRate);
    right.setSampleRate (sampleRate);
}

void Delay::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr || numChannels < 1 || numSamples < 1)
        return;

    left.processBlock (data[0], numSamples);

    if (numChannels == 2)
        right.processBlock (data[1], numSamples);
}

void Delay::setParameter (int, float newValue)
{
    delayTime = newValue;

    // Held within the line before the conversion: a float beyond the int range (or a NaN) has no
    // int value, and a negative delay would read ahead of the input.
    const auto samples = std::isnan (newValue) ? 0 : (int) juce::jlimit (0.0f, (float) (lineSize - 1), newValue);
    left.setDelayTimeSamples (samples);
    right.setDelayTimeSamples (samples);
}

} // namespace ovra::ScriptingDsp
