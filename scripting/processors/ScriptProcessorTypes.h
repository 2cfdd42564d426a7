#pragma once

namespace ovra
{
class ModuleRegistry;

/** Adds the script processor kinds to their factories. Idempotent. */
void registerScriptProcessorTypes (ModuleRegistry& registry);
} // namespace ovra
