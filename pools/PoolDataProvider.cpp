/*
 * Stores a pool as a single stream and reads its entries back one at a time. The stream holds an
 * int64 length, a zstd-compressed index tree, then the payload, in which the entries' encoded
 * chunks lie end to end. Writing encodes each loaded entry through the codec, notes its byte range
 * in an index item and puts the index in front. Restoring checks and expands the index and keeps
 * the stream open, so that a chunk is cut out when it is asked for and decoded by the matching
 * read method. Stream position, index and offsets belong together, so restoring and cutting chunks
 * share one lock.
 */
#include "pools/PoolBase.h"

#include "codec/zorv/FlacStreamCheck.h"
#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"
#include "pools/CheckedImageReader.h"
#include "pools/PoolLoaders.h"
#include "pools/ValueTreeConverters.h"
#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/util/OutsideText.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <mutex>

#include <zstd.h>

namespace ovra
{
namespace
{
/** A stored integer (an offset, a hash code) as int64; a number no int64 holds (a double of
    1e30, NaN), which the cast would turn into anything, gives the fallback. */
juce::int64 storedInt64 (const juce::var& v, juce::int64 fallback) noexcept
{
    // Values that are not doubles take var's own conversion. A missing property is one of them and
    // gives 0, not the fallback.
    if (! v.isDouble())
        return (juce::int64) v;

    // The upper bound is excluded because 2^63 itself is one more than the largest int64, while
    // -2^63 fits exactly. NaN fails both comparisons and so reaches the fallback without a test of
    // its own.
    const auto d = (double) v;
    return d >= -9.2233720368547758e18 && d < 9.2233720368547758e18 ? (juce::int64) d : fallback;
}

// These names are part of the stored format and are shared by writer and reader. With another tree
// or item type name, restorePool would refuse the pools already written.
const juce::Identifier poolDataType ("PoolData");
const juce::Identifier poolItemType ("Item");
const juce::Identifier poolItemId ("ID");
const juce::Identifier poolItemHashCode ("HashCode");
const juce::Identifier poolItemChunkStart ("ChunkStart");
const juce::Identifier poolItemChunkEnd ("ChunkEnd");

using PoolIndexCompressor = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;
using PoolSampleMapCompressor = zstd::ZCompressor<SampleMapDictionaryProvider>;

/** The most items a pool data file holds. The writer refuses more, and the reader's tree bounds
    follow from it: an item is one node with its properties (nine for an audio file, ten for a
    sample map), so 32 elements an item leave room for larger additional data. */
constexpr int maxPoolItems = 1000000;

/** An index larger than this is refused before it is expanded (about 150 to 300 bytes an item). */
constexpr juce::uint64 maxPoolIndexSize = zstd::Budgets::poolIndex;

BoundedTreeReader::Bounds poolIndexBounds()
{
    BoundedTreeReader::Bounds b;
    b.maxBytes = (size_t) maxPoolIndexSize;
    // 1,000,000 items of 32 elements make 32,000,000, which still fits an int.
    b.maxElements = maxPoolItems * 32;
    return b;
}

/** Indexes beyond this many bytes (some 40,000 items) are compressed at largeIndexLevel. */
constexpr size_t largeIndexBytes = 8 * 1024 * 1024;
constexpr int largeIndexLevel = 3;

juce::Result tooManyItems (int numItems)
{
    return juce::Result::fail ("The pool holds " + juce::String (numItems) + " files, more than the "
                               + juce::String (maxPoolItems) + " a pool data file can hold");
}

/** The reading side of the sample-map codec: one compressor for the process, made on first use;
    a compressor serves one thread at a time. */
struct SharedSampleMapReader
{
    std::mutex lock;
    PoolSampleMapCompressor compressor { zstd::Budgets::sampleMap };
};

// A function-local static is constructed once even when several loading threads arrive together.
// Callers hold the reader's lock for the whole of an expansion, so sample maps expand one after
// another across all providers.
SharedSampleMapReader& getSharedSampleMapReader()
{
    static SharedSampleMapReader reader;
    return reader;
}

juce::Result damagedPoolData (const juce::String& what)
{
    return juce::Result::fail ("The pool data is damaged: " + what);
}

// Gives false on a thread that juce::Thread did not start, such as the message thread, so a write
// running there cannot be cancelled this way.
bool currentThreadShouldExit()
{
    auto* t = juce::Thread::getCurrentThread();
    return t != nullptr && t->threadShouldExit();
}

/** Appends one item to an index being written and its chunk to the payload. */
void appendPoolItem (juce::ValueTree& index, juce::MemoryOutputStream& payload, const juce::String& reference,
                     const juce::var& additionalData, const juce::MemoryOutputStream& chunk)
{
    // The additional data becomes the item's properties first, and the item's own four are set
    // after it, so that they win over equal names. Sample map metadata does carry an "ID" of its
    // own, which must give way to the reference for lookups to work.
    auto item = ValueTreeConverters::convertDynamicObjectToValueTree (additionalData, poolItemType);
    item.setProperty (poolItemId, reference, nullptr);
    item.setProperty (poolItemHashCode, PoolReference::hashText (reference), nullptr);
    // Offsets count from the start of the payload, not of the stream, since the length of the
    // index in front is not known yet. The end is exclusive: chunks of 100 and 40 bytes get 0 to
    // 100 and 100 to 140.
    item.setProperty (poolItemChunkStart, (juce::int64) payload.getDataSize(), nullptr);
    payload.write (chunk.getData(), chunk.getDataSize());
    item.setProperty (poolItemChunkEnd, (juce::int64) payload.getDataSize(), nullptr);
    index.appendChild (item, nullptr);
}

/** The length of the compressed index, the index, then the payload. An index the reader would
    refuse is not written: the pool would be lost on the next start. */
juce::Result writeIndexAndPayload (juce::OutputStream& out, const juce::ValueTree& index, const juce::MemoryOutputStream& payload)
{
    if (index.getNumChildren() > maxPoolItems)
        return tooManyItems (index.getNumChildren());

    juce::MemoryOutputStream tree;
    index.writeToStream (tree);

    if (const auto r = BoundedTreeReader::checkBinary (tree.getData(), tree.getDataSize(), poolIndexBounds()); r.failed())
        return juce::Result::fail ("The pool index cannot be written, it would not be read back: " + r.getErrorMessage());

    juce::MemoryBlock frame;

    if (tree.getDataSize() <= largeIndexBytes)
    {
        if (const auto r = PoolIndexCompressor().compress (tree.getMemoryBlock(), frame); r.failed())
            return r;
    }
    else
    {
        // Level 19 takes minutes for the index of a few hundred thousand items; the frame reads
        // back the same at any level.
        frame.setSize (ZSTD_compressBound (tree.getDataSize()));
        // The buffer has the worst-case size that zstd asks for, and is cut to the real size
        // below, because the stored length is taken from it.
        const auto size = ZSTD_compress (frame.getData(), frame.getSize(), tree.getData(), tree.getDataSize(), largeIndexLevel);

        if (ZSTD_isError (size))
            return juce::Result::fail (ZSTD_getErrorName (size));

        frame.setSize (size);
    }

    // This is the compressed size, the same number restorePool reads to find where the payload
    // begins. Nothing reaches the stream before this line, so an index that is refused or fails to
    // compress leaves the output empty.
    out.writeInt64 ((juce::int64) frame.getSize());
    out.write (frame.getData(), frame.getSize());
    out.write (payload.getData(), payload.getDataSize());
    out.flush();
    return juce::Result::ok();
}
} // namespace

// ------------------------------------------------------------------------------------------ codec

struct PoolBase::DataProvider::Compressor::SampleMapWriter
{
    // Covers both the creation of the compressor on first use and each compression, as
    // writeValueTree is const and may be entered by several threads.
    std::mutex lock;
    std::unique_ptr<PoolSampleMapCompressor> compressor;
};

PoolBase::DataProvider::Compressor::Compressor() : sampleMapWriter (std::make_unique<SampleMapWriter>()) {}

// Defined here, where SampleMapWriter is a complete type; the unique_ptr that holds it could not
// delete it from a place that sees a mere declaration.
PoolBase::DataProvider::Compressor::~Compressor() = default;

void PoolBase::DataProvider::Compressor::writeText (juce::OutputStream& output, const SharedText& text, const juce::File&) const
{
    // writeString stores UTF-8 and a terminating zero byte, so even an empty text makes a chunk of
    // one byte.
    output.writeString (text.getFile());
}

void PoolBase::DataProvider::Compressor::writeMidiFile (juce::OutputStream& output, const SharedMidiFile& midi, const juce::File&) const
{
    // Type 1 is the MIDI file format with several simultaneous tracks, so the tracks stay
    // separate.
    midi.getFile().writeTo (output, 1);
}

void PoolBase::DataProvider::Compressor::writeAudio (juce::OutputStream& output, const juce::AudioBuffer<float>& buffer,
                                                     const juce::File&) const
{
    juce::FlacAudioFormat flac;

    if (! flac.getPossibleBitDepths().contains (24))
        return;

    juce::MemoryBlock bytes;
    // A writer that is created takes over this stream and deletes it. When none is created, the
    // stream still belongs to this method, hence the delete in the branch below.
    auto* memory = new juce::MemoryOutputStream (bytes, false);
    // An AudioBuffer knows no sample rate, so the header gets 44100 whatever the source had. The
    // samples are not resampled; the source's rate has to travel in the additional data.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        flac.createWriterFor (memory, 44100.0, (unsigned int) buffer.getNumChannels(), 24, {}, 9));

    if (writer == nullptr)
    {
        delete memory;
        return;
    }

    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    writer.reset(); // finishes the stream and deletes memory, which flushes into bytes
    output.write (bytes.getData(), bytes.getSize());
}

// Encodes the image as PNG and stores the source file's own bytes instead when they are fewer. A
// JPEG of 40 kB whose PNG takes 300 kB is therefore kept as the JPEG, with no second encoding. A
// file that is missing, unreadable, not smaller or refused by the decoder leads to the PNG.
void PoolBase::DataProvider::Compressor::writeImage (juce::OutputStream& output, const juce::Image& image, const juce::File& file) const
{
    juce::MemoryOutputStream png (256);
    juce::PNGImageFormat().writeImageToStream (image, png);

    // The file beside the entry is outside data: it is stored as it is only when it decodes in
    // full through the checked reader.
    if (file.existsAsFile() && file.getSize() < (juce::int64) png.getDataSize())
    {
        juce::MemoryBlock bytes;

        if (file.loadFileAsData (bytes))
        {
            juce::String problem;

            if (CheckedImageReader::read (bytes.getData(), bytes.getSize(), problem).isValid())
            {
                output.write (bytes.getData(), bytes.getSize());
                return;
            }
        }
    }

    output.write (png.getData(), png.getDataSize());
}

// The compressor is made on the first sample map, so a codec that writes none does not pay for it,
// and is then reused. When compression fails, nothing is written and the chunk stays empty.
void PoolBase::DataProvider::Compressor::writeValueTree (juce::OutputStream& output, const juce::ValueTree& tree, const juce::File&) const
{
    juce::MemoryBlock bytes;
    const std::lock_guard<std::mutex> sl (sampleMapWriter->lock);

    if (sampleMapWriter->compressor == nullptr)
        sampleMapWriter->compressor = std::make_unique<PoolSampleMapCompressor>();

    if (sampleMapWriter->compressor->compress (tree, bytes).wasOk())
        output.write (bytes.getData(), bytes.getSize());
}

// Takes ownership of the input, as the other read methods do, so a stream from createInputStream
// can be passed straight in. A null input leaves the text unchanged.
void PoolBase::DataProvider::Compressor::readText (juce::MemoryInputStream* input, SharedText& text) const
{
    std::unique_ptr<juce::MemoryInputStream> owned (input);

    if (owned != nullptr)
        text.getFile() = OutsideText::fromStream (*owned);
}

void PoolBase::DataProvider::Compressor::readMidiFile (juce::MemoryInputStream* input, SharedMidiFile& midi) const
{
    std::unique_ptr<juce::MemoryInputStream> owned (input);

    if (owned != nullptr)
    {
        // The old content goes first, so data that cannot be parsed does not leave the tracks of
        // an earlier file in place.
        midi.getFile().clear();
        midi.getFile().readFrom (*owned);
    }
}

// Decodes into a buffer of its own and moves it over the caller's at the end, so a failure at any
// step leaves the caller's samples as they were. The input is owned and deleted on every path.
juce::Result PoolBase::DataProvider::Compressor::readAudio (juce::MemoryInputStream* input, juce::AudioBuffer<float>& buffer) const
{
    std::unique_ptr<juce::MemoryInputStream> owned (input);

    if (owned == nullptr)
        return juce::Result::fail ("there is no data");

    // The whole chunk is checked first: its header's frame count, every frame and the MD5
    // signature. JUCE's reader would make a buffer of whatever length the header claims.
    zorv::FlacStreamCheck::StreamInfo info;

    if (const auto r = zorv::FlacStreamCheck::check (*owned, info); r.failed())
        return r;

    // The check has read from this same stream, so it goes back to the beginning. From the release
    // on, the reader owns the stream, and the true flag has it deleted if no reader can be opened.
    owned->setPosition (0);
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (owned.release(), true));

