#pragma once

namespace ovra
{
class ModuleRegistry;

// Adds the creators of this folder's voice-start modulators and envelopes to the registry.
// Idempotent; called once at start-up through registerAllModules.
void registerModulatorTypes (ModuleRegistry& registry);
} // namespace ovra
