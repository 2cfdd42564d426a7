/*
 * Creates a container's child sound generators by index; the constructor and createProcessor name
 * the same table, so a type's list position is also its creation index.
 */
#include "vq_core/factory/ModulatorSynthChainFactoryType.h"

namespace ovra
{

ModulatorSynthChainFactoryType::ModulatorSynthChainFactoryType (int voices, Processor* owner)
    : TableFactoryType (owner, FactoryTypeTables::soundGenerators()), numVoices (voices)
{
}

Processor* ModulatorSynthChainFactoryType::createProcessor (int typeIndex, const juce::String& id)
{
    return createRegistered (FactoryTypeTables::soundGenerators(), typeIndex, id, numVoices);
}

} // namespace ovra