    // The reader must agree with the checked frame count, because that count sizes the buffer. The
    // limit to int comes before the cast below, which would otherwise cut off a larger count.
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->lengthInSamples != info.numFrames
        || info.numFrames > (juce::int64) std::numeric_limits<int>::max())
        return juce::Result::fail ("the FLAC data cannot be read");

    const auto length = (int) info.numFrames;
    juce::AudioBuffer<float> decoded ((int) reader->numChannels, length);
    decoded.clear();
    reader->read (&decoded, 0, length, 0, true, true);
    buffer = std::move (decoded);
    return juce::Result::ok();
}

// Decodes straight from the stream's memory without a copy. The caller's image is exchanged only
// for a valid one, and on failure the reader's problem text becomes the result.
juce::Result PoolBase::DataProvider::Compressor::readImage (juce::MemoryInputStream* input, juce::Image& image) const
{
    std::unique_ptr<juce::MemoryInputStream> owned (input);

    if (owned == nullptr)
        return juce::Result::fail ("there is no data");

    juce::String problem;
    auto decoded = CheckedImageReader::read (owned->getData(), owned->getDataSize(), problem);

    if (! decoded.isValid())
        return juce::Result::fail (problem);

    std::swap (image, decoded);
    return juce::Result::ok();
}

// Expands with the process-wide reader; the bytes are copied out before its lock is taken, to keep
// the locked part short. There is no result to return, so a failure goes to the log and the
// caller's tree keeps its content.
void PoolBase::DataProvider::Compressor::readValueTree (juce::MemoryInputStream* input, juce::ValueTree& tree) const
{
    std::unique_ptr<juce::MemoryInputStream> owned (input);

    if (owned == nullptr)
        return;

    juce::MemoryBlock bytes;
    owned->readIntoMemoryBlock (bytes);

    auto& reader = getSharedSampleMapReader();
    const std::lock_guard<std::mutex> sl (reader.lock);
    juce::ValueTree expanded;

    if (const auto r = reader.compressor.expand (bytes, expanded); r.wasOk())
        tree = expanded;
    else
        juce::Logger::writeToLog ("A pooled sample map was not read: " + r.getErrorMessage());
}

