#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace zorv
{
/** The normalisation amounts of a whole buffer as ranges of buffer positions, built from the
    channel tables after a decode and applied when the 16-bit samples are turned into floats.
    Entries are unsorted; an entry added next to one with the same amounts is joined to it.

    Used by the thread that owns its buffer. Nothing allocates while the count stays within the
    capacity reserved by ensureCapacity(); growing keeps every entry. */
class NormalisationMap
{
public:
    struct Entry
    {
        uint8_t leftAmount = 0;
        uint8_t rightAmount = 0;
        int32_t start = 0;
        int32_t end = 0; // exclusive

        bool hasEffect() const noexcept { return leftAmount != 0 || rightAmount != 0; }
    };

    static constexpr int numInlineEntries = 16;

    NormalisationMap() = default;

    int getNumEntries() const noexcept { return count; }
    int getCapacity() const noexcept { return capacity; }
    const Entry& getEntry (int index) const noexcept { return data()[index]; }

    void ensureCapacity (int numEntries);
    void clear() noexcept { count = 0; }

    /** Removes [start, end) from every entry: entries inside go, overlapping ones are cut, one
        that covers the range is split. An empty range removes all entries. */
    void clearRange (juce::Range<int> range);

    /** Cuts the destination range out of this map and copies the source's entries over the
        source range into it. */
    void copyEntries (const NormalisationMap& source, juce::Range<int> sourceRange, juce::Range<int> destinationRange);

    /** Divides the floats of range by each entry's shift (left, and right when given). left and
        right point at the sample of range.getStart(). */
    void applyTo (float* left, float* right, juce::Range<int> range) const noexcept;

    /** Joins the entry to a neighbour with the same amounts, else appends it; returns the index
        of the entry that now holds it. */
    int addOrJoin (const Entry& e);

    void setEntryEnd (int index, int32_t end) noexcept { data()[index].end = end; }

    /** Removes entries without effect (right amounts ignored when ignoreRight). */
    void removeEntriesWithoutEffect (bool ignoreRight) noexcept;

    /** Makes a range (a, max (a, b)). */
    static juce::Range<int> makeRange (int a, int b) noexcept { return { a, juce::jmax (a, b) }; }

private:
    Entry* data() noexcept { return heapEntries != nullptr ? heapEntries.get() : inlineEntries; }
    const Entry* data() const noexcept { return heapEntries != nullptr ? heapEntries.get() : inlineEntries; }
    void append (const Entry& e);
    void removeAt (int index) noexcept;

    int32_t count = 0;
    int32_t capacity = numInlineEntries;
    Entry inlineEntries[numInlineEntries];
    juce::HeapBlock<Entry> heapEntries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NormalisationMap)
};
} // namespace zorv
