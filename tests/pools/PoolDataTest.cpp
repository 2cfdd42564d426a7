// Pool data streams: every type written and restored, lazy item reads, damaged streams, the abort
// of a write, and the loop metadata of AIFF and WAV files that JUCE writes.
#include <gtest/gtest.h>

#include "codec/zstd/ZCompressor.h"
#include "pools/PoolLoaders.h"
#include "tests/pools/PoolTestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <zstd.h>

namespace poolDataTest
{
using namespace ovra;

/** Counts the bytes read through it. */
struct CountingStream : public juce::MemoryInputStream
{
    // The stream keeps its own copy of the data, so the block it was made from may go away first.
    explicit CountingStream (const juce::MemoryBlock& data) : juce::MemoryInputStream (data, true) {}

    // Adds what was really read, not what was asked for, so a short read at the end counts right.
    // Moving the position reads nothing and adds nothing.
    int read (void* dest, int numBytes) override
    {
        const auto n = juce::MemoryInputStream::read (dest, numBytes);
        bytesRead->fetch_add (n);
        return n;
    }

    // Shared, because the stream is handed over to the data provider: a test that copies this
    // pointer can still read the count after the stream is deleted.
    std::shared_ptr<std::atomic<int>> bytesRead = std::make_shared<std::atomic<int>> (0);
};

// Gives each test its own empty folder, controller and file handler. write() and restore() carry a
// pool through a memory block, so a test can fill one pool, write it, restore the block into a
// second pool and compare the two.
struct PoolDataFixture : public ::testing::Test
{
    test::ScopedTempDir temp;
    test::TestMainController mc;
    // Built from temp.dir, so temp has to be declared above it.
    test::FolderFileHandler handler { temp.dir };

    // Makes a reference from the full path of a file. Besides PoolFileHandler::AudioFiles the
    // tests pass plain numbers: 1 for images, 2 for sample maps, 3 for MIDI files and 10 for
    // texts.
    PoolReference absolute (const juce::File& f, int type) { return PoolReference (&mc, f.getFullPathName(), type); }

    // The stream is handed to the provider and writes into the local block from its start. The
    // result is checked with EXPECT because gtest's ASSERT macros need a function that returns
    // void.
    template <class Pool>
    juce::MemoryBlock write (Pool& pool, double* progress = nullptr)
    {
        juce::MemoryBlock block;
        const auto result = pool.getDataProvider()->writePoolData (new juce::MemoryOutputStream (block, false), progress);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        return block;
    }

    // A failed ASSERT leaves only this function, not the test that called it; the test goes on
    // with whatever the pool holds.
    template <class Pool>
    void restore (Pool& pool, const juce::MemoryBlock& block)
    {
        const auto result = pool.getDataProvider()->restorePool (new juce::MemoryInputStream (block, true));
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    }
};

TEST_F (PoolDataFixture, AudioRoundTripsWithin24BitResolutionAndIsServedToItsAbsoluteReference)
{
    const auto file = test::writeWave (temp.dir.getChildFile ("a.wav"), 2, 5000, 48000.0);
    const auto r = absolute (file, PoolFileHandler::AudioFiles);
    juce::MemoryBlock block;
    juce::AudioBuffer<float> original;

    {
        // This pool lives only inside the braces, so nothing it loaded can serve the restored pool
        // further down.
        AudioSampleBufferPool pool (&mc, &handler);
        auto h = pool.loadFromReference (r, AudioSampleBufferPool::FindOrLoadStrong);
        // Copies the samples out, since the entry goes away with its pool.
        original = *h.getData();
        // Starts at a value the writer would not report, so the check below shows that progress
        // was really written.
        double progress = -1.0;
        block = write (pool, &progress);
        EXPECT_EQ (progress, 0.0); // one entry: 0 ... (n-1)/n
    }

    // With the source file gone, the load below can only be served from the restored data.
    ASSERT_TRUE (file.deleteFile());
    AudioSampleBufferPool restored (&mc, &handler);
    restore (restored, block);
    // Restoring takes in the index; no item becomes a loaded entry until it is asked for.
    EXPECT_EQ (restored.getNumLoadedFiles(), 0);

    const auto h = restored.loadFromReference (r, AudioSampleBufferPool::FindOrLoadWeak);
    ASSERT_NE (h.get(), nullptr);
    // The reference was made from a full path, yet the entry is found in the embedded data and its
    // handle says so.
    EXPECT_TRUE (h.getReference().isEmbedded());
    const auto& buffer = *h.getData();
    ASSERT_EQ (buffer.getNumChannels(), 2);
    ASSERT_EQ (buffer.getNumSamples(), 5000);

    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 5000; ++i)
            worst = juce::jmax (worst, std::abs (buffer.getSample (c, i) - original.getSample (c, i)));
    // One step of 24-bit audio is 1/8388608, about 1.2e-7. The extra one percent leaves room for
    // float rounding.
    EXPECT_LE (worst, 1.0f / 8388608.0f * 1.01f);

