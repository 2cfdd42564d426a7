/*
 * Maps factory table entries to functions that create processors. The constructor registers the
 * core's container through add(), so the container is known before a module folder adds its own
 * types, and create() resolves an index through find(). Writers take the lock exclusively and
 * readers share it.
 */
#include "vq_core/factory/ModuleRegistry.h"

#include "vq_core/synth/ModulatorSynthChain.h"

namespace ovra
{

ModuleRegistry::ModuleRegistry()
{
    // The container is the core's own sound generator; every other type comes from a module folder.
    add (FactoryTypeTables::soundGenerators(), ModulatorSynthChain::getClassType(),
         [] (const Arguments& a) -> Processor* { return new ModulatorSynthChain (a.mainController, a.id, a.numVoices); });
}

ModuleRegistry& ModuleRegistry::getInstance()
{
    static ModuleRegistry instance;
    return instance;
}

bool ModuleRegistry::add (const FactoryTypeTable& table, const juce::Identifier& type, Creator creator)
{
    const auto index = table.indexOf (type.toString().toRawUTF8());

    if (index < 0 || creator == nullptr)
    {
        jassertfalse; // a type of another table, or a misspelt identifier
        return false;
    }

    const std::unique_lock<std::shared_mutex> sl (lock);
    // The key is the entry's address, so a lookup must pass the same table object; a copy with
    // equal contents would find nothing.
    const auto [it, inserted] = creators.emplace (&table[index], creator);

    if (! inserted && it->second != creator)
    {
        jassertfalse; // two folders register the same type
        return false;
    }

    return true;
}

ModuleRegistry::Creator ModuleRegistry::find (const FactoryTypeTable& table, int index) const
{
    if (! juce::isPositiveAndBelow (index, table.size))
        return nullptr;

    const std::shared_lock<std::shared_mutex> sl (lock);
    const auto it = creators.find (&table[index]);
    return it != creators.end() ? it->second : nullptr;
}

Processor* ModuleRegistry::create (const FactoryTypeTable& table, int index, const Arguments& args) const
{
    // find() gives up its shared lock on return, so the creator runs unlocked and may use the
    // registry itself.
    auto creator = find (table, index);
    return creator != nullptr ? creator (args) : nullptr;
}

int ModuleRegistry::size() const
{
    const std::shared_lock<std::shared_mutex> sl (lock);
    return (int) creators.size();
}

} // namespace ovra
