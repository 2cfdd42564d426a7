#pragma once

#include "jit/codegen/FunctionClass.h"
#include "jit/scopes/BaseScope.h"

#include <memory>

namespace tumo
{
namespace jit
{

/** The data members of the outermost class of a program and the one block of memory that
    compiled code reads and writes them in. Per compile: sized (addToDataSize for every member),
    allocated (allocateData, zero-filled), laid out (add, in the same order) and initialised
    (initData). Members follow each other, each aligned to its type. */
class RootClassData : public FunctionClass
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<RootClassData>;

    struct TableEntry
    {
        TypedSymbol symbol;
        void* dataPointer = nullptr;
        juce::WeakReference<BaseScope> scope;
    };

    RootClassData();
    ~RootClassData() override;

    /** The most bytes the class data of one program may take (and any one type's size). */
    static constexpr uint64_t maxDataSize = ComplexType::maxByteSize;

    /** Grows the required size by one member of that type, aligned as add will place it. The
        size is computed in 64 bits; false (and no change) when the total would pass
        maxDataSize, for which callers raise "Class data too large". */
    bool addToDataSize (const TypeDesc& type);

    /** Replaces the block by a zero-filled one of the required size rounded up to 16 bytes. */
    void allocateData();

    /** Places a member after the previous ones. Fails with the symbol's text directly followed
        by "already exists", with "No data size specified" for a type without alignment, and
        when the sizing reserved no room for it (nothing is written past the block). */
    juce::Result add (BaseScope* scope, const TypedSymbol& symbol);

    /** Whether a member has the symbol's id. */
    bool contains (const TypedSymbol& symbol) const;

    /** The member's address, also of a member of a struct-typed member (a::b); null when no
        member owns the id. */
    void* getDataPointer (const QualifiedId& id) const;

    /** Writes initial values into a member: a native member takes the list's first value when
        its type is the member's ("type mismatch" otherwise), a complex one is initialised by its
        type. From a struct's own class scope the named member of every instance of that struct
        is initialised. "not found" otherwise. */
    juce::Result initData (BaseScope* scope, const QualifiedId& id, InitialiserList::Ptr values);

    /** Initialises the member of that name in every instance of the struct type. */
    juce::Result initSubClassMembers (ComplexType::Ptr structType, const Identifier& memberId, InitialiserList::Ptr values);

    /** "Dumping root data table", a line break, then each member with its value. */
    juce::String dumpTable() const;

    /** The same text for a copy of the block (of the allocated size) made earlier. */
    juce::String dumpTable (const void* copyOfData) const;

    int getNumEntries() const { return entries.size(); }
    const TableEntry& getEntry (int index) const { return entries.getReference (index); }
    int getUsedSize() const noexcept { return usedSize; }
    int getRequiredSize() const noexcept { return requiredSize; }
    int getAllocatedSize() const noexcept { return allocatedSize; }
    void* getData() const noexcept { return data.get(); }

private:
    std::unique_ptr<char[]> data;
    juce::Array<TableEntry> entries;
    int usedSize = 0;
    int requiredSize = 0;
    int allocatedSize = 0;

    JUCE_DECLARE_NON_COPYABLE (RootClassData)
};

} // namespace jit
} // namespace tumo
