#pragma once

#include "vq_core/factory/FactoryType.h"

namespace ovra
{

// A factory type whose full list is one or more of the fixed tables; the concrete factory types
// derive from it and add their createProcessor switch.
class TableFactoryType : public FactoryType
{
public:
    const juce::Array<ProcessorEntry>& getTypeNames() const override { return typeNames; }

protected:
    TableFactoryType (Processor* owner, const FactoryTypeTable& table) : FactoryType (owner), typeNames (entriesOf (table)) {}
    explicit TableFactoryType (Processor* owner) : FactoryType (owner) {}

    juce::Array<ProcessorEntry> typeNames;
};

} // namespace ovra
