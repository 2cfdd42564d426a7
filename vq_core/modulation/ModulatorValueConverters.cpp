/*
 * Turns normalised modulation values into the text shown for them.
 */
#include "vq_core/modulation/ModulatorValueConverters.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra::ModulatorValueConverters
{

juce::String percent (float v)
{
    return juce::String (juce::roundToInt (v * 100.0f)) + "%";
}

juce::String pitchWheel (float v)
{
    // 0.5 gives 0, the wheel's centre.
    return juce::String (juce::roundToInt (v * 16384.0f - 8192.0f));
}

juce::String noteNumber (float v)
{
    const int n = juce::roundToInt (v * 127.0f);

    // Middle C, note 60, reads C3; out-of-range values give empty text.
    if (n < 0 || n > 127)
        return {};

    return juce::MidiMessage::getMidiNoteName (n, true, true, 3);
}

} // namespace ovra::ModulatorValueConverters