    const auto data = h.getAdditionalData();
    EXPECT_EQ ((double) data["SampleRate"], 48000.0);
    EXPECT_FALSE ((bool) data["LoopEnabled"]);
    EXPECT_TRUE (data.hasProperty ("ChunkStart") && data.hasProperty ("ChunkEnd"));
}

TEST_F (PoolDataFixture, ImagesSampleMapsMidiAndTextRoundTrip)
{
    const auto png = test::writePng (temp.dir.getChildFile ("p.png"), 64, 32);
    const auto jpegFile = temp.dir.getChildFile ("j.jpg");
    {
        // The braces close the file stream, so the JPEG is complete on disk before the pool reads
        // it.
        juce::FileOutputStream out (jpegFile);
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.5f);
        jpeg.writeImageToStream (test::makeTestImage (300, 200), out);
    }
    const auto mapFile = test::writeSampleMap (temp.dir.getChildFile ("Map.xml"), 5, 2);
    const auto midiFile = test::writeMidi (temp.dir.getChildFile ("m.mid"), 8);
    const auto textFile = temp.dir.getChildFile ("t.js");
    // The two escaped bytes are one character in UTF-8, so the text has fewer characters than
    // bytes and a length counted in the wrong unit would show.
    ASSERT_TRUE (textFile.replaceWithText (juce::CharPointer_UTF8 ("var s = \"\xc3\xa4\";")));

    ImagePool images (&mc, &handler);
    // With the shared cache off here and in the restored pool, the images below have to come from
    // the written block and not from a picture cached by this pool.
    images.setUseSharedCache (false);
    SampleMapPool maps (&mc, &handler);
    MidiFilePool midis (&mc, &handler);
    TextFilePool texts (&mc, &handler);

    // The handles stay in scope to the end of the test, as the restored items are compared with
    // the originals they hold.
    auto pngHandle = images.loadFromReference (absolute (png, 1), 1);
    auto jpegHandle = images.loadFromReference (absolute (jpegFile, 1), 1);
    auto mapHandle = maps.loadFromReference (absolute (mapFile, 2), 1);
    auto midiHandle = midis.loadFromReference (absolute (midiFile, 3), 1);
    auto textHandle = texts.loadFromReference (absolute (textFile, 10), 1);

    const auto imageBlock = write (images);
    const auto mapBlock = write (maps);
    const auto midiBlock = write (midis);
    const auto textBlock = write (texts);

    // The JPEG is smaller than its PNG: its own bytes are the chunk.
    {
        ImagePool restored (&mc, &handler);
        restored.setUseSharedCache (false);
        restore (restored, imageBlock);
        // createInputStream() returns a new stream that the caller must delete, hence the
        // unique_ptr.
        std::unique_ptr<juce::MemoryInputStream> chunk (restored.getDataProvider()->createInputStream (jpegHandle.getReference()));
        ASSERT_NE (chunk, nullptr);
        juce::MemoryBlock fileBytes;
        ASSERT_TRUE (jpegFile.loadFileAsData (fileBytes));
        // Comparing bytes, not pixels, shows that the JPEG was stored as it is; encoding it again
        // would lose quality and change the data.
        EXPECT_EQ (juce::MemoryBlock (chunk->getData(), chunk->getDataSize()), fileBytes);

        const auto back = restored.loadFromReference (absolute (png, 1), 0);
        ASSERT_NE (back.get(), nullptr);
        EXPECT_EQ (back.getData()->getWidth(), 64);
        EXPECT_EQ (back.getData()->getPixelAt (32, 16), pngHandle.getData()->getPixelAt (32, 16));
        EXPECT_EQ (back.getAdditionalData()["Size"].toString(), "64 px x 32 px");
        EXPECT_EQ (restored.loadFromReference (absolute (jpegFile, 1), 0).getData()->getWidth(), 300);
    }

    {
        SampleMapPool restored (&mc, &handler);
        restore (restored, mapBlock);
        const auto back = restored.loadFromReference (absolute (mapFile, 2), 0);
        ASSERT_NE (back.get(), nullptr);
        // Compares type, properties and children. The plain == of ValueTree asks whether both
        // refer to the same shared data, which is false for a tree that was read back.
        EXPECT_TRUE (back.getData()->isEquivalentTo (*mapHandle.getData()));
        EXPECT_EQ (back.getAdditionalData()["Sample Mode"].toString(), "Monolith");

        // The stored properties come first, then "ID", "HashCode", "ChunkStart", "ChunkEnd".
        const auto item = restored.getDataProvider()->getIndex().getChild (0);
        // With "ID" in first place, the item has no stored properties in front of it, so the
        // "Sample Mode" checked above does not come from the index.
        EXPECT_EQ (item.getPropertyName (0).toString(), "ID");
        EXPECT_EQ (item["ID"].toString(), mapFile.getFullPathName());
        EXPECT_EQ (item.getPropertyName (item.getNumProperties() - 1).toString(), "ChunkEnd");
    }

    {
        MidiFilePool restored (&mc, &handler);
        restore (restored, midiBlock);
        const auto back = restored.loadFromReference (absolute (midiFile, 3), 0);
        ASSERT_NE (back.get(), nullptr);
        const auto& a = midiHandle.getData()->getFile();
        const auto& b = back.getData()->getFile();
        ASSERT_EQ (b.getNumTracks(), a.getNumTracks());
        EXPECT_EQ (b.getTimeFormat(), 960);
        // Must hold before the loop, which walks the restored track with the original's event
        // count.
        ASSERT_EQ (b.getTrack (0)->getNumEvents(), a.getTrack (0)->getNumEvents());
        for (int i = 0; i < a.getTrack (0)->getNumEvents(); ++i)
            EXPECT_EQ (b.getTrack (0)->getEventPointer (i)->message.getTimeStamp(),
                       a.getTrack (0)->getEventPointer (i)->message.getTimeStamp());
    }

    {
        TextFilePool restored (&mc, &handler);
        restore (restored, textBlock);
        const auto back = restored.loadFromReference (absolute (textFile, 10), 0);
        ASSERT_NE (back.get(), nullptr);
        EXPECT_EQ (back.getData()->getFile(), textHandle.getData()->getFile());
    }
}

