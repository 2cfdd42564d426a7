#pragma once

namespace ovra
{
class ModuleRegistry;

// Adds the creators of the built-in MIDI processors (indices 3 to 10 of the MIDI-processor
// factory) to the registry. Idempotent; called once at start-up through registerAllModules.
void registerHardcodedScriptTypes (ModuleRegistry& registry);
} // namespace ovra
