/*
 * Checks a list of fixed capacity that keeps no order: inserting refuses duplicates, and removing
 * fills the gap with the last element. The tests read slots by index as well as through iteration,
 * because a slot can hold a value that the list does not count. Pointers and pairs are both used
 * as elements.
 */
#include "vq_core/data/FixedUnorderedList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace fixedUnorderedListTest
{

using ovra::FixedUnorderedList;

TEST (FixedUnorderedList, HoldsEachElementOnceAndRemovesByMovingTheLast)
{
    int a = 0, b = 0, c = 0, d = 0;
    FixedUnorderedList<int*, 16> list;
    EXPECT_TRUE (list.isEmpty());

    EXPECT_TRUE (list.insert (&a));
    EXPECT_TRUE (list.insert (&b));
    EXPECT_FALSE (list.insert (&a)) << "already present";
    EXPECT_TRUE (list.insert (&c));
    EXPECT_TRUE (list.insert (&d));
    EXPECT_EQ (list.size(), 4);

    // The result is the size after the call. The slots go from a, b, c, d to a, d, c, null.
    EXPECT_EQ (list.remove (&b), 3);
    EXPECT_EQ (list[1], &d) << "the last element moved into the vacated slot";
    EXPECT_EQ (list[3], nullptr) << "the vacated last slot is emptied";
    EXPECT_EQ (list.remove (&b), 3) << "an element not in the list changes nothing";

    // Each visited element adds one if it is a, c or d, so 3 means that iteration reached each of
    // them.
    int sum = 0;
    for (auto* p : list)
        sum += (p == &a) + (p == &c) + (p == &d);
    EXPECT_EQ (sum, 3);

    list.clear();
    EXPECT_EQ (list.size(), 0);
    EXPECT_FALSE (list.contains (&a));
}

TEST (FixedUnorderedList, CountsAtMostCapacityMinusOne)
{
    int values[20] {};
    FixedUnorderedList<int*, 16> list;

    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE (list.insert (values + i));

    // The 16th goes into the last slot without being counted: it takes no part in iteration.
    EXPECT_FALSE (list.insert (values + 15));
    EXPECT_EQ (list.size(), 15);
    EXPECT_FALSE (list.contains (values + 15));
    EXPECT_EQ (list[15], values + 15);

    // Removing one element lowers the count from 15 to 14, which leaves room for exactly one more
    // counted insertion.
    EXPECT_EQ (list.remove (values + 3), 14);
    EXPECT_TRUE (list.insert (values + 16));
    EXPECT_EQ (list.size(), 15);
}

TEST (FixedUnorderedList, HoldsPairsOfWords)
{
    using Pair = std::pair<std::uint64_t, std::uint64_t>;
    FixedUnorderedList<Pair, 256> list;
    EXPECT_TRUE (list.insert ({ 1, 2 }));
    EXPECT_TRUE (list.insert ({ 2, 1 }));
    // Pairs are equal when both halves match in order, so (2, 1) was accepted above and a second
    // (1, 2) is refused.
    EXPECT_FALSE (list.insert ({ 1, 2 }));
    EXPECT_EQ (list.remove ({ 1, 2 }), 1);
    EXPECT_EQ (list[0], Pair (2, 1));
}
} // namespace fixedUnorderedListTest
