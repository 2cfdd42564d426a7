/*
 * Keeps an unsorted list of sample ranges, each with a left and a right shift, and edits, copies
 * and applies it. New ranges come in through addOrJoin, clearRange and copyEntries cut the ranges
 * already held, and applyTo undoes the shifts on float samples. Entries sit in the inline array
 * until more capacity is asked for, then in a heap block. Growth moves them, so a reference to an
 * entry must not be used after append, addOrJoin or ensureCapacity.
 */
#include "codec/zorv/NormalisationMap.h"

#include "codec/zorv/SampleConversions.h"

namespace zorv
{
void NormalisationMap::ensureCapacity (int numEntries)
{
    if (numEntries <= capacity)
        return;

    juce::HeapBlock<Entry> grown ((size_t) numEntries);
    // Taken before the swap, because data() answers with the heap block as soon as heapEntries is
    // set, while the loop must still read the former storage.
    const Entry* old = data();

    for (int i = 0; i < count; ++i)
        grown[i] = old[i];

    heapEntries.swapWith (grown);
    capacity = numEntries;
}

void NormalisationMap::append (const Entry& e)
{
    // Doubling keeps repeated appends cheap: starting from the inline 16, a 17th entry raises the
    // capacity to 32.
    if (count >= capacity)
        ensureCapacity (juce::jmax (capacity * 2, count + 1));

    data()[count++] = e;
}

void NormalisationMap::removeAt (int index) noexcept
{
    Entry* d = data();

    for (int i = index; i < count - 1; ++i)
        d[i] = d[i + 1];

    --count;
}

int NormalisationMap::addOrJoin (const Entry& e)
{
    Entry* d = data();

    for (int i = 0; i < count; ++i)
    {
        if (d[i].leftAmount != e.leftAmount || d[i].rightAmount != e.rightAmount)
            continue;

        // Only ranges that touch are joined: [0, 1024) and a new [1024, 2048) with equal amounts
        // become [0, 2048). The first match ends the search, so two older entries that now meet
        // stay separate.
        if (d[i].end == e.start || d[i].start == e.end)
        {
            d[i].start = juce::jmin (d[i].start, e.start);
            d[i].end = juce::jmax (d[i].end, e.end);
            return i;
        }
    }

    append (e);
    return count - 1;
}

void NormalisationMap::clearRange (juce::Range<int> r)
{
    if (r.isEmpty())
    {
        count = 0;
        return;
    }

    for (int i = 0; i < count;)
    {
        Entry& e = data()[i];

        if (e.start >= r.getStart() && e.end <= r.getEnd())
        {
            // The next entry has moved into slot i, so i must not advance.
            removeAt (i);
            continue;
        }

        // With r = [100, 200), an entry [150, 300) becomes [200, 300), [50, 150) becomes [50,
        // 100), and [50, 300) splits into [50, 100) and [200, 300). The appended part is visited
        // later in this loop and matches no case.
        if (e.start >= r.getStart() && e.start < r.getEnd() && e.end > r.getEnd())
            e.start = r.getEnd();
        else if (e.start < r.getStart() && e.end > r.getStart() && e.end <= r.getEnd())
            e.end = r.getStart();
        else if (e.start < r.getStart() && e.end > r.getEnd())
        {
            Entry rest = e;
            rest.start = r.getEnd();
            e.end = r.getStart();
            append (rest); // may reallocate: e is not used afterwards
        }

        ++i;
    }
}

void NormalisationMap::copyEntries (const NormalisationMap& source, juce::Range<int> srcRange, juce::Range<int> dstRange)
{
    for (int i = 0; i < count; ++i)
    {
        Entry& e = data()[i];

        if (e.start >= dstRange.getStart() && e.end <= dstRange.getEnd())
        {
            // Zeroed instead of removed, so no entries move; applyTo skips such entries and
            // removeEntriesWithoutEffect drops them.
            e.leftAmount = 0;
            e.rightAmount = 0;
        }
        else if (e.start >= dstRange.getStart() && e.start < dstRange.getEnd() && e.end > dstRange.getEnd())
            e.start = dstRange.getEnd();
        else if (e.start < dstRange.getStart() && e.end > dstRange.getStart() && e.end <= dstRange.getEnd())
            e.end = dstRange.getStart();
        else if (e.hasEffect() && e.start < dstRange.getStart() && e.end > dstRange.getEnd())
        {
            Entry rest = e;
            rest.start = dstRange.getEnd();
            e.end = dstRange.getStart();

            if (rest.start < rest.end)
                addOrJoin (rest);
        }
    }

    // Room for the source entries that land in the range (not the whole source map), so that a
    // destination reserved for its own size never allocates, whatever the source holds elsewhere.
    int numIncoming = 0;

    for (int i = 0; i < source.count; ++i)
    {
        const Entry& e = source.getEntry (i);
        if (e.hasEffect() && ! juce::Range<int> (e.start, e.end).getIntersectionWith (srcRange).isEmpty())
            ++numIncoming;
    }

    ensureCapacity (count + numIncoming);
    const int shift = dstRange.getStart() - srcRange.getStart();

    for (int i = 0; i < source.count; ++i)
    {
        Entry e = source.getEntry (i);

        if (! e.hasEffect())
            continue;

        const auto part = juce::Range<int> (e.start, e.end).getIntersectionWith (srcRange);

        if (part.isEmpty())
            continue;

        // With source [1000, 2000) and destination [5000, 6000) the shift is 4000: a source entry
        // [1500, 3000) is clipped to [1500, 2000) and lands at [5500, 6000).
        e.start = part.getStart() + shift;
        e.end = part.getEnd() + shift;
        addOrJoin (e);
    }
}

void NormalisationMap::applyTo (float* left, float* right, juce::Range<int> range) const noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const Entry& e = getEntry (i);
        const int s = juce::jmax (e.start, range.getStart());
        const int end = juce::jmin (e.end, range.getEnd());

        if (end <= s || ! e.hasEffect())
            continue;

        // The pointers start at range.getStart(), not at position 0: for range [100, 200) and
        // entry [150, 300), 50 samples from left + 50 are scaled.
        conversions::undoShift (left + (s - range.getStart()), end - s, e.leftAmount);

        if (right != nullptr)
            conversions::undoShift (right + (s - range.getStart()), end - s, e.rightAmount);
    }
}

void NormalisationMap::removeEntriesWithoutEffect (bool ignoreRight) noexcept
{
    for (int i = 0; i < count;)
    {
        const Entry& e = getEntry (i);

        if (e.leftAmount == 0 && (ignoreRight || e.rightAmount == 0))
            removeAt (i);
        else
            ++i;
    }
}
} // namespace zorv
