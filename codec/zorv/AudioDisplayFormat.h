#pragma once

#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "ui/widgets/AudioDisplayServices.h"

namespace zorv
{
/** Lets the audio displays open codec streams and monolith parts: their format managers register
    the codec's format beside JUCE's basic ones. Kept in this header so that the codec library
    itself links nothing of the interface (its build tools link it alone); the plug-in's start-up
    calls it. Idempotent. */
inline void registerWithAudioDisplays() noexcept
{
    ovra::AudioDisplayServices::addFormatCreator ([]() -> juce::AudioFormat* { return new OvraLosslessAudioFormat(); });
}
} // namespace zorv
