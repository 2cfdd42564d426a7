#pragma once

namespace ovra
{
class ModuleRegistry;

/** Adds the MIDI processor types, and the metronome effect that needs the player, to the
    registry. Idempotent. */
void registerMidiProcessorTypes (ModuleRegistry& registry);
} // namespace ovra