// ------------------------------------------------------------------------------------------ provider

PoolBase::DataProvider::DataProvider (PoolBase* ownerPool) : pool (ownerPool), compressor (std::make_unique<Compressor>()) {}

PoolBase::DataProvider::~DataProvider() = default;

// Takes ownership of the stream and replaces whatever was served before. The old index and lookups
// are dropped before the first check, and the new ones are published after the last, so a refused
// stream leaves no half-read index. A null stream is a valid way to empty the provider. The stream
// is kept after success because the chunks are read from it later; it must therefore know its
// length and allow its position to be set.
juce::Result PoolBase::DataProvider::restorePool (juce::InputStream* newInput)
{
    if (pool != nullptr)
        pool->clearData();

    const juce::ScopedLock sl (readLock);

    input.reset (newInput);
    index = {};
    hashCodes.clear();
    payloadOffset = -1;
    totalLength = 0;
    rebuildLookups();

    if (input == nullptr)
        return juce::Result::ok();

    // Whatever fails below leaves the provider without embedded items.
    auto refuse = [this] (const juce::Result& r) {
        input.reset();
        return r;
    };

    const auto total = input->getTotalLength();

    if (total < 0)
        return refuse (damagedPoolData ("the stream has no known length"));

    // The index length is an int64, so at least 8 bytes must be left. Without this test a short
    // stream could pass for one with an empty index.
    if (total - input->getPosition() < 8)
        return refuse (damagedPoolData ("the stream ends before the index length"));

    const auto indexLength = input->readInt64();

    // A length of 0 means that there are no embedded items, which is no error. The index stays
    // invalid, so requests for a chunk return null.
    if (indexLength == 0)
        return juce::Result::ok();

    const auto remaining = total - input->getPosition();

    // Checked before the block is read, as this number decides how much memory is allocated. With
    // 1000 bytes left, a length of 1001 is refused.
    if (indexLength < 0 || indexLength > remaining)
        return refuse (damagedPoolData ("the index length " + juce::String (indexLength) + " does not fit the "
                                        + juce::String (remaining) + " bytes that follow it"));

    juce::MemoryBlock frame;

    if (input->readIntoMemoryBlock (frame, (juce::pointer_sized_int) indexLength) != (size_t) indexLength)
        return refuse (damagedPoolData ("the index is truncated"));

    try
    {
        // The size is taken from the frame's header, so an oversized index is refused before
        // anything is expanded. getDecompressedSize reports bytes that are no frame by throwing a
        // String, which becomes an ordinary failure here.
        if (zstd::getDecompressedSize (frame) > maxPoolIndexSize)
            return refuse (damagedPoolData ("the index claims more than 256 MB"));
    }
    catch (const juce::String& error)
    {
        return refuse (damagedPoolData ("the index is not a compressed frame (" + error + ")"));
    }

    juce::MemoryBlock treeBytes;

    if (const auto r = PoolIndexCompressor (zstd::Budgets::poolIndex).expand (frame, treeBytes); r.failed())
        return refuse (damagedPoolData ("the index cannot be expanded (" + r.getErrorMessage() + ")"));

    auto read = juce::Result::ok();
    const auto restored = BoundedTreeReader::readBinary (treeBytes.getData(), treeBytes.getSize(), read, poolIndexBounds());

    if (read.failed())
        return refuse (damagedPoolData ("the index is refused (" + read.getErrorMessage() + ")"));

    if (restored.getNumChildren() > maxPoolItems)
        return refuse (damagedPoolData ("the index holds more than " + juce::String (maxPoolItems) + " items"));

    if (! restored.hasType (poolDataType))
        return refuse (damagedPoolData ("the index is not a \"PoolData\" tree"));

    juce::Array<juce::int64> restoredHashes;

    for (const auto& item : restored)
    {
        // A number that no int64 holds becomes -1 and so fails the range test below. Whether the
        // range lies inside the stream is not tested here; createChunkStream limits it when the
        // chunk is read.
        const auto start = storedInt64 (item[poolItemChunkStart], -1);
        const auto end = storedInt64 (item[poolItemChunkEnd], -1);

        if (! item.hasType (poolItemType) || ! item.hasProperty (poolItemId))
            return refuse (damagedPoolData ("the index holds an entry that is no item"));

        if (start < 0 || end < start)
            return refuse (damagedPoolData ("the chunk of \"" + item[poolItemId].toString() + "\" starts at "
                                            + juce::String (start) + " and ends at " + juce::String (end)));

        restoredHashes.add (storedInt64 (item[poolItemHashCode], 0));
    }

    // Reached when every item has passed. Reading the index left the stream at the first payload
    // byte: for a stream read from 0 with an index of 500 bytes, payloadOffset is 8 + 500 = 508.
    index = restored;
    hashCodes = restoredHashes;
    payloadOffset = input->getPosition();
    totalLength = total;
    rebuildLookups();
    return juce::Result::ok();
}

