#include "vq_core/factory/FactoryType.h"

#include "vq_core/factory/ModuleRegistry.h"
#include "vq_core/processor/Processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{

FactoryType::FactoryType (Processor* ownerProcessor) : owner (ownerProcessor) {}

FactoryType::~FactoryType()
{
    constrainer = nullptr;
    ownedConstrainer.reset();
    owner = nullptr;
}

Processor* FactoryType::getOwner() const noexcept
{
    return owner.get();
}

juce::Array<FactoryType::ProcessorEntry> FactoryType::entriesOf (const FactoryTypeTable& table)
{
    juce::Array<ProcessorEntry> result;
    result.ensureStorageAllocated (table.size);

    for (auto& e : table)
        result.add (ProcessorEntry (e));

    return result;
}

Processor* FactoryType::createRegistered (const FactoryTypeTable& table, int index, const juce::String& id,
                                          int numVoices, int modulationMode) const
{
    auto* ownerProcessor = getOwner();

    if (ownerProcessor == nullptr)
        return nullptr;

    ModuleRegistry::Arguments args;
    args.mainController = ownerProcessor->getMainController();
    args.id = id;
    args.numVoices = numVoices;
    args.modulationMode = modulationMode;
    args.owner = ownerProcessor;

    return ModuleRegistry::getInstance().create (table, index, args);
}

int FactoryType::fillPopupMenu (juce::PopupMenu& m, int firstId)
{
    auto allowed = getAllowedTypes();

    for (int i = 0; i < allowed.size(); ++i)
        m.addItem (firstId + i, allowed[i].name, true, false);

    return firstId + allowed.size();
}

int FactoryType::getProcessorTypeIndex (const juce::Identifier& typeName) const
{
    auto& types = getTypeNames();

    for (int i = 0; i < types.size(); ++i)
        if (types.getReference (i).type == typeName)
            return i;

    return -1;
}

int FactoryType::getNumProcessors()
{
    return getAllowedTypes().size();
}

bool FactoryType::allowType (const juce::Identifier& typeName)
{
    if (constrainer != nullptr && ! constrainer->allowType (typeName))
        return false;

    for (auto& e : getTypeNames())
        if (e.type == typeName)
            return true;

    return false;
}

juce::Array<FactoryType::ProcessorEntry> FactoryType::getAllowedTypes()
{
    juce::Array<ProcessorEntry> result;

    for (auto& e : getTypeNames())
        if (allowType (e.type))
            result.add (e);

    return result;
}

void FactoryType::setConstrainer (Constrainer* newConstrainer, bool ownConstrainer)
{
    constrainer = newConstrainer;

    if (ownConstrainer && newConstrainer != ownedConstrainer.get())
        ownedConstrainer.reset (newConstrainer);
}

} // namespace ovra
