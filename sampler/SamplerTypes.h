#pragma once

namespace ovra
{
class ModuleRegistry;

/** Adds the sampler to the sound generators. Idempotent. */
void registerSamplerTypes (ModuleRegistry& registry);
} // namespace ovra
