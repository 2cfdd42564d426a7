/*
 * Pairs each sound generator class with a function that constructs it and adds the pairs to the
 * registry under the sound generators' type table.
 */
#include "vq_modules/synthesisers/SynthesiserTypes.h"

#include "vq_core/factory/ModuleRegistry.h"
#include "vq_modules/synthesisers/AudioLooper.h"
#include "vq_modules/synthesisers/GlobalModulatorContainer.h"
#include "vq_modules/synthesisers/MacroModulationSource.h"
#include "vq_modules/synthesisers/ModulatorSynthGroup.h"
#include "vq_modules/synthesisers/NoiseSynth.h"
#include "vq_modules/synthesisers/SineSynth.h"
#include "vq_modules/synthesisers/WaveSynth.h"
#include "vq_modules/synthesisers/WavetableSynth.h"

namespace ovra
{
namespace
{
// Sound generators take (main controller, id, voices).
template <class SynthClass>
Processor* createSynth (const ModuleRegistry::Arguments& a)
{
    // Returns a raw pointer to a new object, so the caller takes over its lifetime. Each
    // instantiation is a separate plain function, which lets the registry be given one function
    // pointer per class.
    return new SynthClass (a.mainController, a.id, a.numVoices);
}
} // namespace

void registerSynthesiserTypes (ModuleRegistry& registry)
{
    // A further generator needs a constructor of the same shape and one more line below.
    const auto& generators = FactoryTypeTables::soundGenerators();
    registry.add<SineSynth> (generators, &createSynth<SineSynth>);
    registry.add<WaveSynth> (generators, &createSynth<WaveSynth>);
    registry.add<NoiseSynth> (generators, &createSynth<NoiseSynth>);
    registry.add<WavetableSynth> (generators, &createSynth<WavetableSynth>);
    registry.add<GlobalModulatorContainer> (generators, &createSynth<GlobalModulatorContainer>);
    registry.add<ModulatorSynthGroup> (generators, &createSynth<ModulatorSynthGroup>);
    registry.add<MacroModulationSource> (generators, &createSynth<MacroModulationSource>);
    registry.add<AudioLooper> (generators, &createSynth<AudioLooper>);
}
} // namespace ovra
