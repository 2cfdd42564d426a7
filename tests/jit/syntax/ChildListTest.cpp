// The children list of the syntax-tree nodes against juce::ReferenceCountedArray, whose rules it
// keeps: the same random operations on both (nulls, indexes out of range, growth past the two
// children held inline and back) must leave the same elements and reference counts, and the
// children are released last first, each already out of the list.
#include "jit/syntax/ChildList.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace childListTest
{
using tumo::jit::ChildList;

struct Item : juce::SingleThreadedReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<Item>;

    Item (int i, std::vector<int>* log = nullptr, const ChildList<Item>* owner = nullptr) : index (i), deletions (log), list (owner) {}

    ~Item() override
    {
        if (deletions == nullptr)
            return;

        deletions->push_back (index);

        // Taken out before its count dropped: the list no longer names it.
        if (list != nullptr)
        {
            EXPECT_FALSE (list->contains (this)) << index;
        }
    }

    int index;
    std::vector<int>* deletions;
    const ChildList<Item>* list;
};

TEST (ChildList, FollowsTheReferenceCountedArrayThroughRandomOperations)
{
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        std::mt19937 random (seed);
        const auto pick = [&random] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

        std::vector<Item::Ptr> items;
        for (int i = 0; i < 8; ++i)
            items.push_back (new Item (i));

        {
            ChildList<Item> list;
            juce::ReferenceCountedArray<Item> reference;

            for (int step = 0; step < 60; ++step)
            {
                const auto n = reference.size();
                auto* item = pick (0, 7) == 0 ? nullptr : items[(size_t) pick (0, 7)].get();
                const auto index = pick (-2, n + 2);

                switch (pick (0, 4))
                {
                    case 0: list.add (item); reference.add (item); break;
                    case 1: list.insert (index, item); reference.insert (index, item); break;
                    case 2: list.set (index, item); reference.set (index, item); break;
                    case 3:
                    {
                        const auto to = pick (-2, n + 2);
                        list.move (index, to);
                        reference.move (index, to);
                        break;
                    }
                    default:
                        EXPECT_EQ (list.indexOf (item), reference.indexOf (item));
                        EXPECT_EQ (list.contains (item), reference.contains (item));
                        EXPECT_EQ (list[index].get(), reference[index].get());
                        break;
                }

                ASSERT_EQ (list.size(), reference.size()) << "seed " << seed << " step " << step;

                for (int i = -1; i <= reference.size(); ++i)
                    ASSERT_EQ (list.getObjectPointer (i), reference.getObjectPointer (i)) << "seed " << seed << " step " << step << " index " << i;

                int i = 0;
                for (auto* c : list)
                    ASSERT_EQ (c, reference.getObjectPointer (i++));

                // Both lists hold a reference per entry: each item is counted twice per entry,
                // once more by the test.
                for (auto& it : items)
                {
                    int entries = 0;
                    for (auto* c : reference)
                        entries += c == it.get() ? 1 : 0;

                    ASSERT_EQ (it->getReferenceCount(), 1 + 2 * entries) << "seed " << seed << " step " << step;
                }
            }
        }

        for (auto& it : items)
            EXPECT_EQ (it->getReferenceCount(), 1) << "seed " << seed;
    }
}

TEST (ChildList, ReleasesTheLastChildFirstAndDeletesWhatOnlyItHeld)
{
    for (const int count : { 0, 1, 2, 3, 9 })
    {
        std::vector<int> deletions;
        Item::Ptr kept;

        {
            ChildList<Item> list;

            for (int i = 0; i < count; ++i)
                list.add (new Item (i, &deletions, &list));

            if (count > 1)
                kept = list[1];
        }

        // The list it names is gone: its own deletion has nothing to look into.
        if (kept != nullptr)
            kept->list = nullptr;

        std::vector<int> expected;
        for (int i = count - 1; i >= 0; --i)
            if (i != 1 || count <= 1)
                expected.push_back (i);

        EXPECT_EQ (deletions, expected) << count << " children";

        if (kept != nullptr)
        {
            EXPECT_EQ (kept->getReferenceCount(), 1);
        }
    }
}

} // namespace childListTest