TEST_F (PoolDataFixture, RestoringReadsOnlyTheIndexAndAnEmptyPoolIs28Bytes)
{
    MidiFilePool pool (&mc, &handler);
    // The returned handles are dropped at once, yet all twenty items are written, so with flag 1
    // the pool itself keeps its entries. The 200 passed to each file makes the payload large
    // beside the index, which the quarter-size check below relies on.
    for (int i = 0; i < 20; ++i)
        pool.loadFromReference (absolute (test::writeMidi (temp.dir.getChildFile ("m" + juce::String (i) + ".mid"), 200), 3), 1);
    const auto block = write (pool);

    MidiFilePool restored (&mc, &handler);
    auto* stream = new CountingStream (block);
    // Copied before the stream is handed over, because the stream may not be used afterwards.
    const auto bytesRead = stream->bytesRead;
    ASSERT_TRUE (restored.getDataProvider()->restorePool (stream).wasOk());

    // The data starts with the length of the compressed index as a little-endian 64-bit number;
    // the index follows and then the items' chunks.
    const auto indexLength = (int) juce::ByteOrder::littleEndianInt64 (block.getData());
    // Eight bytes of length plus the index, each read once, and not one byte of a chunk.
    EXPECT_EQ (bytesRead->load(), 8 + indexLength);
    EXPECT_LT (bytesRead->load(), (int) block.getSize() / 4);
    EXPECT_EQ (restored.getNumLoadedFiles(), 0);
    EXPECT_EQ (restored.getDataProvider()->getEmbeddedReferences().size(), 20);

    // One item loaded: it comes first, the other nineteen after it, each once.
    const auto third = restored.getDataProvider()->getEmbeddedReferences()[2];
    ASSERT_NE (restored.loadFromReference (third, 1).get(), nullptr);
    const auto all = restored.getListOfAllReferences();
    ASSERT_EQ (all.size(), 20);
    // The loaded item moves to the front. If it were also listed as an embedded one, the size
    // would be 21.
    EXPECT_EQ (all[0], third);

    MidiFilePool empty (&mc, &handler);
    const auto emptyBlock = write (empty);
    // Eight bytes of length and a 20-byte compressed index without items.
    EXPECT_EQ (emptyBlock.getSize(), 28u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (emptyBlock.getData()), 20);
    restore (empty, emptyBlock);
    EXPECT_TRUE (empty.getDataProvider()->getEmbeddedReferences().isEmpty());
}

