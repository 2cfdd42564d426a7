/*
 * Tests the streaming zstd classes by writing through ZstdOutputStream into memory and reading
 * back through ZstdInputStream. RecordingStream stands in as the destination where a test has to
 * make writes fail or count flush calls, and readAll() is the shared way from compressed bytes
 * back to content. Errors surface in two ways: a refused write comes back as false, while
 * undecodable input throws a juce::String.
 */
#include "codec/zstd/ZCompressor.h"
#include "codec/zstd/ZstdInputStream.h"
#include "codec/zstd/ZstdOutputStream.h"

#include <gtest/gtest.h>
#include <zstd.h>

namespace
{
juce::MemoryBlock noisyText (size_t size)
{
    // Compressible but not trivially so: words from a small vocabulary in random order.
    const char* words[] = { "sample ", "voice ", "chain ", "gain ", "reverb ", "attack ", "loop ", "\n" };
    // The fixed seed gives the same text on every run, so size checks on the compressed result are
    // repeatable.
    juce::Random r (42);
    juce::MemoryOutputStream out;

    while (out.getDataSize() < size)
        out << words[r.nextInt (8)];

    // The loop stops at or just past the size, and the copy cuts the last word short, so the block
    // has exactly the size asked for.
    return juce::MemoryBlock (out.getData(), size);
}

// Records every write it receives; can be told to refuse writes.
class RecordingStream : public juce::OutputStream
{
public:
    // Both arguments are held by reference: the test keeps the data and the switch in its own
    // hands after giving the stream away, and both must outlive it.
    RecordingStream (juce::MemoryOutputStream& target, bool& refuse) : data (target), refuseWrites (refuse) {}
    void flush() override { ++flushes; }
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return (juce::int64) data.getDataSize(); }
    bool write (const void* bytes, size_t numBytes) override
    {
        ++writes;
        // The bytes are stored even when the write is about to be refused, so a refusal changes
        // the answer but leaves no gap in the data.
        data.write (bytes, numBytes);
        return ! refuseWrites;
    }

    juce::MemoryOutputStream& data;
    bool& refuseWrites;
    int writes = 0, flushes = 0;
};

juce::MemoryBlock readAll (const juce::MemoryBlock& compressed, int pieceSize)
{
    zstd::ZstdInputStream in (new juce::MemoryInputStream (compressed, true));
    juce::MemoryOutputStream out;
    juce::HeapBlock<char> piece (pieceSize);

    while (! in.isExhausted())
    {
        const auto n = in.read (piece, pieceSize);
        EXPECT_GE (n, 0);
        out.write (piece, (size_t) n);

        // A read of zero bytes ends the loop even if the stream doesn't call itself exhausted, so
        // truncated input can't make it spin forever.
        if (n == 0)
            break;
    }

    return out.getMemoryBlock();
}

TEST (ZstdStreams, WrittenPiecesBecomeOneFrameThatReadsBack)
{
    const auto content = noisyText (700000);
    juce::MemoryOutputStream compressed;
    bool refuse = false;

    {
        zstd::ZstdOutputStream out (new RecordingStream (compressed, refuse));
        const auto* bytes = static_cast<const char*> (content.getData());
        size_t at = 0;

        // Small, odd and larger-than-buffer writes.
        for (size_t piece : { (size_t) 1, (size_t) 17, (size_t) 4096, (size_t) 300000, (size_t) 77 })
        {
            ASSERT_TRUE (out.write (bytes + at, piece));
            at += piece;
        }

        // The pieces above add up to 304191 bytes, which leaves 395809 for this last write.
        ASSERT_TRUE (out.write (bytes + at, content.getSize() - at));
        // The position counts compressed bytes that reached the destination, not content bytes
        // taken in. For 700000 bytes of content it must stay below 233333.
        EXPECT_EQ (out.getPosition(), (juce::int64) compressed.getDataSize());
        EXPECT_LT (out.getPosition(), (juce::int64) content.getSize() / 3);
        out.flush();
    }

    const auto frame = compressed.getMemoryBlock();
    // zstd measures the first frame only, so equal sizes rule out both a second frame and stray
    // bytes after it.
    EXPECT_EQ (ZSTD_findFrameCompressedSize (frame.getData(), frame.getSize()), frame.getSize()) << "one complete frame";

    // One byte at a time, a middling size, and 1048576, which is more than the whole content and
    // so asks for everything in one read.
    for (int pieceSize : { 1, 1000, 1 << 20 })
    {
        SCOPED_TRACE (pieceSize);
        EXPECT_EQ (readAll (frame, pieceSize), content);
    }

    // JUCE's whole-stream helpers must see the whole content, not the compressed length.
    zstd::ZstdInputStream in (new juce::MemoryInputStream (frame, true));
    juce::MemoryBlock viaHelper;
    in.readIntoMemoryBlock (viaHelper);
    EXPECT_EQ (viaHelper, content);
    EXPECT_TRUE (in.isExhausted());

    // A streamed frame does not record its content size, so the one-call wrapper refuses it.
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    juce::MemoryBlock expanded;
    EXPECT_EQ (compressor.expand (frame, expanded).getErrorMessage(), "Can't resolve content size");
}

