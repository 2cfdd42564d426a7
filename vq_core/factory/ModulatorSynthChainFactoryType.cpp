#include "vq_core/factory/ModulatorSynthChainFactoryType.h"

#include "vq_core/processor/Processor.h"
#include "vq_core/synth/ModulatorSynthChain.h"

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
        case 2: return new ModulatorSynthChain (mc, id, numVoices);
        default: return nullptr;
    }
}

} // namespace ovra
