#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <utility>
#include <vector>

namespace ovra
{
/** The product's sample maps as the sample-map pool data file holds them: an 8-byte
    little-endian index length, the index "PoolData" (one "Item" per map with "ID", "HashCode",
    "ChunkStart" and "ChunkEnd") as a zstd frame without dictionary, then the payload of the maps,
    each compressed with the sample-map dictionary. The maps are read on demand from the kept
    stream. This is the part of the pool the sample check needs; the shared pools of the engine
    will take it over. Message thread or loading threads, one at a time. */
class SampleMapPool
{
public:
    SampleMapPool();
    ~SampleMapPool();

    /** Takes the stream (may be null: an empty pool) and reads its index; an error text (empty on
        success). A damaged stream leaves the pool empty. */
    juce::String restorePool (juce::InputStream* stream);

    /** The references ("ID") of every map, in pool order. */
    juce::StringArray getListOfAllReferences() const;

    /** The map of a reference, or an invalid tree when there is none or it cannot be read. */
    juce::ValueTree loadFromReference (const juce::String& reference);

    int getNumEntries() const noexcept { return index.getNumChildren(); }

    /** A pool data file holding the given maps (reference and tree), in that order. */
    static juce::MemoryBlock createPoolData (const std::vector<std::pair<juce::String, juce::ValueTree>>& maps);

private:
    juce::ValueTree index;
    std::unique_ptr<juce::InputStream> input;
    juce::int64 payloadOffset = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleMapPool)
};
} // namespace ovra