// Must run after each change of the index or the hash codes, since the map holds child positions.
// emplace keeps the first of several items with the same ID, the one that findItem's walk would
// find too.
void PoolBase::DataProvider::rebuildLookups()
{
    itemsById.clear();
    hashSet.clear();

    for (int i = 0; i < index.getNumChildren(); ++i)
        itemsById.emplace (index.getChild (i)[poolItemId].toString(), i);

    for (auto h : hashCodes)
        hashSet.insert (h);
}

juce::ValueTree PoolBase::DataProvider::findItem (const juce::String& id) const
{
    // The map answers when it has entries or when there is nothing to find. Items without map
    // entries occur while a first writePoolData fills the index it has already published; the walk
    // below serves that time.
    if ((int) itemsById.size() > 0 || index.getNumChildren() == 0)
    {
        const auto found = itemsById.find (id);
        return found != itemsById.end() ? index.getChild (found->second) : juce::ValueTree();
    }

    for (const auto& item : index)
        if (item[poolItemId].toString() == id)
            return item;

    return {};
}

// The caller owns the returned stream, which has its own copy of the bytes and does not depend on
// the provider afterwards. Null means no restored stream, an unknown reference or a chunk that
// cannot be reached. The lock keeps another thread from moving the shared stream between seeking
// and reading.
juce::MemoryInputStream* PoolBase::DataProvider::createInputStream (const PoolReference& r)
{
    const juce::ScopedLock sl (readLock);

    if (! index.isValid() || input == nullptr)
        return nullptr;

    return createChunkStream (findItem (r.getReferenceString()));
}

