#pragma once

#include "vq_core/factory/TableFactoryType.h"

namespace ovra
{

// Creates the effects of an effect chain.
class EffectProcessorChainFactoryType : public TableFactoryType
{
public:
    EffectProcessorChainFactoryType (int numVoices, Processor* owner);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;

private:
    const int numVoices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectProcessorChainFactoryType)
};

} // namespace ovra
