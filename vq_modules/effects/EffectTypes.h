#pragma once

namespace ovra
{
class ModuleRegistry;

// Adds the creators of this folder's effect types to the registry. Idempotent; called once at
// start-up through registerAllModules.
void registerEffectTypes (ModuleRegistry& registry);
} // namespace ovra