/** A pool data stream with one text item whose chunk bounds are given. */
juce::MemoryBlock textPoolData (juce::int64 chunkStart, juce::int64 chunkEnd, const juce::String& payload)
{
    // Builds the layout by hand: one item in the index, compressed, behind its length, and then
    // the payload. The item's hash is that of its ID, as for a written pool.
    juce::ValueTree index ("PoolData");
    juce::ValueTree item ("Item");
    item.setProperty ("ID", "{PROJECT_FOLDER}a.js", nullptr);
    item.setProperty ("HashCode", juce::String ("{PROJECT_FOLDER}a.js").hashCode64(), nullptr);
    // The bounds go in unchecked, so a test can pass wrong ones. They count from the start of the
    // payload, not of the stream.
    item.setProperty ("ChunkStart", chunkStart, nullptr);
    item.setProperty ("ChunkEnd", chunkEnd, nullptr);
    index.appendChild (item, nullptr);

    juce::MemoryBlock frame;
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>>().compress (index, frame);
    juce::MemoryOutputStream out;
    out.writeInt64 ((juce::int64) frame.getSize());
    out.write (frame.getData(), frame.getSize());
    // writeString() adds a zero byte, so "hello" takes 6 bytes and the bounds 0 and 6 cover it
    // exactly.
    out.writeString (payload);
    return out.getMemoryBlock();
}

TEST_F (PoolDataFixture, AChunkEndPastTheStreamYieldsTheRemainingBytes)
{
    TextFilePool pool (&mc, &handler);
    // The chunk claims 1000 bytes where only 6 are left. That is no damage: the restore succeeds
    // and the chunk is cut to what is there.
    restore (pool, textPoolData (0, 1000, "hello"));

    const PoolReference r (&pool, "{PROJECT_FOLDER}a.js", 10);
    std::unique_ptr<juce::MemoryInputStream> chunk (pool.getDataProvider()->createInputStream (r));
    ASSERT_NE (chunk, nullptr);
    EXPECT_EQ (chunk->getDataSize(), 6u); // "hello" and its zero byte

    // A chunk that starts at the end gives nothing; so does a name the index lacks.
    restore (pool, textPoolData (6, 10, "hello"));
    // The payload is 6 bytes long, so a chunk from 6 to 10 has nothing in it. The second restore
    // replaced the index of the first, and the same reference now gives no stream.
    EXPECT_EQ (pool.getDataProvider()->createInputStream (r), nullptr);
    EXPECT_EQ (pool.getDataProvider()->createInputStream (PoolReference (&pool, "other", 10)), nullptr);
    // No stream means no entry: the handle is empty and does not hold an empty text.
    EXPECT_EQ (pool.loadFromReference (r, 0).get(), nullptr);
}

TEST_F (PoolDataFixture, DamagedStreamsFailAndLeaveNoEmbeddedItems)
{
    const auto good = textPoolData (0, 6, "hello");
    const auto frameLength = (size_t) juce::ByteOrder::littleEndianInt64 (good.getData());

    // Replaces only the eight length bytes and leaves the rest of a good stream as it was. The
    // block is copied first, so each case starts from undamaged data.
    auto withLength = [&] (juce::int64 length) {
        auto copy = good;
        std::memcpy (copy.getData(), &length, 8);
        return copy;
    };
    auto truncated = [&] (size_t size) { return juce::MemoryBlock (good.getData(), size); };
    // Starts at byte 12, after the 8 length bytes and the 4-byte mark that opens a zstd frame. The
    // data still looks like a frame, and the damage lies inside it.
    auto garbled = [&] {
        auto copy = good;
        for (size_t i = 12; i < 8 + frameLength; ++i)
            copy[i] = (char) (copy[i] ^ 0x5a);
        return copy;
    };

    // The first five cases break the length or the frame. The last two have a sound frame whose
    // item has impossible bounds, so restoring has to check the items too. A length equal to the
    // whole stream is 8 too many, as the length field itself takes 8 bytes.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "shorter than the length field", truncated (5) },
        { "index truncated", truncated (8 + frameLength / 2) },
        { "length beyond the stream", withLength ((juce::int64) good.getSize()) },
        { "negative length", withLength (-4) },
        { "garbled frame", garbled() },
        { "chunk starting above its end", textPoolData (6, 2, "hello") },
        { "negative chunk start", textPoolData (-3, 2, "hello") },
    };

    for (const auto& [what, data] : cases)
    {
        SCOPED_TRACE (what);
        TextFilePool pool (&mc, &handler);
        // The pool first takes good data, so the checks below show that a failed restore clears
        // the old index; in a fresh pool they would pass without it.
        ASSERT_TRUE (pool.getDataProvider()->restorePool (new juce::MemoryInputStream (good, true)).wasOk());
        ASSERT_EQ (pool.getDataProvider()->getEmbeddedHashCodes().size(), 1);

        const auto result = pool.getDataProvider()->restorePool (new juce::MemoryInputStream (data, true));
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().startsWith ("The pool data is damaged: ")) << result.getErrorMessage();
        EXPECT_TRUE (pool.getDataProvider()->getEmbeddedHashCodes().isEmpty());
        EXPECT_TRUE (pool.getDataProvider()->getEmbeddedReferences().isEmpty());
        // A lookup by reference must fail as well, not only the lists be empty.
        EXPECT_EQ (pool.getDataProvider()->createInputStream (PoolReference (&pool, "{PROJECT_FOLDER}a.js", 10)), nullptr);
    }
}

