// Initialiser lists: values by index, nested lists that collapse to one value, shared children.
#include "jit/types/InitialiserList.h"

#include <gtest/gtest.h>

namespace initialiserListTest
{
using tumo::InitialiserList;
using tumo::TypedValue;
namespace Types = tumo::Types;

// { 1.5f, { 2, 3 }, { { 4.0 } }, {} }
InitialiserList::Ptr makeNestedList()
{
    InitialiserList::Ptr list = new InitialiserList();
    list->addImmediateValue (TypedValue (1.5f));

    // The pair and the other lists below are locals, gone when the function returns, so the values
    // added through them have to outlive them.
    InitialiserList pair;
    pair.addImmediateValue (TypedValue (2));
    pair.addImmediateValue (TypedValue (3));
    list->addChildList (pair);

    InitialiserList inner;
    inner.addImmediateValue (TypedValue (4.0));
    InitialiserList wrapped;
    // A list of one list of one value: getValue looks through both levels, so index 2 yields 4.0.
    wrapped.addChildList (inner);
    list->addChildList (wrapped);

    // An empty list still takes a slot of its own, index 3.
    list->addChildList (InitialiserList());
    return list;
}

TEST (InitialiserList, ValuesByIndex)
{
    const auto list = makeNestedList();

    struct IndexCase
    {
        int index;
        const char* error;
        double value;
    };

    // Index 1 holds two values and index 3 none, so neither collapses to one. Index 4 is one past
    // the end and gets the other message, as does -1.
    const IndexCase cases[] = {
        { 0, "", 1.5 },
        { 1, "Can't resolve value at index 1", 0.0 },
        { 2, "", 4.0 },
        { 3, "Can't resolve value at index 3", 0.0 },
        { 4, "Can't find item at index 4", 0.0 },
        { 5, "Can't find item at index 5", 0.0 },
        { -1, "Can't find item at index -1", 0.0 },
    };

    for (const auto& c : cases)
    {
        TypedValue v;
        const auto r = list->getValue (c.index, v);
        EXPECT_EQ (r.getErrorMessage(), juce::String (c.error)) << c.index;

        // After an error only the message counts; the 0.0 in those rows is a filler that is never
        // compared.
        if (r.wasOk())
        {
            EXPECT_EQ (v.toDouble(), c.value) << c.index;
        }
    }

    InitialiserList three;
    for (int i = 0; i < 3; ++i)
        three.addImmediateValue (TypedValue (i));

    TypedValue v;
    EXPECT_EQ (three.getValue (5, v).getErrorMessage(), "Can't find item at index 5");
    EXPECT_EQ (list->toString(), "{ 1.5f, { 2, 3}, { { 4.}}, { }}");
}

TEST (InitialiserList, SingleListsAndSharedChildren)
{
    // -0.125 is exact in binary, and comparing raw payloads shows that the value passes through
    // the list without a conversion.
    const TypedValue original (-0.125f);
    TypedValue read;
    ASSERT_TRUE (InitialiserList::makeSingleList (original)->getValue (0, read).wasOk());
    EXPECT_EQ (read.getType(), Types::Float);
    EXPECT_EQ (read.getRawPayload(), original.getRawPayload());

    const auto list = makeNestedList();
    // An immediate child turns into a list holding that one value.
    const auto fromImmediate = list->getChild (0)->createChildList();
    EXPECT_EQ (fromImmediate->getNumChildren(), 1);
    EXPECT_EQ (fromImmediate->toString(), "{ 1.5f}");

    const auto fromList = list->getChild (1)->createChildList();
    // The cast gives access to the pair's own children; the assertions guard the dereference and
    // the indexing that follow.
    auto* pairChild = dynamic_cast<InitialiserList::ListChild*> (list->getChild (1).get());
    ASSERT_NE (pairChild, nullptr);
    ASSERT_EQ (fromList->getNumChildren(), 2);
    // Equal pointers mean the new list shares the child objects and does not duplicate them.
    EXPECT_EQ (fromList->getChild (0).get(), pairChild->children[0].get());
    EXPECT_EQ (fromList->getChild (1).get(), pairChild->children[1].get());
}

} // namespace initialiserListTest
