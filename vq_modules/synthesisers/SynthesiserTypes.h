#pragma once

namespace ovra
{
class ModuleRegistry;

// Adds the creators of this folder's sound generators to the registry. Idempotent; called once at
// start-up through registerAllModules.
void registerSynthesiserTypes (ModuleRegistry& registry);
} // namespace ovra
