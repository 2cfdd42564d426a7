/*
 * Registers ModulatorSampler as a sound generator, with a factory that builds each instance from
 * the main controller, id and voice count.
 */
#include "sampler/SamplerTypes.h"

#include "sampler/ModulatorSampler.h"
#include "vq_core/factory/ModuleRegistry.h"

namespace ovra
{
void registerSamplerTypes (ModuleRegistry& registry)
{
    registry.add<ModulatorSampler> (FactoryTypeTables::soundGenerators(), [] (const ModuleRegistry::Arguments& a) -> Processor* {
        return new ModulatorSampler (a.mainController, a.id, a.numVoices);
    });
}
} // namespace ovra
