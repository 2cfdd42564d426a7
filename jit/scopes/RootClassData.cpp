/*
 * Lays out the members of a program's outermost class in one block and finds, initialises and
 * prints them there. The sizing pass grows requiredSize, the block is allocated from it, and the
 * layout pass moves usedSize through the block and records each member's address in entries. Both
 * passes must see the members in the same order, or the padding between them differs. Lookups,
 * initial values and dumps work from the recorded addresses, so the block has to stay in place
 * once members are added.
 */
#include "jit/scopes/RootClassData.h"

#include "jit/scopes/ClassScope.h"
#include "jit/types/StructType.h"

#include <cstring>

namespace tumo
{
namespace jit
{

namespace
{
// A type that lays out without padding inside structs and spans (a wrapped index) has no
// alignment of its own; as a variable of its own it is aligned like the int it holds.
int getDataAlignment (const TypeDesc& t)
{
    const auto alignment = static_cast<int> (t.getRequiredAlignment());

    // A wrapped index of 4 bytes gets 4, one of 2 bytes gets 2. A type of no size keeps 0, which
    // add rejects.
    if (alignment == 0 && t.isComplexType() && t.getRequiredByteSize() > 0)
        return static_cast<int> (juce::jmin ((size_t) 4, t.getRequiredByteSize()));

    return alignment;
}

int alignDataOffset (int value, int alignment)
{
    // An alignment of 0 must return here, before the modulo divides by it. Otherwise 13 with
    // alignment 8 becomes 13 + 8 - 5 = 16.
    if (alignment <= 0 || value % alignment == 0)
        return value;

    return value + alignment - value % alignment;
}
} // namespace

RootClassData::RootClassData() : FunctionClass (QualifiedId()) {}

RootClassData::~RootClassData() = default;

bool RootClassData::addToDataSize (const TypeDesc& type)
{
    const auto alignment = getDataAlignment (type);
    const auto size = static_cast<uint64_t> (type.getRequiredByteSize());
    // The size is compared with the limit by itself before the sum, so that a huge size can't wrap
    // the sum around.
    const auto start = static_cast<uint64_t> (alignDataOffset (requiredSize, alignment));

    // Room for the rounding to 16 bytes of allocateData too.
    if (size > maxDataSize || start + size + 16 > maxDataSize)
        return false;

    requiredSize = static_cast<int> (start + size);
    return true;
}

// Must run after the sizing and before the first add: entries hold raw addresses into the block,
// which a replacement would free.
void RootClassData::allocateData()
{
    allocatedSize = alignDataOffset (requiredSize, 16);
    // At least one byte, so that a class without members still has a non-null block.
    data.reset (new char[static_cast<size_t> (juce::jmax (allocatedSize, 1))]());
}

bool RootClassData::contains (const TypedSymbol& symbol) const
{
    for (const auto& e : entries)
        if (e.symbol.id == symbol.id)
            return true;

    return false;
}

juce::Result RootClassData::add (BaseScope* scope, const TypedSymbol& symbol)
{
    if (contains (symbol))
        return juce::Result::fail (symbol.toString() + "already exists");

    const auto wideSize = static_cast<uint64_t> (symbol.typeInfo.getRequiredByteSize());

    if (wideSize > maxDataSize)
        return juce::Result::fail ("Class data too large");

    const auto size = static_cast<int> (wideSize);
    const auto alignment = getDataAlignment (symbol.typeInfo);

    if (alignment == 0)
        return juce::Result::fail ("No data size specified");

    const auto start = alignDataOffset (usedSize, alignment);

    // The sizing pass reserves room for exactly the members laid out here; one it missed must
    // not be written past the block.
    if (data == nullptr || start + size > allocatedSize)
        return juce::Result::fail ("No room reserved for " + symbol.toString());

    // Clears the padding before the member as well: with usedSize 5 and a member of size and
    // alignment 4, start is 8, the 7 bytes from 5 to 11 are zeroed and usedSize becomes 12.
    std::memset (data.get() + usedSize, 0, static_cast<size_t> (start - usedSize + size));

    TableEntry e;
    e.symbol = symbol;
    e.dataPointer = data.get() + start;
    e.scope = scope;
    entries.add (e);

    usedSize = start + size;
    return juce::Result::ok();
}

void* RootClassData::getDataPointer (const QualifiedId& id) const
{
    const auto parentId = id.getParent();

    for (const auto& e : entries)
    {
        if (e.symbol.id == id)
            return e.dataPointer;

        if (e.symbol.id == parentId && e.symbol.typeInfo.isComplexType())
        {
            // Walks a::b::c into nested struct members below the variable a.
            auto* address = static_cast<char*> (e.dataPointer);
            auto type = e.symbol.typeInfo.complexType;
            const auto& path = id.getNamespaces();

            // For a::b the namespaces hold just a, so the single step takes the identifier b and
            // adds its offset within a's struct.
            for (int i = 1; i <= path.size(); ++i)
            {
                const auto name = i < path.size() ? path[i] : id.getIdentifier();
                auto* st = dynamic_cast<StructType*> (type.get());

                if (st == nullptr)
                    break;

                if (st->hasMember (name))
                {
                    address += st->getMemberOffset (name);
                    type = st->getMemberComplexType (name);
                }
            }

            return address;
        }
    }

    return nullptr;
}

juce::Result RootClassData::initData (BaseScope* scope, const QualifiedId& id, InitialiserList::Ptr values)
{
    if (scope != nullptr && scope == scope->getRootClassScope())
    {
        for (const auto& e : entries)
        {
            if (e.symbol.id != id)
                continue;

            if (auto ct = e.symbol.typeInfo.complexType)
                return ct->initialiseMemory (e.dataPointer, values);

            TypedValue v;

            if (values == nullptr || values->getValue (0, v).failed())
                return juce::Result::fail ("type mismatch");

            const auto wanted = e.symbol.typeInfo.type;

            // Nothing is converted: an int value for a float member fails, so the write below
            // stores the member's own type.
            if (v.getType() != wanted)
                return juce::Result::fail ("type mismatch");

            writeTypedValue (e.dataPointer, 0, v);
            return juce::Result::ok();
        }
    }

    // Also reached from the root scope when no entry has the id. In a struct's scope only the last
    // part of the id names the member.
    if (auto* cs = dynamic_cast<ClassScope*> (scope))
        if (auto* st = dynamic_cast<StructType*> (cs->getType()))
            return initSubClassMembers (st, id.getIdentifier(), values);

    return juce::Result::fail ("not found");
}

juce::Result RootClassData::initSubClassMembers (ComplexType::Ptr structType, const Identifier& memberId, InitialiserList::Ptr values)
{
    auto result = juce::Result::ok();

    for (const auto& e : entries)
    {
        auto ct = e.symbol.typeInfo.complexType;

        if (ct == nullptr)
            continue;

        // Instances can lie inside other members, so each complex entry is searched. The callback
        // returns false even after a write, so that the search goes on to the next instance.
        ct->forEachInstance ([&] (ComplexType::Ptr type, void* instance)
        {
            auto* st = dynamic_cast<StructType*> (type.get());

            if (st == nullptr || ! st->hasMember (memberId))
                return false;

            auto* address = static_cast<char*> (instance) + st->getMemberOffset (memberId);

            if (auto member = st->getMemberComplexType (memberId))
            {
                auto r = member->initialiseMemory (address, values);

                // A failure doesn't stop the remaining instances; of several failures the last one
                // is returned.
                if (r.failed())
                    result = r;
            }
            else
            {
                TypedValue v;

                if (values != nullptr && values->getValue (0, v).wasOk())
                    writeTypedValue (address, 0, v);
            }

            return false;
        }, structType, e.dataPointer);
    }

    return result;
}

juce::String RootClassData::dumpTable() const
{
    return dumpTable (data.get());
}

juce::String RootClassData::dumpTable (const void* copy) const
{
    // The members' addresses point into the block; the copy has the same layout.
    auto* base = static_cast<char*> (const_cast<void*> (copy));
    const auto* own = data.get();
    juce::String s;
    s << "Dumping root data table" << "\n";

    for (const auto& e : entries)
    {
        juce::String label;
        label << e.symbol.typeInfo.toString() << (e.symbol.resolved ? " " : "unresolved ") << e.symbol.id.toString();
        // Keeps the distance from the start: a member 24 bytes into the block is read 24 bytes
        // into the copy.
        auto* address = base != nullptr && own != nullptr ? base + (static_cast<const char*> (e.dataPointer) - own) : static_cast<char*> (e.dataPointer);

        if (auto ct = e.symbol.typeInfo.complexType)
        {
            s << label << "\n";
            int level = 0;
            ct->dumpMemory (s, level, base, address);
        }
        else
        {
            Types::dumpNativeValue (s, 0, label, base, address, e.symbol.typeInfo.getRequiredByteSize(), e.symbol.typeInfo.type, e.dataPointer);
        }
    }

    return s;
}

} // namespace jit
} // namespace tumo
