#include "vq_core/factory/EffectProcessorChainFactoryType.h"

#include "vq_core/processor/Processor.h"

namespace ovra
{

EffectProcessorChainFactoryType::EffectProcessorChainFactoryType (int voices, Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::effects()), numVoices (voices)
{
}

Processor* EffectProcessorChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    auto* owner = getOwner();

    if (owner == nullptr)
        return nullptr;

    auto* mc = owner->getMainController();
    juce::ignoreUnused (mc, id, numVoices);

    // One case per table index for each effect class that is part of the build: (mc, id), plus
    // numVoices for "PolyphonicFilter", "HarmonicFilter", "StereoFX", "PolyScriptFX" and
    // "PolyshapeFX". Types whose class does not exist yet answer nullptr, like an unknown index.
    switch (typeIndex)
    {
        default: return nullptr;
    }
}

} // namespace ovra
