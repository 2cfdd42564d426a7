/*
 * Runs each channel through its own Smoother, so left and right share the time but no filter
 * state. setParameter keeps the time, and prepareToPlay hands it over again after the new sample
 * rate.
 */
#include "dsp/modules/SignalSmoother.h"

namespace ovra::ScriptingDsp
{

void SignalSmoother::prepareToPlay (double sampleRate, int)
{
    for (auto* s : { &left, &right })
    {
        s->setSampleRate ((float) sampleRate);
        s->setSmoothingTime (smoothingTime);
    }
}

void SignalSmoother::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr || numChannels < 1)
        return;

    left.smoothBuffer (data[0], numSamples);

    if (numChannels == 2)
        right.smoothBuffer (data[1], numSamples);
}

void SignalSmoother::setParameter (int, float newValue)
{
    smoothingTime = newValue;
    left.setSmoothingTime (newValue);
    right.setSmoothingTime (newValue);
}

} // namespace ovra::ScriptingDsp
