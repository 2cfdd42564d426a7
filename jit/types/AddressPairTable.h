#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tumo
{
namespace jit
{

/** An open-addressing table from a pair of addresses (such as an interned name's text and a scope)
    to a value, for the indices a compile keeps with one entry per local. All entries live in one
    block that a look-up probes without leaving it: a node per entry, as in std::unordered_map,
    costs an allocation per local and scatters the entries over the heap, and a table that keeps
    only pointers to the nodes it indexes reads a node for every probe. A key may stand for
    several entries; the caller's test on the value tells them apart. The first address of a key
    is never null (a null one marks an empty entry). The table is at most three quarters full (at
    half, a long function's two tables took a megabyte and a half, most of it empty, beside the
    tree that its passes walk); the order of its entries means nothing. */
template <typename Value>
class AddressPairTable
{
public:
    struct Entry
    {
        const void* first = nullptr;
        const void* second = nullptr;
        Value value {};
    };

    /** Empties the table, keeping its block when it is no larger than a table of that many
        entries would be. */
    void clear (std::size_t expectedEntries = 0)
    {
        const auto size = sizeFor (expectedEntries);

        if (entries.size() != size)
            std::vector<Entry> (size).swap (entries);
        else
            for (auto& e : entries)
                e = Entry();

        numUsed = 0;
    }

    /** The value of the first entry with that key for which matches (value) is true, or null. */
    template <typename Matches>
    Value* find (const void* first, const void* second, const Matches& matches)
    {
        if (entries.empty())
            return nullptr;

        const auto mask = entries.size() - 1;

        for (auto i = hashOf (first, second) & mask;; i = (i + 1) & mask)
        {
            auto& e = entries[i];

            if (e.first == nullptr)
                return nullptr;

            if (e.first == first && e.second == second && matches (e.value))
                return &e.value;
        }
    }

    /** Calls visit (value) for every entry with that key, in no particular order. */
    template <typename Visit>
    void forEach (const void* first, const void* second, const Visit& visit) const
    {
        if (entries.empty())
            return;

        const auto mask = entries.size() - 1;

        for (auto i = hashOf (first, second) & mask; entries[i].first != nullptr; i = (i + 1) & mask)
            if (entries[i].first == first && entries[i].second == second)
                visit (entries[i].value);
    }

    /** Removes the first entry with that key for which matches (value) is true; false when
        there is none. The entries after it in its run move back into the gap, so that a table
        that takes and gives up entries all through a compile needs no markers of removed ones
        and never fills up with them. */
    template <typename Matches>
    bool erase (const void* first, const void* second, const Matches& matches)
    {
        if (entries.empty())
            return false;

        const auto mask = entries.size() - 1;
        auto gap = hashOf (first, second) & mask;

        for (;; gap = (gap + 1) & mask)
        {
            const auto& e = entries[gap];

            if (e.first == nullptr)
                return false;

            if (e.first == first && e.second == second && matches (e.value))
                break;
        }

        for (auto i = (gap + 1) & mask; entries[i].first != nullptr; i = (i + 1) & mask)
        {
            // An entry may fill the gap only when its home slot is not after the gap in its run.
            const auto home = hashOf (entries[i].first, entries[i].second) & mask;
            const bool homeInsideGapToHere = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);

            if (! homeInsideGapToHere)
            {
                entries[gap] = entries[i];
                gap = i;
            }
        }

        entries[gap] = Entry();
        --numUsed;
        return true;
    }

    /** The value of the first entry with that key for which matches (value) is true, as find()
        answers it; else the value is added under the key, where add() puts it, and the answer is
        null. One probe does both. */
    template <typename Matches>
    Value* findOrAdd (const void* first, const void* second, const Matches& matches, const Value& value)
    {
        jassert (first != nullptr);

        if (! entries.empty() && 4 * (numUsed + 1) <= 3 * entries.size())
        {
            const auto mask = entries.size() - 1;

            for (auto i = hashOf (first, second) & mask;; i = (i + 1) & mask)
            {
                auto& e = entries[i];

                if (e.first == nullptr)
                {
                    e.first = first;
                    e.second = second;
                    e.value = value;
                    ++numUsed;
                    return nullptr;
                }

                if (e.first == first && e.second == second && matches (e.value))
                    return &e.value;
            }
        }

        if (auto* found = find (first, second, matches))
            return found;

        add (first, second, value);
        return nullptr;
    }

    /** Adds an entry (also when an equal key is there already) and answers its value. */
    Value& add (const void* first, const void* second, const Value& value)
    {
        jassert (first != nullptr);

        if (4 * (numUsed + 1) > 3 * entries.size())
            grow();

        auto& e = emptyEntryFor (first, second);
        e.first = first;
        e.second = second;
        e.value = value;
        ++numUsed;
        return e.value;
    }

    std::size_t size() const noexcept { return numUsed; }

private:
    static std::size_t sizeFor (std::size_t expectedEntries) noexcept
    {
        std::size_t size = 16;

        while (3 * size < 4 * expectedEntries)
            size *= 2;

        return size;
    }

    static std::size_t hashOf (const void* first, const void* second) noexcept
    {
        const auto a = reinterpret_cast<std::uintptr_t> (first);
        const auto b = reinterpret_cast<std::uintptr_t> (second);
        const auto h = (a ^ (b * 0x9e3779b97f4a7c15ull)) * 0xff51afd7ed558ccdull;
        return static_cast<std::size_t> (h ^ (h >> 29));
    }

    Entry& emptyEntryFor (const void* first, const void* second)
    {
        const auto mask = entries.size() - 1;
        auto i = hashOf (first, second) & mask;

        while (entries[i].first != nullptr)
            i = (i + 1) & mask;

        return entries[i];
    }

    void grow()
    {
        std::vector<Entry> old (entries.empty() ? 16 : 2 * entries.size());
        old.swap (entries);

        for (auto& e : old)
            if (e.first != nullptr)
                emptyEntryFor (e.first, e.second) = e;
    }

    std::vector<Entry> entries;
    std::size_t numUsed = 0;
};

} // namespace jit
} // namespace tumo