TEST_F (PoolDataFixture, AThreadAskedToExitGetsAborted)
{
    TextFilePool pool (&mc, &handler);
    for (int i = 0; i < 3; ++i)
    {
        const auto f = temp.dir.getChildFile ("t" + juce::String (i) + ".js");
        ASSERT_TRUE (f.replaceWithText ("x"));
        pool.loadFromReference (absolute (f, 10), 1);
    }

    // The write has to run on a juce::Thread, since the request to stop belongs to the thread that
    // does the writing.
    struct Writer : public juce::Thread
    {
        explicit Writer (TextFilePool& p) : juce::Thread ("Pool Writer"), pool (p) {}
        void run() override
        {
            // The thread asks itself to stop before it writes, so the abort does not depend on
            // timing.
            signalThreadShouldExit();
            result = pool.getDataProvider()->writePoolData (new juce::MemoryOutputStream (block, false), nullptr);
        }
        TextFilePool& pool;
        juce::MemoryBlock block;
        // Starts as ok, so a write that never ran would fail the check for "Aborted".
        juce::Result result = juce::Result::ok();
    } writer (pool);

    writer.startThread();
    ASSERT_TRUE (writer.waitForThreadToExit (5000));
    EXPECT_EQ (writer.result.getErrorMessage(), "Aborted");
    EXPECT_EQ (writer.block.getSize(), 0u);

    // Written to a file: an aborted write leaves the old file, a finished one replaces it.
    const auto target = temp.dir.getChildFile ("ScriptResources.dat");
    // Puts known content in the target, so the test can tell an untouched file from a replaced
    // one.
    ASSERT_TRUE (target.replaceWithText ("old"));

    struct FileWriter : public juce::Thread
    {
        FileWriter (TextFilePool& p, const juce::File& f) : juce::Thread ("Pool File Writer"), pool (p), file (f) {}
        void run() override
        {
            signalThreadShouldExit();
            result = pool.getDataProvider()->writePoolFile (file, nullptr);
        }
        TextFilePool& pool;
        juce::File file;
        juce::Result result = juce::Result::ok();
    } fileWriter (pool, target);

    fileWriter.startThread();
    ASSERT_TRUE (fileWriter.waitForThreadToExit (5000));
    EXPECT_EQ (fileWriter.result.getErrorMessage(), "Aborted");
    EXPECT_EQ (target.loadFileAsString(), "old");
    // The four are t0.js, t1.js, t2.js and ScriptResources.dat; a leftover would be the fifth.
    EXPECT_EQ (temp.dir.getNumberOfChildFiles (juce::File::findFiles), 4) << "no temporary file is left";

    double progress = -1.0;
    // Runs on the test's own thread, which nobody asked to stop, so this write finishes.
    ASSERT_TRUE (pool.getDataProvider()->writePoolFile (target, &progress).wasOk());
    // Progress is reported as entries done before the current one: 0, 1/3 and 2/3 for three
    // entries. It does not reach 1.
    EXPECT_DOUBLE_EQ (progress, 2.0 / 3.0);
    TextFilePool restored (&mc, &handler);
    EXPECT_TRUE (restored.getDataProvider()->restorePool (new juce::FileInputStream (target)).wasOk());
    EXPECT_EQ (restored.getDataProvider()->getEmbeddedReferences().size(), 3);
}

/** The metadata that loadAudioFileWithMetadata reads from a file JUCE wrote. */
juce::var readMetadata (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AudioBuffer<float> buffer;
    juce::var metadata;
    // The result is not looked at. A refused file leaves the metadata void, and its fields then
    // read as false and 0, much like a file without a loop; the AIFF cases also check the sample
    // rate, which tells the two apart.
    loadAudioFileWithMetadata (formats, new juce::FileInputStream (file), 0, buffer, &metadata);
    return metadata;
}

juce::File writeAiff (const juce::File& file, const juce::StringPairArray& metadata)
{
    // A juce::FileOutputStream appends to an existing file, so without this the second case would
    // be written behind the first.
    file.deleteFile();
    juce::AiffAudioFormat aiff;
    // The writer owns the file stream. Both are gone when this function returns, so the caller
    // opens a finished file.
    std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, metadata, 0));
    // 4000 silent samples; this is the length to which a loop end of 9000 is cut.
    juce::AudioBuffer<float> buffer (1, 4000);
    buffer.clear();
    writer->writeFromAudioSampleBuffer (buffer, 0, 4000);
    return file;
}

