/*
 * Turns a table position into a gain, reading the slider table only when the slider index changes
 * or after reset().
 */
#include "vq_modules/synthesisers/wavetable/WavetableGainCache.h"

#include "vq_core/data/SliderPackData.h"

namespace ovra
{

int WavetableGainCache::getSliderIndex (float position) noexcept
{
    // Position 0.5 gives slider 64; position 1.0 gives 128, which the clamp brings to 127.
    return juce::jlimit (0, numSliders - 1, juce::roundToInt (position * (float) numSliders));
}

float WavetableGainCache::getGain (float position) noexcept
{
    const auto k = getSliderIndex (position);

    if (k == cachedIndex)
        return cachedValue;

    cachedIndex = k;

    if (table.getDisplayedIndex() != k)
    {
        table.setDisplayedIndex (k);
        table.sendPooledChangeMessage();
    }

    cachedValue = table.getValue (k);
    return cachedValue;
}

} // namespace ovra
