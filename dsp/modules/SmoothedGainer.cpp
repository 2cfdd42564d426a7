/*
 * Multiplies one or two channels by a per-sample factor that both share. The factor comes from the
 * inline one-pole or from the Smoother, as FastMode selects, and both aim at the same gain. Only
 * the selected one advances, so after a switch the other resumes from the state it last had.
 * prepareToPlay configures the Smoother alone.
 */
#include "dsp/modules/SmoothedGainer.h"

#include "dsp/modules/ModuleConstants.h"

namespace ovra::ScriptingDsp
{

namespace
{
const char* const smoothedGainerNames[] = { "Gain", "SmoothingTime", "FastMode", "TargetValue" };
}

SmoothedGainer::SmoothedGainer() noexcept
{
    smoother.setValueDirect (1.0f);
}

void SmoothedGainer::prepareToPlay (double sampleRate, int)
{
    smoother.setSampleRate ((float) sampleRate);
    smoother.setSmoothingTime (smoothingTime);
}

void SmoothedGainer::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    // With more than two channels the whole block stays unscaled, not just the extra channels.
    if (data == nullptr || numChannels < 1 || numChannels > 2)
        return;

    float* const left = data[0];
    float* const right = numChannels == 2 ? data[1] : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        float factor;

        // Fast mode depends on neither the sample rate nor SmoothingTime. It covers about 1 % of
        // the remaining distance per sample: with gain 1, fastState goes from 0 to 0.01, 0.0199,
        // 0.0297, so a new gainer fades in.
        if (fastMode)
        {
            // The second constant is the single-precision value the gain has always used (not 0.01).
            fastState = 0.99f * fastState + 0.0099999905f * gain;
            factor = fastState;
        }
        else
        {
            factor = smoother.smooth (gain);
        }

        left[i] *= factor;

        if (right != nullptr)
            right[i] *= factor;
    }
}

float SmoothedGainer::getParameter (int index) const
{
    switch (index)
    {
        case Gain: return gain;
        case SmoothingTime: return smoothingTime;
        case FastMode: return fastMode ? 1.0f : 0.0f;
        // Despite its name this is the Smoother's current value, not the gain aimed at, and in
        // fast mode it is not the factor in use.
        case TargetValue: return smoother.getCurrentValue();
        default: return -1.0f;
    }
}

void SmoothedGainer::setParameter (int index, float newValue)
{
    switch (index)
    {
        case Gain: gain = newValue; break;
        case SmoothingTime:
            smoothingTime = newValue;
            smoother.setSmoothingTime (newValue);
            break;
        case FastMode: fastMode = isOn (newValue); break;
        case TargetValue: smoother.setValueDirect (newValue); break;
        default: break;
    }
}

void SmoothedGainer::getConstantName (int index, char* name, int& size) const
{
    writeConstantName (smoothedGainerNames, numParameters, index, name, size);
}

} // namespace ovra::ScriptingDsp