// An AIFF loop does not hold positions but the identifiers of two markers. Cue 1 lies at start and
// cue 2 at end, and the loop at the bottom names 1 and 2.
juce::StringPairArray aiffLoop (const char* type, int start, int end)
{
    juce::StringPairArray m;
    m.set ("MidiUnityNote", "60");
    m.set ("NumCuePoints", "2");
    m.set ("NumCueLabels", "2");
    m.set ("Cue0Identifier", "1");
    m.set ("Cue0Offset", juce::String (start));
    m.set ("CueLabel0Identifier", "1");
    m.set ("Cue1Identifier", "2");
    m.set ("Cue1Offset", juce::String (end));
    m.set ("CueLabel1Identifier", "2");
    m.set ("Loop0Type", type);
    m.set ("Loop0StartIdentifier", "1");
    m.set ("Loop0EndIdentifier", "2");
    return m;
}

TEST_F (PoolDataFixture, LoopMetadataOfAiffAndWavFiles)
{
    // JUCE writes a forward AIFF sustain loop with play mode 1, so 1 and 2 are the looping modes.
    struct AiffCase
    {
        const char* type;
        int start, end;
        bool enabled;
        int expectedStart, expectedEnd;
    };
    // The positions are reported even when the loop is off. It is on only for play modes 1 and 2
    // with an end above the start, so 1500..1500 is off in spite of mode 1.
    const AiffCase aiffCases[] = {
        { "1", 1000, 2000, true, 1000, 2000 },
        { "2", 1000, 2000, true, 1000, 2000 },
        { "0", 1000, 2000, false, 1000, 2000 },
        { "1", 1500, 1500, false, 1500, 1500 },
        { "1", 1000, 9000, true, 1000, 4000 }, // clamped to the length
    };

    for (const auto& c : aiffCases)
    {
        SCOPED_TRACE (juce::String ("AIFF type ") + c.type + " " + juce::String (c.start) + " .. " + juce::String (c.end));
        const auto m = readMetadata (writeAiff (temp.dir.getChildFile ("loop.aif"), aiffLoop (c.type, c.start, c.end)));
        EXPECT_EQ ((bool) m["LoopEnabled"], c.enabled);
        EXPECT_EQ ((int) m["LoopStart"], c.expectedStart);
        EXPECT_EQ ((int) m["LoopEnd"], c.expectedEnd);
        EXPECT_EQ ((double) m["SampleRate"], 44100.0);
    }

    const auto plain = readMetadata (writeAiff (temp.dir.getChildFile ("plain.aif"), {}));
    EXPECT_FALSE ((bool) plain["LoopEnabled"]);
    EXPECT_EQ ((int) plain["LoopEnd"], 0);

    struct WavCase
    {
        int start, end;
        bool enabled;
    };
    // The file has 1000 samples. In the last case the end is cut from 5000 to 1000, which equals
    // the start, so the loop is empty and off.
    const WavCase wavCases[] = { { 100, 900, true }, { 0, 0, false }, { 1000, 5000, false } };

    for (const auto& c : wavCases)
    {
        SCOPED_TRACE ("WAV " + juce::String (c.start) + " .. " + juce::String (c.end));
        juce::StringPairArray m;
        m.set ("NumSampleLoops", "1");
        m.set ("Loop0Start", juce::String (c.start));
        m.set ("Loop0End", juce::String (c.end));
        m.set ("Loop0Type", "0");
        const auto read = readMetadata (test::writeWave (temp.dir.getChildFile ("loop.wav"), 1, 1000, 44100.0, m));
        EXPECT_EQ ((bool) read["LoopEnabled"], c.enabled);
        EXPECT_EQ ((int) read["LoopEnd"], juce::jmin (c.end, 1000));
    }
}

/** A pool data stream of n texts whose items carry the four audio-file properties, as written
    by hand: nine elements an item, as an audio pool's. */
juce::MemoryBlock manyTextItems (int n)
{
    // Each item is one node with eight properties, which makes the nine elements. The four audio
    // properties go in before "ID", where a written index has its stored properties.
    juce::ValueTree index ("PoolData");
    juce::MemoryOutputStream payload;

    for (int i = 0; i < n; ++i)
    {
        const auto reference = "{PROJECT_FOLDER}t" + juce::String (i) + ".js";
        juce::ValueTree item ("Item");
        item.setProperty ("SampleRate", 44100.0, nullptr);
        item.setProperty ("LoopEnabled", false, nullptr);
        item.setProperty ("LoopStart", 0, nullptr);
        item.setProperty ("LoopEnd", 0, nullptr);
        item.setProperty ("ID", reference, nullptr);
        item.setProperty ("HashCode", reference.hashCode64(), nullptr);
        // The payload size before and after the text gives the chunk's bounds. Items 0 to 9 take 2
        // bytes each, a digit and a zero byte, so item 10 spans 20 to 23.
        item.setProperty ("ChunkStart", (juce::int64) payload.getDataSize(), nullptr);
        payload.writeString (juce::String (i));
        item.setProperty ("ChunkEnd", (juce::int64) payload.getDataSize(), nullptr);
        index.appendChild (item, nullptr);
    }

    // A fast level: the reader takes a frame of any level.
    juce::MemoryOutputStream tree;
    index.writeToStream (tree);
    // The block gets the largest size zstd may need, so the target cannot be too small; it is then
    // cut to the size that was used.
    juce::MemoryBlock frame (ZSTD_compressBound (tree.getDataSize()));
    frame.setSize (ZSTD_compress (frame.getData(), frame.getSize(), tree.getData(), tree.getDataSize(), 1));
    juce::MemoryOutputStream out;
    out.writeInt64 ((juce::int64) frame.getSize());
    // Writes the bare bytes without a length of their own, so the length written above is the only
    // one in front of the frame.
    out << frame;
    out << payload.getMemoryBlock();
    return out.getMemoryBlock();
}

