// The open-addressing table of a compile's per-local indices: entries added and removed in any
// mix keep every look-up right, also across runs that wrap around the end of the block and keys
// that stand for several entries.
#include "jit/types/AddressPairTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace addressPairTableTest
{
using tumo::jit::AddressPairTable;

TEST (AddressPairTable, AddsAndErasesAgreeWithAMultimapInEveryMix)
{
    // Keys that repeat, in a table kept near its fill limit as it grows and shrinks, so that
    // runs are long, wrap around the end of the block, and removals move entries of other keys
    // back into the gaps they leave.
    constexpr int numNames = 40, numScopes = 4;
    char names[numNames] = {}, scopes[numScopes] = {};
    using Key = std::pair<const void*, const void*>;
    std::multimap<Key, int> model;
    AddressPairTable<int> table;
    std::mt19937 random (191);
    int next = 0;

    const auto valuesInTable = [&table] (const Key& k) {
        std::vector<int> v;
        table.forEach (k.first, k.second, [&v] (int i) { v.push_back (i); });
        std::sort (v.begin(), v.end());
        return v;
    };

    for (int step = 0; step < 20000; ++step)
    {
        const Key k { &names[random() % numNames], &scopes[random() % numScopes] };
        const auto [from, to] = model.equal_range (k);

        const bool growing = (step / 2500) % 2 == 0;

        if (random() % 4 < (growing ? 3u : 1u) || from == to)
        {
            table.add (k.first, k.second, next);
            model.insert ({ k, next++ });
        }
        else
        {
            // An entry other than the first of its key, chosen by its value.
            auto victim = from;
            std::advance (victim, static_cast<long> (random() % static_cast<unsigned> (std::distance (from, to))));
            const int value = victim->second;
            EXPECT_TRUE (table.erase (k.first, k.second, [value] (int i) { return i == value; }));
            EXPECT_FALSE (table.erase (k.first, k.second, [value] (int i) { return i == value; }));
            model.erase (victim);
        }

        ASSERT_EQ (table.size(), model.size()) << "step " << step;

        if (step % 97 == 0)
            for (const auto* n = names; n != names + numNames; ++n)
                for (const auto* s = scopes; s != scopes + numScopes; ++s)
                {
                    std::vector<int> expected;
                    const auto [a, b] = model.equal_range ({ n, s });
                    for (auto it = a; it != b; ++it)
                        expected.push_back (it->second);
                    std::sort (expected.begin(), expected.end());
                    ASSERT_EQ (valuesInTable ({ n, s }), expected) << "step " << step;
                    EXPECT_EQ (table.find (n, s, [] (int) { return true; }) != nullptr, ! expected.empty());
                }
    }
}

TEST (AddressPairTable, EmptiedTableFindsNothingAndTakesEntriesAgain)
{
    int a = 0, b = 0;
    AddressPairTable<int> table;
    EXPECT_FALSE (table.erase (&a, &b, [] (int) { return true; }));

    for (int i = 0; i < 100; ++i)
        table.add (&a, &b, i);

    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE (table.erase (&a, &b, [i] (int v) { return v == i; }));

    EXPECT_EQ (table.size(), 0u);
    EXPECT_EQ (table.find (&a, &b, [] (int) { return true; }), nullptr);

    table.add (&b, &a, 7);
    EXPECT_EQ (*table.find (&b, &a, [] (int) { return true; }), 7);
    EXPECT_EQ (table.find (&a, &b, [] (int) { return true; }), nullptr);
}

} // namespace addressPairTableTest
