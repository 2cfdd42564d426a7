/*
 * Packs sample maps into one pool stream and unpacks them one at a time. createPoolData records
 * each chunk's offsets relative to the first payload byte; restorePool checks them against the
 * stream length and notes where the payload starts, and loadFromReference adds the two to seek.
 * The index stays in memory while the maps stay compressed in the owned stream, whose position
 * moves with each load.
 */
#include "frontend/files/SampleMapPool.h"

#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"

namespace ovra
{
namespace
{
const juce::Identifier poolData ("PoolData");
const juce::Identifier item ("Item");
const juce::Identifier idProperty ("ID");
const juce::Identifier hashCode ("HashCode");
const juce::Identifier chunkStart ("ChunkStart");
const juce::Identifier chunkEnd ("ChunkEnd");

using IndexCompressor = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;
using MapCompressor = zstd::ZCompressor<SampleMapDictionaryProvider>;
} // namespace

SampleMapPool::SampleMapPool() = default;
SampleMapPool::~SampleMapPool() = default;

juce::String SampleMapPool::restorePool (juce::InputStream* stream)
{
    input.reset (stream);
    // The old index goes before anything is read, so each error return below leaves a pool without
    // entries.
    index = {};
    payloadOffset = -1;

    if (input == nullptr)
        return {};

    const auto total = input->getTotalLength();
    const auto indexLength = input->readInt64();
    const auto remaining = total - input->getPosition();

    // A negative length must not reach readIntoMemoryBlock, which would take it as "read to the
    // end". For a 100-byte stream with an index length of 40, 92 bytes remain after the length
    // field and 52 are left for the payload.
    if (indexLength < 0 || indexLength > remaining)
        return "The sample-map pool is damaged: its index length " + juce::String (indexLength) + " does not fit.";

    juce::MemoryBlock frame;
    input->readIntoMemoryBlock (frame, (juce::pointer_sized_int) indexLength);

    juce::ValueTree restored;
    const auto r = IndexCompressor().expand (frame, restored);

    if (r.failed() || ! restored.hasType (poolData))
        return "The sample-map pool index cannot be read" + (r.failed() ? ": " + r.getErrorMessage() : juce::String());

    const auto payloadLength = total - input->getPosition();

    for (const auto& entry : restored)
    {
        const auto start = (juce::int64) entry[chunkStart];
        const auto end = (juce::int64) entry[chunkEnd];

        // The end is exclusive, so it may equal the payload length, and an empty chunk passes.
        if (! entry.hasType (item) || start < 0 || end < start || end > payloadLength)
            return "The sample-map pool is damaged: the item \"" + entry[idProperty].toString() + "\" lies outside the payload.";
    }

    // Set only after every item has passed, so loadFromReference can use the offsets without
    // checking them again.
    index = restored;
    payloadOffset = input->getPosition();
    return {};
}

juce::StringArray SampleMapPool::getListOfAllReferences() const
{
    juce::StringArray refs;

    for (const auto& entry : index)
        refs.add (entry[idProperty].toString());

    return refs;
}

juce::ValueTree SampleMapPool::loadFromReference (const juce::String& reference)
{
    // With duplicate references the first item wins.
    const auto entry = index.getChildWithProperty (idProperty, reference);

    if (! entry.isValid() || input == nullptr)
        return {};

    const auto start = (juce::int64) entry[chunkStart];
    const auto end = (juce::int64) entry[chunkEnd];

    if (! input->setPosition (payloadOffset + start))
        return {};

    juce::MemoryBlock chunk;
    input->readIntoMemoryBlock (chunk, (juce::pointer_sized_int) (end - start));

    juce::ValueTree map;

    if (MapCompressor().expand (chunk, map).failed())
        return {};

    return map;
}

juce::MemoryBlock SampleMapPool::createPoolData (const std::vector<std::pair<juce::String, juce::ValueTree>>& maps)
{
    juce::ValueTree newIndex (poolData);
    juce::MemoryOutputStream payload;
    MapCompressor compressor;

    for (const auto& [reference, map] : maps)
    {
        juce::MemoryBlock chunk;
        compressor.compress (map, chunk);

        juce::ValueTree entry (item);
        entry.setProperty (idProperty, reference, nullptr);
        entry.setProperty (hashCode, reference.hashCode64(), nullptr);
        // Start and end are taken around the write: chunks of 30 and 20 bytes get 0 to 30 and 30
        // to 50.
        entry.setProperty (chunkStart, (juce::int64) payload.getPosition(), nullptr);
        payload.write (chunk.getData(), chunk.getSize());
        entry.setProperty (chunkEnd, (juce::int64) payload.getPosition(), nullptr);
        newIndex.appendChild (entry, nullptr);
    }

    juce::MemoryBlock frame;
    IndexCompressor().compress (newIndex, frame);

    // The index is compressed before this point because its compressed size has to precede it.
    juce::MemoryOutputStream out;
    out.writeInt64 ((juce::int64) frame.getSize());
    out.write (frame.getData(), frame.getSize());
    out.write (payload.getData(), payload.getDataSize());
    return out.getMemoryBlock();
}
} // namespace ovra
