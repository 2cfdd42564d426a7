/*
 * Changes the stereo width of a block in place by scaling the difference between the channels
 * while their sum stays the same.
 */
#include "dsp/modules/MidSideEncoder.h"

#include "dsp/modules/ModuleConstants.h"

namespace ovra::ScriptingDsp
{

namespace
{
const char* const midSideEncoderNames[] = { "Width" };
}

void MidSideEncoder::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr || numChannels != 2)
        return;

    float* const left = data[0];
    float* const right = data[1];
    const auto w = width;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = left[i] * 0.5f;
        const auto r = right[i] * 0.5f;
        // Both inputs are read before either is overwritten. For left 1 and right 0, width 1 gives
        // back 1 and 0, and width 0 gives 0.5 on both sides.
        const auto side = w * (r - l);
        left[i] = l + r - side;
        right[i] = l + r + side;
    }
}

void MidSideEncoder::setParameter (int index, float newValue)
{
    if (index == Width)
        width = newValue;
}

void MidSideEncoder::getConstantName (int index, char* name, int& size) const
{
    writeConstantName (midSideEncoderNames, numParameters, index, name, size);
}

} // namespace ovra::ScriptingDsp
