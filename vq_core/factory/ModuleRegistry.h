#pragma once

#include "vq_core/factory/FactoryTypeTables.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <shared_mutex>

namespace ovra
{

class MainController;
class Processor;

// The creators of the processor types, keyed by table entry: one type identifier of one factory
// table. The factory types in the core look a type up here and never name a concrete class, so a
// module folder can add types without the core knowing them.
//
// Each module folder has one registration function (registerModulatorTypes and the like) that adds
// its types; one call above all folders (registerAllModules) runs every folder's function at
// start-up, before any tree is built. Registering is idempotent and may happen from several
// plug-in instances at once; lookups take a shared lock and never run on the audio thread (the
// factories create processors on the message thread or a loading thread).
class ModuleRegistry
{
public:
    // What a creator receives: the factory's stored values and the chain's owner. Each creator
    // passes on the ones its class's constructor takes.
    struct Arguments
    {
        MainController* mainController = nullptr;
        juce::String id;
        int numVoices = 0;
        int modulationMode = 0; // the integer value of Modulation::Mode
        Processor* owner = nullptr;
    };

    // A new processor owned by the caller.
    using Creator = Processor* (*) (const Arguments&);

    // A registry that knows the core's own types (the container).
    ModuleRegistry();

    // The process-wide registry that the factory types look up.
    static ModuleRegistry& getInstance();

    // Adds the creator of the table's entry with this type identifier. Adding the same creator
    // again does nothing; a type the table does not have, or a second, different creator for an
    // entry, is a programming error: it is refused (the first creator stays) and answers false.
    bool add (const FactoryTypeTable& table, const juce::Identifier& type, Creator creator);

    // The same for a class that names its type through getClassType().
    template <class ProcessorClass>
    bool add (const FactoryTypeTable& table, Creator creator)
    {
        return add (table, ProcessorClass::getClassType(), creator);
    }

    // The creator of the entry at this index of the table, or nullptr when the index is outside
    // the table or nothing registered the entry.
    Creator find (const FactoryTypeTable& table, int index) const;

    // The new processor for the table's entry at this index, or nullptr as find() says.
    Processor* create (const FactoryTypeTable& table, int index, const Arguments& args) const;

    // The number of registered entries.
    int size() const;

private:
    mutable std::shared_mutex lock;
    std::map<const FactoryTypeTableEntry*, Creator> creators;

    JUCE_DECLARE_NON_COPYABLE (ModuleRegistry)
};

} // namespace ovra