TEST_F (PoolDataFixture, APoolOf200000ItemsWritesAndRestores)
{
    constexpr int n = 200000; // 1.8 million elements in the index
    TextFilePool source (&mc, &handler);
    // Starting from a stream built in memory spares the test 200000 files on disk.
    restore (source, manyTextItems (n));
    // Restoring alone loads no item, so all of them are loaded before the pool is written again.
    source.loadAllEmbeddedFiles();
    ASSERT_EQ (source.getNumLoadedFiles(), n);

    const auto written = write (source);
    TextFilePool restored (&mc, &handler);
    restore (restored, written);
    ASSERT_EQ (restored.getDataProvider()->getEmbeddedReferences().size(), n);

    // Each text is the item's own number, so reading "199999" shows that the last chunk's bounds
    // survived both trips.
    const auto last = restored.loadFromReference (PoolReference (&mc, "{PROJECT_FOLDER}t" + juce::String (n - 1) + ".js", 10), 1);
    ASSERT_NE (last.getData(), nullptr);
    EXPECT_EQ (last.getData()->getFile(), juce::String (n - 1));
    EXPECT_EQ ((double) last.getAdditionalData()["SampleRate"], 44100.0);
}

// Loading every embedded item gives what loading each embedded reference in turn gives: an id
// the index holds twice is its first item, an entry loaded before stays the one its holders have,
// and the stored properties come with each item.
TEST_F (PoolDataFixture, LoadingEveryEmbeddedItemMatchesLoadingEachReference)
{
    // The extra byte is the closing zero, which a stored text carries as well.
    auto text = [] (const char* t) { return juce::MemoryBlock (t, std::strlen (t) + 1); };
    const auto data = createPoolData ({ { "{PROJECT_FOLDER}a.js", text ("A") },
                                        { "{PROJECT_FOLDER}b.js", text ("B") },
                                        { "{PROJECT_FOLDER}a.js", text ("second A") },
                                        { "{PROJECT_FOLDER}c.js", text ("C") } });

    TextFilePool all (&mc, &handler), each (&mc, &handler);
    restore (all, data);
    restore (each, data);

    // Loads b.js before the rest. Its entry must survive loadAllEmbeddedFiles(), and it explains
    // the order checked below: b.js first, then a.js and c.js as the index has them, with the
    // second a.js skipped.
    const auto early = all.loadFromReference (PoolReference (&mc, "{PROJECT_FOLDER}b.js", 10), 1);
    ASSERT_NE (early.get(), nullptr);
    all.loadAllEmbeddedFiles();

    for (const auto& r : each.getDataProvider()->getEmbeddedReferences())
        each.loadFromReference (r, 1);

    ASSERT_EQ (all.getNumLoadedFiles(), 3);
    ASSERT_EQ (each.getNumLoadedFiles(), 3);
    EXPECT_EQ (all.getReferenceStrings(), juce::StringArray ({ "{PROJECT_FOLDER}b.js", "{PROJECT_FOLDER}a.js", "{PROJECT_FOLDER}c.js" }));
    // The same address means that the entry held by early was kept and not loaded a second time.
    EXPECT_EQ (all.getWeakHandle (PoolReference (&mc, "{PROJECT_FOLDER}b.js", 10)).get(), early.get());

    for (const auto* name : { "{PROJECT_FOLDER}a.js", "{PROJECT_FOLDER}b.js", "{PROJECT_FOLDER}c.js" })
    {
        const PoolReference r (&mc, name, 10);
        const auto a = all.getWeakHandle (r), e = each.getWeakHandle (r);
        ASSERT_NE (a.getData(), nullptr) << name;
        ASSERT_NE (e.getData(), nullptr) << name;
        EXPECT_EQ (a.getData()->getFile(), e.getData()->getFile()) << name;
    }
    // The loop above would also pass if both pools had taken "second A", so the text itself is
    // checked here.
    EXPECT_EQ (all.getWeakHandle (PoolReference (&mc, "{PROJECT_FOLDER}a.js", 10)).getData()->getFile(), "A");

    // Stored properties of every item, by position.
    TextFilePool stored (&mc, &handler);
    restore (stored, manyTextItems (20));
    stored.loadAllEmbeddedFiles();
    ASSERT_EQ (stored.getNumLoadedFiles(), 20);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ ((double) stored.getAdditionalDataAt (i)["SampleRate"], 44100.0) << i;
        // The item's bookkeeping, such as its ID, is not part of the additional data.
        EXPECT_FALSE (stored.getAdditionalDataAt (i).hasProperty ("ID")) << i;
        EXPECT_EQ (stored.getReference (i).getReferenceString(), "{PROJECT_FOLDER}t" + juce::String (i) + ".js");
    }
}

