#include "vq_core/factory/EffectProcessorChainFactoryType.h"

namespace ovra
{

EffectProcessorChainFactoryType::EffectProcessorChainFactoryType (int voices, Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::effects()), numVoices (voices)
{
}

Processor* EffectProcessorChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    // Every creator gets the number of voices; "PolyphonicFilter", "HarmonicFilter", "StereoFX",
    // "PolyScriptFX" and "PolyshapeFX" pass it on to their constructors.
    return createRegistered (FactoryTypeTables::effects(), typeIndex, id, numVoices);
}

} // namespace ovra
