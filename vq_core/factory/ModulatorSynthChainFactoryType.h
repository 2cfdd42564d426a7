#pragma once

#include "vq_core/factory/TableFactoryType.h"

namespace ovra
{

// Creates the sound generators of a container's child list.
class ModulatorSynthChainFactoryType : public TableFactoryType
{
public:
    ModulatorSynthChainFactoryType (int numVoices, Processor* owner);

    Processor* createProcessor (int typeIndex, const juce::String& id) override;

private:
    const int numVoices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorSynthChainFactoryType)
};

} // namespace ovra
