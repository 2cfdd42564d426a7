/*
 * Sends the channels of mono and stereo blocks through injectGlitches while enabled, and offers a
 * second parameter that only costs time on the calling thread.
 */
#include "dsp/modules/GlitchCreator.h"

#include "dsp/modules/GlitchInjector.h"
#include "dsp/modules/ModuleConstants.h"

#include <cmath>

namespace ovra::ScriptingDsp
{

namespace
{
const char* const glitchCreatorNames[] = { "EnableGlitches", "SlowParameter" };
} // namespace

void GlitchCreator::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (! enabled || data == nullptr || numChannels < 1 || numChannels > 2)
        return;

    // This form of injectGlitches makes its own generator, so the random member has no influence
    // on the audio.
    for (int c = 0; c < numChannels; ++c)
        injectGlitches (data[c], numSamples);
}

void GlitchCreator::setParameter (int index, float newValue)
{
    // Returns before the loops below, so switching glitches on or off stays cheap.
    if (index == EnableGlitches)
    {
        enabled = isOn (newValue);
        return;
    }

    // Deliberately slow: nothing reads the table.
    for (int pass = 0; pass < 100; ++pass)
        for (auto& entry : table)
            entry = random.nextFloat() * std::sin (entry + 2.0f);
}

void GlitchCreator::getConstantName (int index, char* name, int& size) const
{
    writeConstantName (glitchCreatorNames, numParameters, index, name, size);
}

} // namespace ovra::ScriptingDsp
