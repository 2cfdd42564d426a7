#include "vq_core/factory/ModulatorSynthChainFactoryType.h"

#include "vq_core/processor/Processor.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_modules/synthesisers/NoiseSynth.h"
#include "vq_modules/synthesisers/SineSynth.h"
#include "vq_modules/synthesisers/WaveSynth.h"
#include "vq_modules/synthesisers/WavetableSynth.h"

namespace ovra
{

ModulatorSynthChainFactoryType::ModulatorSynthChainFactoryType (int voices, Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::soundGenerators()), numVoices (voices)
{
}

Processor* ModulatorSynthChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* owner = getOwner();

    if (owner == nullptr)
        return nullptr;

    auto* mc = owner->getMainController();
    juce::ignoreUnused (mc, id, numVoices);

    // One case per table index, creating (mc, id, numVoices), for each class that is part of the
    // build. Types whose class does not exist yet answer nullptr, like an unknown index.
    switch (typeIndex)
    {
        case 1: return new SineSynth (mc, id, numVoices);
        case 2: return new ModulatorSynthChain (mc, id, numVoices);
        case 4: return new WaveSynth (mc, id, numVoices);
        case 5: return new NoiseSynth (mc, id, numVoices);
        case 6: return new WavetableSynth (mc, id, numVoices);
        default: return nullptr;
    }
}

} // namespace ovra