TEST (ZstdStreams, ReadingIntoABlockAppendsTheCountAskedForAcrossPieces)
{
    // Longer than two of the pieces the stream gathers its content in (1 MB).
    const auto content = noisyText (2500000);
    juce::MemoryBlock frame;
    ASSERT_TRUE (zstd::ZCompressor<zstd::NoDictionaryProvider<void>>().compress (content, frame).wasOk());

    const juce::MemoryBlock before ("kept", 4);
    const auto whole = (ssize_t) content.getSize();

    // The counts sit on and beside the 1048576 byte piece boundary, on two full pieces, and around
    // the end of the content. They are signed because -1 asks for everything.
    for (ssize_t count : { (ssize_t) -1, (ssize_t) 0, (ssize_t) 1, (ssize_t) 1048575, (ssize_t) 1048576, (ssize_t) 1048577,
                           (ssize_t) 2097152, whole - 1, whole, whole + 1 })
    {
        SCOPED_TRACE (count);
        zstd::ZstdInputStream in (new juce::MemoryInputStream (frame, false));
        auto block = before;
        // A count past the end is cut to what exists: 2500001 gives 2500000, as does -1, while 0
        // adds nothing and leaves "kept" alone.
        const auto expected = count < 0 || count > whole ? (size_t) whole : (size_t) count;

        EXPECT_EQ (in.readIntoMemoryBlock (block, count), expected);
        juce::MemoryBlock wanted (before);
        wanted.append (content.getData(), expected);
        EXPECT_EQ (block, wanted);
    }
}

TEST (ZstdStreams, EmptyWritesAndFailingDestinations)
{
    juce::MemoryOutputStream compressed;
    bool refuse = false;
    // The plain pointer is kept to read the flush count later, while out still exists.
    auto* recorder = new RecordingStream (compressed, refuse);
    zstd::ZstdOutputStream out (recorder);

    ASSERT_TRUE (out.write ("x", 1));
    const auto sizeAfterFirst = compressed.getDataSize();

    // Nothing new reaches the destination; its answer for an empty write comes back.
    EXPECT_TRUE (out.write (nullptr, 0));
    EXPECT_EQ (compressed.getDataSize(), sizeAfterFirst);
    refuse = true;
    EXPECT_FALSE (out.write (nullptr, 0));
    // The write reports failure, yet the recorder has kept its bytes, which is why "abc" turns up
    // in the content read back at the end.
    EXPECT_FALSE (out.write ("abc", 3));
    refuse = false;

    EXPECT_FALSE (out.setPosition (0));
    EXPECT_FALSE (out.setPosition (1));

    out.flush();
    const auto sizeAfterFlush = compressed.getDataSize();
    out.flush();
    EXPECT_EQ (compressed.getDataSize(), sizeAfterFlush) << "a second flush adds nothing";
    EXPECT_EQ (recorder->flushes, 0) << "flush does not flush the destination";

    EXPECT_EQ (readAll (compressed.getMemoryBlock(), 64), juce::MemoryBlock ("xabc", 4));
}

TEST (ZstdStreams, UnflushedStreamLeavesReadableBlocks)
{
    const auto content = noisyText (50000);
    juce::MemoryOutputStream compressed;
    bool refuse = false;
    int destinationFlushes = 0;

    {
        auto* recorder = new RecordingStream (compressed, refuse);
        zstd::ZstdOutputStream out (recorder);
        ASSERT_TRUE (out.write (content.getData(), content.getSize()));
        // Copied before the scope ends, so the count covers the write alone and the recorder isn't
        // touched after out is gone.
        destinationFlushes = recorder->flushes;
    }

    EXPECT_EQ (destinationFlushes, 0);
    // No flush() was called, yet all 50000 bytes must come back: a written block has to be
    // decodable without the explicit end of the frame.
    EXPECT_EQ (readAll (compressed.getMemoryBlock(), 4096), content);
}

TEST (ZstdStreams, InputRefusesSeekingAndThrowsZstdErrors)
{
    juce::MemoryBlock frame;

    {
        // The scope matters: a MemoryOutputStream may leave its block larger than the data until
        // it is flushed or destroyed, and the position check below needs the exact frame size.
        zstd::ZstdOutputStream out (new juce::MemoryOutputStream (frame, false));
        out << "some content";
        out.flush();
    }

    zstd::ZstdInputStream in (new juce::MemoryInputStream (frame, true));
    EXPECT_FALSE (in.setPosition (0));
    EXPECT_EQ (in.getTotalLength(), -1);
    char buffer[64] {};
    EXPECT_EQ (in.read (buffer, 4), 4);
    EXPECT_EQ (juce::String (buffer, 4), "some");
    // Only four content bytes were handed out, but the source has already been read to its end.
    EXPECT_EQ (in.getPosition(), (juce::int64) frame.getSize()) << "the source's position";

    const juce::MemoryBlock garbage ("this is not a zstd frame at all", 31);
    zstd::ZstdInputStream bad (new juce::MemoryInputStream (garbage, true));

    try
    {
        bad.read (buffer, 10);
        // Reached only if read() returns normally. The handler below takes juce::String alone, so
        // an exception of another type fails the test as well.
        FAIL() << "no error thrown";
    }
    catch (const juce::String& error)
    {
        EXPECT_EQ (error, "Unknown frame descriptor");
    }
}
} // namespace