TEST_F (PoolDataFixture, TheWriterRefusesAnIndexTheReaderWouldRefuseAndKeepsTheOldFile)
{
    // An entry whose additional data has more properties than a node may carry when read back.
    const auto png = test::writePng (temp.dir.getChildFile ("Images/a.png"), 4, 4);
    ImagePool pool (&mc, &handler);
    pool.setUseSharedCache (false);
    const auto handle = pool.loadFromReference (absolute (png, 1), 1);
    ASSERT_NE (handle.get(), nullptr);

    // getDynamicObject() gives the object the entry itself refers to, not a copy, so the 1100
    // properties added here are what the writer finds in the pool.
    auto* metadata = handle.get()->additionalData.getDynamicObject();
    ASSERT_NE (metadata, nullptr);
    for (int i = 0; i < 1100; ++i)
        metadata->setProperty ("p" + juce::String (i), i);

    const auto target = temp.dir.getChildFile ("ImageResources.dat");
    ASSERT_TRUE (target.replaceWithText ("old"));
    const auto result = pool.getDataProvider()->writePoolFile (target, nullptr);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("The pool index cannot be written, it would not be read back: ")) << result.getErrorMessage();
    EXPECT_EQ (target.loadFileAsString(), "old");
}

TEST_F (PoolDataFixture, AnAudioItemWhoseHeaderLiesIsRefusedWithoutABufferOfItsClaim)
{
    juce::AudioBuffer<float> audio (1, 5000);
    // A wave and not silence, so comparing one sample of the intact case means something.
    for (int i = 0; i < 5000; ++i)
        audio.setSample (0, i, 0.3f * std::sin ((float) i * 0.01f));

    juce::MemoryOutputStream chunk;
    PoolBase::DataProvider::Compressor codec;
    codec.writeAudio (chunk, audio, {});
    const auto flac = chunk.getMemoryBlock();

    struct Case
    {
        const char* label;
        juce::uint64 frames;
        const char* reason;
    };

    // One frame too many is close enough to the truth that the shortfall is reported against the
    // claimed 5001 frames. The two huge counts are refused with another message. 2^36 - 1 is the
    // largest number the 36-bit field can hold.
    const Case cases[] = {
        { "intact", 5000, "" },
        { "one frame more", 5001, "of the 5001 frames" },
        { "100000000 frames", 100000000, "more than" },
        { "2^36 - 1 frames", ((juce::uint64) 1 << 36) - 1, "more than" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto bytes = flac;
        // The first 8 bytes are FLAC's marker and the header of the first block. In the stream
        // info that follows, the block and frame sizes take 10 bytes and the rate, channels and
        // sample width 28 bits, so the frame count starts in the lower half of byte 13.
        auto* b = static_cast<juce::uint8*> (bytes.getData()) + 8 + 13;
        // Keeps the upper four bits, which still belong to the sample width, and puts the count's
        // top four bits below them. The loop writes the other 32 bits, highest byte first: 5001
        // becomes 0 and then 00 00 13 89.
        b[0] = (juce::uint8) ((b[0] & 0xf0) | ((c.frames >> 32) & 0x0f));
        for (int i = 0; i < 4; ++i)
            b[1 + i] = (juce::uint8) (c.frames >> (24 - 8 * i));

        juce::AudioBuffer<float> target;
        const auto r = codec.readAudio (new juce::MemoryInputStream (bytes, true), target);

        if (juce::String (c.reason).isEmpty())
        {
            ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
            ASSERT_EQ (target.getNumSamples(), 5000);
            EXPECT_NEAR (target.getSample (0, 1234), audio.getSample (0, 1234), 1.0e-6);
        }
        else
        {
            EXPECT_TRUE (r.getErrorMessage().contains (c.reason)) << r.getErrorMessage();
            // The target stays empty, so no samples are left behind from a refused item.
            EXPECT_EQ (target.getNumSamples(), 0);
        }
    }
}
} // namespace poolDataTest
