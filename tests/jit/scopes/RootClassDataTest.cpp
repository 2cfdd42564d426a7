// The data table of the outermost class: layout with padding, sizing against laying out,
// refused members, initial values, addresses of struct members and the dump.
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/types/StructType.h"

#include <gtest/gtest.h>

#include <cstring>

namespace RootClassDataTest
{
using namespace tumo;
using namespace tumo::jit;

// Exercises RootClassData, which places class members in one block of memory in two passes. The
// first pass adds up the sizes with addToDataSize, then allocateData creates the block, and add
// gives each member its place in it. layOut runs these steps for the plain layout tests, and
// offsetOf turns the resulting addresses into byte offsets. The last test runs the steps by hand,
// because its members need real class scopes and a struct type before initData can write values
// into them.
TypedSymbol sym (const char* id, const TypeDesc& t) { return TypedSymbol (QualifiedId::fromString (id), t); }

// Sizes and allocates for the members, fills the block with garbage to show which bytes add
// clears, then lays the members out.
RootClassData::Ptr layOut (const juce::Array<TypedSymbol>& members)
{
    RootClassData::Ptr d = new RootClassData();

    // Both loops go through the members in the same order, because padding depends on it: the
    // sizes added up here must match the places add hands out later.
    for (const auto& m : members)
        d->addToDataSize (m.typeInfo);

    d->allocateData();
    // Has to come after the allocation and before the first add, otherwise the garbage would
    // overwrite members already cleared.
    std::memset (d->getData(), 0xAB, static_cast<size_t> (d->getAllocatedSize()));

    for (const auto& m : members)
        EXPECT_TRUE (d->add (nullptr, m).wasOk()) << m.toString();

    return d;
}

// The id must name a member that was laid out: an unknown one gives a null address, and the
// difference to the start of the block would mean nothing.
int offsetOf (RootClassData& d, const char* id)
{
    return static_cast<int> (static_cast<char*> (d.getDataPointer (QualifiedId::fromString (id))) - static_cast<char*> (d.getData()));
}

TEST (RootClassData, LayoutAndPadding)
{
    {
        // The int takes bytes 0 to 3 and the double needs a multiple of 8, so 4 to 7 are padding
        // and the used size is 8 + 8 = 16. The padding has to be cleared as well, as the loop over
        // all 16 bytes shows.
        auto d = layOut ({ sym ("a", TypeDesc (Types::Integer)), sym ("b", TypeDesc (Types::Double)) });
        EXPECT_EQ (offsetOf (*d, "a"), 0);
        EXPECT_EQ (offsetOf (*d, "b"), 8);
        EXPECT_EQ (d->getUsedSize(), 16);

        const auto* bytes = static_cast<const unsigned char*> (d->getData());

        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (bytes[i], 0) << "byte " << i;
    }

    // The block moves up from 4 to 16 and ends at 32, where the second float takes 4 more bytes:
    // 36 are required, and the allocation rounds up to 48, the next multiple of 16.
    auto d = layOut ({ sym ("a", TypeDesc (Types::Float)), sym ("b", TypeDesc (Types::Block)), sym ("c", TypeDesc (Types::Float)) });
    EXPECT_EQ (offsetOf (*d, "a"), 0);
    EXPECT_EQ (offsetOf (*d, "b"), 16);
    EXPECT_EQ (offsetOf (*d, "c"), 32);
    EXPECT_EQ (d->getRequiredSize(), 36);
    EXPECT_EQ (d->getAllocatedSize(), 48);
    EXPECT_EQ (d->getDataPointer (QualifiedId::fromString ("missing")), nullptr);
}

TEST (RootClassData, RefusedMembers)
{
    auto d = layOut ({ sym ("x", TypeDesc (Types::Integer)) });

    auto r = d->add (nullptr, sym ("x", TypeDesc (Types::Integer)));
    EXPECT_EQ (r.getErrorMessage(), "int xalready exists");

    EXPECT_EQ (d->add (nullptr, sym ("v", TypeDesc (Types::Void))).getErrorMessage(), "No data size specified");
    EXPECT_EQ (d->add (nullptr, sym ("u", TypeDesc())).getErrorMessage(), "No data size specified");

    // x took bytes 0..3 of a 16-byte block: a double fits at 8, a block at 16 would not.
    EXPECT_TRUE (d->add (nullptr, sym ("y", TypeDesc (Types::Double))).wasOk());
    // A refused member must leave the table untouched, so the used size is noted first and
    // compared after the failure, and only x and y count as entries.
    const auto before = d->getUsedSize();
    const auto refused = d->add (nullptr, sym ("z", TypeDesc (Types::Block)));
    EXPECT_TRUE (refused.failed());
    EXPECT_TRUE (refused.getErrorMessage().contains ("block z")) << refused.getErrorMessage();
    EXPECT_EQ (d->getUsedSize(), before);
    EXPECT_EQ (d->getNumEntries(), 2);

    // Without a block nothing can be placed.
    RootClassData::Ptr empty = new RootClassData();
    EXPECT_TRUE (empty->add (nullptr, sym ("a", TypeDesc (Types::Integer))).failed());
    EXPECT_EQ (empty->dumpTable(), "Dumping root data table\n");
}

TEST (RootClassData, InitialValuesAndStructMembers)
{
    // structType shares ownership of the object and keeps it alive; st is only a typed pointer to
    // reach the struct's own methods.
    auto* st = new StructType (QualifiedId::fromString ("S"));
    ComplexType::Ptr structType (st);
    st->addMember ("a", TypeDesc (Types::Float));
    st->addMember ("b", TypeDesc (Types::Double));
    st->finaliseLayout();

    GlobalScope global;
    ClassScope classScope (&global, QualifiedId::fromString ("Synth"));
    // Tied to the struct type, so an initial value given through this scope is meant for a member
    // of S, not for a member of the class.
    ClassScope structScope (&classScope, QualifiedId::fromString ("Synth::S"), structType);
    auto* d = classScope.getOwnRootData();
    ASSERT_NE (d, nullptr);

    for (const auto& m : { sym ("i", TypeDesc (Types::Integer)), sym ("s", TypeDesc (structType)) })
        d->addToDataSize (m.typeInfo);

    d->allocateData();
    ASSERT_TRUE (d->add (&classScope, sym ("i", TypeDesc (Types::Integer))).wasOk());
    ASSERT_TRUE (d->add (&classScope, sym ("s", TypeDesc (structType))).wasOk());

    struct InitCase { BaseScope* scope; const char* id; TypedValue value; const char* error; };
    // The cases run in order on the same table. Only the first writes i; the three failing ones
    // must leave it at 3, which is checked after the loop. A double is refused for an int member,
    // not converted.
    const InitCase cases[] = {
        { &classScope, "i", TypedValue (3), "" },
        { &classScope, "i", TypedValue (2.0), "type mismatch" },
        { &classScope, "nothing", TypedValue (1), "not found" },
        { nullptr, "i", TypedValue (1), "not found" },
        { &structScope, "Synth::S::b", TypedValue (0.25), "" },   // every instance of S
    };

    for (const auto& c : cases)
    {
        const auto r = d->initData (c.scope, QualifiedId::fromString (c.id), InitialiserList::makeSingleList (c.value));
        EXPECT_EQ (r.getErrorMessage(), juce::String (c.error)) << c.id;
    }

    EXPECT_EQ (*static_cast<int*> (d->getDataPointer (QualifiedId::fromString ("i"))), 3);
    // A struct aligns as its first member, so b may lie unaligned: read it bytewise.
    double b = 0.0;
    // The id is a path: the member s of the class, then b inside it. The value was set through
    // Synth::S::b, so finding it here shows that it reached the instance.
    std::memcpy (&b, d->getDataPointer (QualifiedId::fromString ("s::b")), sizeof (b));
    EXPECT_EQ (b, 0.25);

    const auto sOffset = offsetOf (*d, "s");
    EXPECT_EQ (sOffset, 4);    // a struct aligns as its first member
    // getMemberOffset counts from the start of the struct, so the place of s in the table is added
    // to it.
    EXPECT_EQ (offsetOf (*d, "s::b"), sOffset + static_cast<int> (st->getMemberOffset ("b")));
    EXPECT_EQ (offsetOf (*d, "s::a"), sOffset);


    const auto dump = d->dumpTable();
    EXPECT_TRUE (dump.startsWith ("Dumping root data table\n"));
    EXPECT_TRUE (dump.contains ("int i")) << dump;
    EXPECT_TRUE (dump.contains ("S s")) << dump;
}

} // namespace RootClassDataTest
