#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** The reference text of an audio file that an internal drag description carries (a pool
    reference object with "HashCode", "Mode", "Reference", "Type" and "File"): empty unless it names
    an audio file and is valid, an absolute one only while its file exists as a file. */
juce::String readAudioFileDragReference (const juce::var& description);

/** Lets the audio displays read drag descriptions this way (start-up; idempotent). */
void registerAudioFileDragReader() noexcept;
} // namespace ovra