// Spares the lookup by name. A position out of range gives an invalid child, and so null.
juce::MemoryInputStream* PoolBase::DataProvider::createInputStreamAt (int position)
{
    const juce::ScopedLock sl (readLock);

    if (! index.isValid() || input == nullptr)
        return nullptr;

    return createChunkStream (index.getChild (position));
}

// Turns an item's payload range into a stream range and copies it; the caller must hold readLock.
// With payloadOffset 508, a chunk from 100 to 140 is read from 608 to 648. A start before the
// payload or at the end of the stream gives null.
juce::MemoryInputStream* PoolBase::DataProvider::createChunkStream (const juce::ValueTree& item)
{
    if (! item.isValid())
        return nullptr;

    // Held to the file's length before the offset is added: a stored end near the int64 limit
    // would overflow.
    const auto start = payloadOffset + juce::jmin (storedInt64 (item[poolItemChunkStart], -1), totalLength);
    const auto end = payloadOffset + juce::jmin (storedInt64 (item[poolItemChunkEnd], -1), totalLength);

    if (start < payloadOffset || start >= totalLength || ! input->setPosition (start))
        return nullptr;

    // A chunk that reaches past the end is shortened, not refused: from 608 to 648 in a stream of
    // 630 bytes, 22 bytes remain.
    const auto numBytes = juce::jmin (end, totalLength) - start;

    // A pool held in memory (the plug-in's embedded blocks) is copied once, straight from its bytes.
    if (auto* memory = dynamic_cast<juce::MemoryInputStream*> (input.get()))
        return new juce::MemoryInputStream (static_cast<const char*> (memory->getData()) + start, (size_t) numBytes, true);

    juce::MemoryBlock chunk;
    input->readIntoMemoryBlock (chunk, (juce::pointer_sized_int) numBytes);
    return new juce::MemoryInputStream (chunk, true);
}

