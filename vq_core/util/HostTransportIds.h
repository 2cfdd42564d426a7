#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** The keys of the host's transport data that sound generators following the host clock read:
    the position in quarter notes (double) and the playing state (bool). */
namespace HostTransportIds
{
extern const juce::Identifier ppqPosition;
extern const juce::Identifier isPlaying;
} // namespace HostTransportIds

} // namespace ovra
