#pragma once

namespace ovra
{
class ModuleRegistry;

// Adds the creators of this folder's MIDI processors to the registry. Idempotent; called once at
// start-up through registerAllModules.
void registerMidiProcessorTypes (ModuleRegistry& registry);
} // namespace ovra
