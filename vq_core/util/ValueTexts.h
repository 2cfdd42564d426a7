#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The text of a frequency in Hz: below 30 with one decimal place ("12.5 Hz"), below 1000 rounded
    to whole hertz ("440 Hz"), from 1000 on in kHz with one decimal place ("2.5 kHz"). */
juce::String getFrequencyText (float frequency);

/** The text of a pan amount: "C" for 0, otherwise the amount followed by " R" (positive) or " L"
    (negative): -25 gives "25 L". */
juce::String getPanText (int pan);
} // namespace ovra
