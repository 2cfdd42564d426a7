/*
 * Turns frequencies and pan amounts into short display texts.
 */
#include "vq_core/util/ValueTexts.h"

namespace ovra
{
juce::String getFrequencyText (float frequency)
{
    if (frequency < 30.0f)
        return juce::String (frequency, 1) + " Hz";

    if (frequency < 1000.0f)
        return juce::String (juce::roundToInt (frequency)) + " Hz";

    return juce::String (frequency / 1000.0f, 1) + " kHz";
}

juce::String getPanText (int pan)
{
    if (pan == 0)
        return "C";

    // Widened to 64 bits first, because the smallest int has no positive counterpart in an int.
    return juce::String (std::abs ((juce::int64) pan)) + (pan > 0 ? " R" : " L");
}
} // namespace ovra