// Takes ownership of the output and destroys it on return. The payload is collected in memory
// because the index, which comes first in the stream, needs the offsets of all chunks. An abort or
// failure leaves the output without data. After a write without a restored stream, the provider
// can name the entries and give their additional data, but has no chunks to serve.
juce::Result PoolBase::DataProvider::writePoolData (juce::OutputStream* output, double* progress)
{
    std::unique_ptr<juce::OutputStream> out (output);
    const auto aborted = juce::Result::fail ("Aborted");

    if (out == nullptr || pool == nullptr)
        return juce::Result::fail ("There is nothing to write to");

    juce::MemoryOutputStream payload (256);
    juce::ValueTree written (poolDataType);

    // A provider that serves a restored stream keeps that stream's index, so that its items still
    // read from the right offsets; otherwise the written index becomes the provider's, as far as
    // it got.
    if (input == nullptr)
        index = written;

    // Whether it finishes or not, the lookups follow the index that is published.
    struct LookupRefresher
    {
        ~LookupRefresher() { provider.rebuildLookups(); }
        DataProvider& provider;
    } refreshLookups { *this };

    const auto numEntries = pool->getNumLoadedFiles();

    if (numEntries > maxPoolItems)
        return tooManyItems (numEntries);

    for (int i = 0; i < numEntries; ++i)
    {
        // Counts finished entries, so four entries report 0, 0.25, 0.5 and 0.75; the value does
        // not reach 1 here.
        if (progress != nullptr)
            *progress = (double) i / (double) numEntries;

        if (currentThreadShouldExit())
            return aborted;

        const auto r = pool->getReference (i);

        if (juce::Logger::getCurrentLogger() != nullptr)
            juce::Logger::writeToLog ("Writing " + r.getReferenceString() + " ... "
                                + juce::String ((juce::int64) payload.getDataSize() / 1024) + " kB");

        // By index: a lookup by reference would walk the pool once per entry.
        juce::MemoryOutputStream chunk (256);
        pool->writeItemDataAt (chunk, i);
        appendPoolItem (written, payload, r.getReferenceString(), pool->getAdditionalDataAt (i), chunk);
    }

    // The last point at which a stop is noticed; compressing the index and writing the stream then
    // run to the end.
    if (currentThreadShouldExit())
        return aborted;

    return writeIndexAndPayload (*out, written, payload);
}

