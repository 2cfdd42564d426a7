/*
 * Runs a first-order all-pass per channel, with a coefficient that stays fixed for the length of a
 * block. setParameter stores the raw value and also gives it to a ramp as its target. Mono blocks
 * read the stored value directly and leave the ramps where they are; stereo blocks advance both
 * ramps by one step.
 */
#include "dsp/modules/Allpass.h"

#include "dsp/modules/ModuleConstants.h"

#include <cmath>

namespace ovra::ScriptingDsp
{

namespace
{
const char* const allpassNames[] = { "DelayLeft", "DelayRight", "SmoothingTime" };
}

void Allpass::prepareToPlay (double sampleRate, int blockSize)
{
    for (auto* s : { &smootherLeft, &smootherRight })
    {
        s->setSampleRate ((float) sampleRate);
        s->setSmoothingTime (values[SmoothingTime]);
    }

    // 0.3 seconds measured in blocks: the ramps move once per block.
    const auto steps = blockSize > 0 ? (int) std::floor (sampleRate / blockSize * 0.3) : 0;

    // Setting the current value to the target ends a ramp that was still under way. At 44100 Hz
    // with blocks of 512 samples, 0.3 s comes to 25 steps.
    for (auto* r : { &rampLeft, &rampRight })
    {
        r->reset (juce::jmax (0, steps));
        r->setCurrentAndTargetValue (r->getTargetValue());
    }
}

void Allpass::processChannel (float* data, int numSamples, float c, float& z) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = data[i];
        const auto y = z - c * x;
        // Needs the new y, which in turn needed the old z, so the order matters. With c = 0 this
        // is a plain one-sample delay.
        z = c * y + x;
        data[i] = y;
    }
}

void Allpass::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr)
        return;

    if (numChannels == 1)
    {
        coefficientLeft = limitCoefficient (values[DelayLeft]);
        processChannel (data[0], numSamples, coefficientLeft, stateLeft);
    }
    else if (numChannels == 2)
    {
        coefficientLeft = limitCoefficient (rampLeft.getNextValue());
        coefficientRight = limitCoefficient (rampRight.getNextValue());
        processChannel (data[0], numSamples, coefficientLeft, stateLeft);
        processChannel (data[1], numSamples, coefficientRight, stateRight);
    }
}

float Allpass::getParameter (int index) const
{
    return index >= 0 && index < numParameters ? values[index] : -1.0f;
}

void Allpass::setParameter (int index, float newValue)
{
    switch (index)
    {
        case DelayLeft: rampLeft.setTargetValue (newValue); break;
        case DelayRight: rampRight.setTargetValue (newValue); break;
        case SmoothingTime:
            smootherLeft.setSmoothingTime (newValue);
            smootherRight.setSmoothingTime (newValue);
            break;
        default: return;
    }

    // The value is kept unlimited: after setting 2, getParameter returns 2 while the filter runs
    // at 0.999.
    values[index] = newValue;
}

void Allpass::getConstantName (int index, char* name, int& size) const
{
    writeConstantName (allpassNames, numParameters, index, name, size);
}

} // namespace ovra::ScriptingDsp
