#include "vq_modules/effects/EffectTypes.h"

#include "vq_core/factory/ModuleRegistry.h"

namespace ovra
{
void registerEffectTypes (ModuleRegistry& registry)
{
    // One registry.add per effect type of FactoryTypeTables::effects() as each is built.
    juce::ignoreUnused (registry);
}
} // namespace ovra
