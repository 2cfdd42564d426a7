#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace ovra
{
/** The positions of a pool's entries by their reference hash: an open-addressing table of
    8-byte slots (32 bits of the hash and a position) in one array, probed linearly and kept at
    most half full, and the full hash of each position in a second array in position order.

    A pool looks every reference up on each load. A node-based map (with a list of positions
    behind each node) costs several cache misses per lookup once the pool outgrows the cache, so
    the time per lookup grew with the pool; here a lookup reads one or two adjacent slots and the
    full hash of the position it finds. Several positions may share a hash (a reference loaded
    anew); find answers the lowest one the caller accepts.

    Positions are those of a list that only grows at its end and loses items by removal: remove
    takes one position out and moves the later ones down, so the index never needs a rebuild.
    Not thread-safe: its pool's loading rules apply (one load, release or clear at a time). */
class FlatHashIndex
{
public:
    void clear()
    {
        slots.clear();
        hashes.clear();
    }

    int size() const noexcept { return (int) hashes.size(); }

    /** Adds the position after the last one (the list's new last item). */
    void add (juce::int64 hash)
    {
        if (2 * (hashes.size() + 1) > slots.size())
            grow();

        hashes.push_back (hash);
        insert (tagOf (hash), (std::int32_t) hashes.size() - 1);
    }

    /** The lowest position with this hash for which accept (position) is true, or -1. */
    template <typename Accept>
    int find (juce::int64 hash, Accept&& accept) const
    {
        if (slots.empty())
            return -1;

        const auto tag = tagOf (hash);
        int best = -1;

        for (auto i = home (tag);; i = (i + 1) & mask())
        {
            const auto& s = slots[i];

            if (s.position < 0)
                return best;

            if (s.tag == tag && (best < 0 || s.position < best) && hashes[(size_t) s.position] == hash && accept ((int) s.position))
                best = s.position;
        }
    }

    /** Takes the position out; every later position moves down by one (the list item at that
        position was removed). */
    void remove (int position)
    {
        if (! juce::isPositiveAndBelow (position, size()))
            return;

        auto i = home (tagOf (hashes[(size_t) position]));

        while (slots[i].position != position)
            i = (i + 1) & mask();

        // Backward-shift deletion: slots after the gap whose home lies at or before it move into
        // it, so that every slot stays reachable from its home without tombstones.
        for (auto j = (i + 1) & mask(); slots[j].position >= 0; j = (j + 1) & mask())
        {
            const auto k = home (slots[j].tag);

            if ((i <= j) ? (k <= i || k > j) : (k <= i && k > j))
            {
                slots[i] = slots[j];
                i = j;
            }
        }

        slots[i] = {};
        hashes.erase (hashes.begin() + position);

        for (auto& s : slots)
            if (s.position > position)
                --s.position;
    }

private:
    struct Slot
    {
        std::uint32_t tag = 0;
        std::int32_t position = -1; // -1: empty
    };

    /** Fibonacci hashing: the top bits of the product spread hashes that differ only in their low
        or their high bits. The tag picks the home slot and filters most mismatches. */
    static std::uint32_t tagOf (juce::int64 hash) noexcept
    {
        return (std::uint32_t) (((std::uint64_t) hash * 0x9E3779B97F4A7C15ull) >> 32);
    }

    size_t mask() const noexcept { return slots.size() - 1; }
    size_t home (std::uint32_t tag) const noexcept { return (size_t) (tag >> (32 - bits)); }

    void insert (std::uint32_t tag, std::int32_t position)
    {
        auto i = home (tag);

        while (slots[i].position >= 0)
            i = (i + 1) & mask();

        slots[i] = { tag, position };
    }

    void grow()
    {
        bits = slots.empty() ? 4 : bits + 1;
        slots.assign ((size_t) 1 << bits, Slot {});

        for (size_t p = 0; p < hashes.size(); ++p)
            insert (tagOf (hashes[p]), (std::int32_t) p);
    }

    std::vector<Slot> slots;
    std::vector<juce::int64> hashes; // by position
    int bits = 0;
};
} // namespace ovra
