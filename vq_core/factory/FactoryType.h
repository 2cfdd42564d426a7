#pragma once

#include "vq_core/factory/FactoryTypeTables.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace juce
{
class PopupMenu;
}

namespace ovra
{

class Processor;

// Why some types may not be added to a chain; installed on a factory type to narrow its list.
class BaseConstrainer
{
public:
    virtual ~BaseConstrainer() = default;

    virtual bool allowType (const juce::Identifier& typeName) = 0;

    // The reason types are refused, for display.
    virtual juce::String getDescription() const = 0;
};

// The object every chain owns that knows which processor types may live in the chain, lists them
// in menus and creates a processor from a type index and an id. The type list is fixed at
// construction; only the constrainer changes afterwards.
//
// Message thread or a loading thread only; holds no lock (the processors it creates are not in any
// tree yet).
class FactoryType
{
public:
    struct ProcessorEntry
    {
        ProcessorEntry() = default;
        ProcessorEntry (const juce::Identifier& t, const juce::String& n) : type (t), name (n) {}
        explicit ProcessorEntry (const FactoryTypeTableEntry& e) : type (e.type), name (e.displayName) {}

        bool operator== (const ProcessorEntry& other) const { return type == other.type; }

        juce::Identifier type;
        juce::String name;
    };

    using Constrainer = BaseConstrainer;

    explicit FactoryType (Processor* owner);
    virtual ~FactoryType();

    // Adds one item per allowed type (item id = firstId + position among the allowed types) and
    // answers firstId plus the number of items added.
    virtual int fillPopupMenu (juce::PopupMenu& m, int firstId);

    // A new processor owned by the caller, or nullptr for an index outside the full type list, for a
    // type whose class is not part of this build, or when the owner is gone. Ignores the constrainer.
    virtual Processor* createProcessor (int typeIndex, const juce::String& id) = 0;

    // The position of the first entry of the full list with this identifier, or -1.
    virtual int getProcessorTypeIndex (const juce::Identifier& typeName) const;

    // The number of allowed types.
    virtual int getNumProcessors();

    // False when the current constrainer refuses the type, otherwise whether the full list has it.
    virtual bool allowType (const juce::Identifier& typeName);

    // The entries of the full list that allowType accepts, in list order.
    virtual juce::Array<ProcessorEntry> getAllowedTypes();

    // Makes the constrainer the current one. With ownership, a constrainer different from the owned
    // one replaces (and deletes) it.
    virtual void setConstrainer (Constrainer* newConstrainer, bool ownConstrainer = true);

    // The full type list, ignoring the constrainer.
    virtual const juce::Array<ProcessorEntry>& getTypeNames() const = 0;

    Constrainer* getConstrainer() const noexcept { return constrainer; }
    Constrainer* getOwnedConstrainer() const noexcept { return ownedConstrainer.get(); }

protected:
    Processor* getOwner() const noexcept;

    // The entries of one of the fixed tables, as ProcessorEntries.
    static juce::Array<ProcessorEntry> entriesOf (const FactoryTypeTable& table);

    // The processor that the module registry creates for the table's entry at this index, with the
    // owner's main controller and these values; nullptr when the owner is gone or nothing
    // registered the entry.
    Processor* createRegistered (const FactoryTypeTable& table, int index, const juce::String& id,
                                 int numVoices = 0, int modulationMode = 0) const;

private:
    juce::WeakReference<Processor> owner;
    std::unique_ptr<Constrainer> ownedConstrainer;
    Constrainer* constrainer = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FactoryType)
};

} // namespace ovra