// Writes to a temporary file and puts it in the target's place after writePoolData has succeeded,
// so an aborted or refused write leaves the existing file alone. writePoolData owns the stream and
// closes it before returning, which has to happen before the file can be moved. On an early return
// the TemporaryFile deletes its file.
juce::Result PoolBase::DataProvider::writePoolFile (const juce::File& target, double* progress)
{
    juce::TemporaryFile temp (target);
    auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());

    if (! stream->openedOk())
        return juce::Result::fail ("The file " + temp.getFile().getFullPathName() + " can't be written.");

    if (const auto r = writePoolData (stream.release(), progress); r.failed())
        return r;

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The file " + target.getFullPathName() + " can't be replaced.");

    return juce::Result::ok();
}

juce::var PoolBase::DataProvider::getAdditionalData (const PoolReference& r) const
{
    return additionalDataOf (findItem (r.getReferenceString()));
}

juce::var PoolBase::DataProvider::getAdditionalDataAt (int position) const
{
    return additionalDataOf (index.getChild (position));
}

// The reference gets the file type the pool assigns to embedded files, or noFileType for a
// provider without a pool. A position out of range gives an empty reference.
PoolReference PoolBase::DataProvider::getEmbeddedReferenceAt (int position) const
{
    const auto item = index.getChild (position);

    if (! item.isValid())
        return {};

    return PoolReference (pool, item[poolItemId].toString(), pool != nullptr ? pool->getEmbeddedFileType() : PoolReference::noFileType);
}

// Undoes the conversion made in appendPoolItem and takes out the reference and its hash code,
// which belong to the index and not to the entry's metadata. An invalid item gives a void var.
juce::var PoolBase::DataProvider::additionalDataOf (const juce::ValueTree& item)
{
    if (! item.isValid())
        return {};

    auto data = ValueTreeConverters::convertValueTreeToDynamicObject (item);

    if (auto* object = data.getDynamicObject())
    {
        object->removeProperty (poolItemId);
        object->removeProperty (poolItemHashCode);
    }

    return data;
}

// Ties the same text and file type to this provider's pool, whichever pool the given reference
// came from.
PoolReference PoolBase::DataProvider::createEmbeddedReference (const PoolReference& r) const
{
    return PoolReference (pool, r.getReferenceString(), r.getFileType());
}

juce::Array<PoolReference> PoolBase::DataProvider::getEmbeddedReferences() const
{
    juce::Array<PoolReference> refs;

    for (const auto& item : index)
        refs.add (PoolReference (pool, item[poolItemId].toString(), pool != nullptr ? pool->getEmbeddedFileType() : PoolReference::noFileType));

    return refs;
}
// Builds the stream that restorePool reads from chunks that are already encoded, with no pool
// involved. The items carry no additional data. When the index is refused, the returned block is
// empty.
juce::MemoryBlock createPoolData (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& chunks)
{
    juce::ValueTree index (poolDataType);
    juce::MemoryOutputStream payload (256);

    for (const auto& [reference, bytes] : chunks)
    {
        juce::MemoryOutputStream chunk (256);
        chunk.write (bytes.getData(), bytes.getSize());
        appendPoolItem (index, payload, reference, {}, chunk);
    }

    juce::MemoryOutputStream out;
    writeIndexAndPayload (out, index, payload);
    return out.getMemoryBlock();
}

// As createPoolData, but encodes each map itself and adds the metadata that setSampleMapMetadata
// derives from it, so that a reader can show a map's details without expanding its chunk.
juce::MemoryBlock createSampleMapPoolData (const std::vector<std::pair<juce::String, juce::ValueTree>>& maps)
{
    juce::ValueTree index (poolDataType);
    juce::MemoryOutputStream payload (256);
    // One codec for all maps, as its compressor is created once and then reused.
    PoolBase::DataProvider::Compressor codec;

    for (const auto& [reference, map] : maps)
    {
        juce::MemoryOutputStream chunk (256);
        codec.writeValueTree (chunk, map, {});
        juce::var metadata;
        setSampleMapMetadata (map, metadata);
        appendPoolItem (index, payload, reference, metadata, chunk);
    }

    juce::MemoryOutputStream out;
    writeIndexAndPayload (out, index, payload);
    return out.getMemoryBlock();
}
} // namespace ovra
