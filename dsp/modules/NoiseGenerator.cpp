/*
 * Produces white noise scaled by a gain that moves one ramp step per frame. The constructor starts
 * a fade-in, and setParameter only moves the gain's target. prepareToPlay sets a new ramp length,
 * which also puts the gain at its target at once.
 */
#include "dsp/modules/NoiseGenerator.h"

#include "dsp/modules/ModuleConstants.h"

#include <cmath>

namespace ovra::ScriptingDsp
{

namespace
{
const char* const noiseGeneratorNames[] = { "Gain" };
}

NoiseGenerator::NoiseGenerator() noexcept
{
    // The ramp length is computed in single precision: 44100 x 0.02f is just below 882.
    gain.reset ((int) std::floor (44100.0f * 0.02f));
    // The step count has to be set first: with no steps, setTargetValue would jump to 1 instead of
    // ramping.
    gain.setCurrentAndTargetValue (0.0f);
    gain.setTargetValue (1.0f);
}

void NoiseGenerator::prepareToPlay (double sampleRate, int)
{
    gain.reset ((int) std::floor (sampleRate * (double) 0.2f));
}

void NoiseGenerator::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr || numChannels < 1)
        return;

    if (numChannels == 2)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Drawn once per frame for both channels; a second getNextValue for the right one
            // would run the ramp at double speed.
            const auto n = (random.nextFloat() * 2.0f - 1.0f) * gain.getNextValue();
            data[0][i] += n;
            data[1][i] += n;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            data[0][i] = (random.nextFloat() * 2.0f - 1.0f) * gain.getNextValue();
    }
}

void NoiseGenerator::getConstantName (int index, char* name, int& size) const
{
    writeConstantName (noiseGeneratorNames, 1, index, name, size);
}

} // namespace ovra::ScriptingDsp
