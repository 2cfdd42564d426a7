// The pool's hash index against a plain list that it stands for: random appends (hashes that share
// their home slot or the bits the index keeps, and repeated hashes), removals anywhere and lookups
// of present, repeated, dead and absent hashes agree with a walk of the list after every step.
#include <gtest/gtest.h>

#include "pools/FlatHashIndex.h"

#include <cstdint>
#include <random>
#include <vector>

namespace flatHashIndexTest
{
using ovra::FlatHashIndex;

struct Item
{
    juce::int64 hash;
    bool alive;
};

int walk (const std::vector<Item>& list, juce::int64 hash)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].hash == hash && list[i].alive)
            return (int) i;

    return -1;
}

TEST (FlatHashIndex, AgreesWithAWalkOfTheListThroughAppendsRemovalsAndRepeatedHashes)
{
    std::mt19937_64 random (86);
    FlatHashIndex index;
    std::vector<Item> list;

    // The multiplier's inverse modulo 2^64: k and k + inverse differ by one after the index
    // multiplies them, so they share the 32 bits the index keeps and only the full hash tells
    // them apart.
    std::uint64_t inverse = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - 0x9E3779B97F4A7C15ull * inverse;
    ASSERT_EQ (inverse * 0x9E3779B97F4A7C15ull, 1u);

    // Few distinct hashes, some differing only in their high bits, some sharing their kept bits,
    // so repeats and long probe runs are common.
    const auto pickHash = [&] {
        const auto k = (juce::int64) (random() % 300);

        if (k % 5 == 0)
            return (juce::int64) ((std::uint64_t) (k * 1000) + (random() % 2 == 0 ? inverse : 0));

        return (k % 3 == 0) ? (k << 40) : k * 7919;
    };

    for (int step = 0; step < 20000; ++step)
    {
        const auto action = random() % 10;

        if (action < 5 || list.empty())
        {
            const auto h = pickHash();
            list.push_back ({ h, random() % 8 != 0 });
            index.add (h);
        }
        else if (action < 8)
        {
            const auto i = (int) (random() % list.size());
            index.remove (i);
            list.erase (list.begin() + i);
        }
        else if (action < 9)
        {
            list[random() % list.size()].alive = false;
        }

        ASSERT_EQ (index.size(), (int) list.size());

        for (int probe = 0; probe < 4; ++probe)
        {
            const auto h = probe == 3 ? (juce::int64) 123456789 : pickHash(); // the last one is never added
            const auto found = index.find (h, [&] (int i) { return list[(size_t) i].alive; });
            ASSERT_EQ (found, walk (list, h)) << "step " << step << ", hash " << h;
        }
    }

    index.clear();
    EXPECT_EQ (index.size(), 0);
    EXPECT_EQ (index.find (0, [] (int) { return true; }), -1);
    index.add (5);
    EXPECT_EQ (index.find (5, [] (int) { return true; }), 0);
}
} // namespace flatHashIndexTest
