/*
 * Audio files from outside become readers by one path: openFile rules out what is no regular file,
 * openStream has checkContainer walk the chunks, picks the format by the first bytes, makes the
 * reader and passes it to checkHeader. Sizes in the container are compared with the bytes present
 * before a reader sees them. During a walk one ChunkWalk carries the running counts of chunks and
 * markers and puts the stream back when it ends. Refusals travel as juce::Result messages and
 * leave openStream through its problem text, with a null reader. checkWholeLoad and checkSamples
 * stand apart from this path, for the size of a planned buffer and for samples already decoded.
 */
#include "pools/AudioFileCheck.h"

#include "vq_core/util/SafeFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace ovra::AudioFileCheck
{
namespace
{
// RIFF and RF64 store their numbers little-endian, AIFF big-endian, so checkRiff uses the le
// readers and checkAiff the be ones.
juce::uint32 le32 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianInt (p); }
juce::uint32 be32 (const juce::uint8* p) noexcept { return juce::ByteOrder::bigEndianInt (p); }
juce::uint16 be16 (const juce::uint8* p) noexcept { return juce::ByteOrder::bigEndianShort (p); }
juce::uint64 le64 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianInt64 (p); }

// Compares exactly four bytes, case and spaces included, so id needs at least four characters:
// "cue " must keep its trailing space.
bool isId (const juce::uint8* p, const char* id) noexcept { return std::memcmp (p, id, 4) == 0; }

/** A chunk id as text for a refusal, unprintable bytes as '?'. */
juce::String idText (const juce::uint8* p)
{
    juce::String s;

    // Bytes 32 to 126 are kept, so a damaged ID can't put control characters into a message; the
    // quotes added below make a trailing space visible.
    for (int i = 0; i < 4; ++i)
        s << (p[i] >= 32 && p[i] < 127 ? (juce::juce_wchar) p[i] : (juce::juce_wchar) '?');

    return s.quoted();
}

/** Reads of a stream at positions, with the position it had put back at the end. */
class ChunkWalk
{
public:
    // A stream that can't tell its length reports a negative total, which becomes 0 here: every
    // read then fails and checkContainer lets the stream pass.
    explicit ChunkWalk (juce::InputStream& s) : stream (s), start (s.getPosition()), total (juce::jmax ((juce::int64) 0, s.getTotalLength())) {}
    ~ChunkWalk() { stream.setPosition (start); }

    bool read (juce::int64 position, void* dest, int numBytes)
    {
        // The range is tested before the seek, and a short read counts as a failure, so after true
        // the whole of dest is filled.
        return position >= 0 && position + numBytes <= total && stream.setPosition (position) && stream.read (dest, numBytes) == numBytes;
    }

    juce::int64 getTotal() const noexcept { return total; }

    /** Counts markers of every kind against maxMarkers. */
    juce::Result addMarkers (juce::uint64 n, const juce::uint8* id)
    {
        // markers never exceeds maxMarkers, so the difference can't be negative, and n is compared
        // in 64 bits before it is narrowed to int. With 1000 counted, 24 more pass and 25 are
        // refused.
        if (n > (juce::uint64) (maxMarkers - markers))
            return juce::Result::fail ("the " + idText (id) + " chunk claims " + juce::String ((juce::int64) n) + " entries (at most "
                                       + juce::String (maxMarkers) + " markers, cue points and loops are read)");

        markers += (int) n;
        return juce::Result::ok();
    }

    juce::Result countChunk()
    {
        // The 1024th chunk still passes, the 1025th is refused. Entries inside a "LIST" are not
        // counted here but as markers.
        if (++chunks > maxChunks)
            return juce::Result::fail ("the file has more than " + juce::String (maxChunks) + " chunks");

        return juce::Result::ok();
    }

private:
    juce::InputStream& stream;
    const juce::int64 start;
    const juce::int64 total;
    int markers = 0;
    int chunks = 0;
};

juce::Result chunkTooLarge (const juce::uint8* id, juce::uint64 size, juce::int64 remaining)
{
    // A length from "ds64" can use all 64 bits; capped at 2^62 it stays positive when printed as a
    // signed number.
    return juce::Result::fail ("the " + idText (id) + " chunk claims " + juce::String ((juce::int64) juce::jmin (size, (juce::uint64) 1 << 62))
                               + " bytes, but " + juce::String (remaining) + " bytes follow its header");
}

/** A list of entries of fixed size after a count: the count within maxMarkers and the chunk. */
juce::Result checkCountedTable (ChunkWalk& walk, const juce::uint8* id, juce::uint64 count, juce::uint64 headerBytes, juce::uint64 entryBytes,
                                juce::uint64 chunkSize)
{
    // This must come first: it holds count to maxMarkers, so the product below can't overflow.
    if (auto r = walk.addMarkers (count, id); r.failed())
        return r;

    // A "cue " chunk of 52 bytes holds two entries (4 + 2 * 24 = 52); a count of three needs 76
    // and is refused.
    if (headerBytes + count * entryBytes > chunkSize)
        return juce::Result::fail ("the " + idText (id) + " chunk claims " + juce::String ((juce::int64) count) + " entries in "
                                   + juce::String ((juce::int64) chunkSize) + " bytes");

    return juce::Result::ok();
}

juce::Result checkRiff (ChunkWalk& walk, const juce::uint8* head)
{
    const bool rf64 = isId (head, "RF64");
    const auto total = walk.getTotal();

    // Chunks past the RIFF length are not read by any reader; a length past the file ends at it.
    juce::int64 end = rf64 ? total : juce::jmin (total, (juce::int64) le32 (head + 4) + 8);
    // Chunks begin after the 12 bytes of container ID, length and type. The length in the header
    // counts from byte 8, hence the 8 added to it above.
    juce::int64 pos = 12;
    juce::uint64 ds64Data = 0;
    bool haveDs64 = false;

    // Fewer than 8 bytes at the end can't hold a chunk header and are ignored.
    while (pos + 8 <= end)
    {
        if (auto r = walk.countChunk(); r.failed())
            return r;

        juce::uint8 h[8];
        if (! walk.read (pos, h, 8))
            break;

        const auto body = pos + 8;
        // Measured to the end of the file, not to the RIFF length, and never negative because end
        // lies within total.
        const auto remaining = total - body;
        // Held in 64 bits because the "ds64" length may replace the 32-bit one.
        juce::uint64 size = le32 (h + 4);

        // RF64 readers take the data length from "ds64" whenever it is there.
        if (rf64 && isId (h, "data") && haveDs64 && ds64Data > 0)
            size = ds64Data;

        // Past this test size fits the file, so the casts to a signed type below keep its value
        // and pos moves on by at least 8 in each round.
        if (size > (juce::uint64) remaining)
            return chunkTooLarge (h, size, remaining);

        if (isId (h, "ds64") && size >= 28)
        {
            // Two 64-bit lengths stand at the start: the RIFF length, then the data length.
            juce::uint8 d[16];
            if (! walk.read (body, d, 16))
                return chunkTooLarge (h, size, remaining);

            haveDs64 = true;
            ds64Data = le64 (d + 8);

            // The walk had the whole file as its end until now. The length is capped at 2^62
            // before 8 is added, so the sum can't turn negative.
            if (rf64)
                end = juce::jmin (total, (juce::int64) juce::jmin (le64 (d), (juce::uint64) 1 << 62) + 8);
        }
        else if (isId (h, "cue ") && size >= 4)
        {
            // The count is the first field, and entries of 24 bytes follow it.
            juce::uint8 c[4];
            if (walk.read (body, c, 4))
                if (auto r = checkCountedTable (walk, h, le32 (c), 4, 24, size); r.failed())
                    return r;
        }
        else if (isId (h, "smpl") && size >= 36)
        {
            // The number of loops stands 28 bytes in, and the loops begin after 36 bytes. One loop
            // therefore needs a chunk of 60 bytes.
            juce::uint8 c[4];
            if (walk.read (body + 28, c, 4))
                if (auto r = checkCountedTable (walk, h, le32 (c), 36, 24, size); r.failed())
                    return r;
        }
        else if (isId (h, "LIST") && size >= 4)
        {
            // Lists of other types, such as "INFO", are stepped over whole.
            juce::uint8 type[4];

            if (walk.read (body, type, 4) && isId (type, "adtl"))
            {
                // Labels, notes and regions: each read by its own length, which stays inside the list.
                const auto listEnd = body + (juce::int64) size;
                auto sub = body + 4;

                while (sub + 8 <= listEnd)
                {
                    juce::uint8 s[8];
                    if (! walk.read (sub, s, 8))
                        break;

                    // Counted under the ID of the list, so a refusal for too many entries names
                    // "LIST" and not the label or note that reached the limit.
                    if (auto r = walk.addMarkers (1, h); r.failed())
                        return r;

                    const juce::uint64 subSize = le32 (s + 4);
                    // Labels and notes begin with a 4-byte cue point ID; "ltxt" has 20 bytes of
                    // fixed fields before its text.
                    const auto least = isId (s, "ltxt") ? 20u : 4u;

                    if (subSize > (juce::uint64) (listEnd - sub - 8) || subSize < least)
                        return juce::Result::fail ("the " + idText (s) + " entry of the \"LIST\" chunk claims " + juce::String ((juce::int64) subSize)
                                                   + " bytes, but " + juce::String (listEnd - sub - 8) + " bytes of the list follow it");

                    // Entries start at even offsets: a length of 5 moves on by 8 + 6 = 14 bytes.
                    // The pad byte may lead past listEnd, which just ends the loop.
                    sub += 8 + (juce::int64) (subSize + (subSize & 1));
                }
            }
        }

        // An odd chunk is followed by a pad byte that its size leaves out; without this step the
        // next header would be read one byte early.
        pos = body + (juce::int64) (size + (size & 1));
    }

    return juce::Result::ok();
}

juce::Result checkAiff (ChunkWalk& walk, const juce::uint8* head)
{
    const auto total = walk.getTotal();
    // The FORM length leaves out the 8 bytes of its own ID and length, as in RIFF.
    const juce::int64 end = juce::jmin (total, (juce::int64) be32 (head + 4) + 8);
    juce::int64 pos = 12;

    while (pos + 8 <= end)
    {
        if (auto r = walk.countChunk(); r.failed())
            return r;

        juce::uint8 h[8];
        if (! walk.read (pos, h, 8))
            break;

        const auto body = pos + 8;
        const auto remaining = total - body;
        const juce::uint64 size = be32 (h + 4);

        if (size > (juce::uint64) remaining)
            return chunkTooLarge (h, size, remaining);

        const auto chunkEnd = body + (juce::int64) size;
        const bool markers = isId (h, "MARK");

        // Both chunks start with a 16-bit count, but their entries differ in layout, which the
        // markers flag selects below.
        if ((markers || isId (h, "COMT")) && size >= 2)
        {
            juce::uint8 c[2];
            if (! walk.read (body, c, 2))
                return chunkTooLarge (h, size, remaining);

            const auto count = be16 (c);

            // A 16-bit count can reach 65,535; refusing it here bounds the loop below to
            // maxMarkers rounds.
            if (auto r = walk.addMarkers (count, h); r.failed())
                return r;

            // Each entry's text has its own length: walk them, so none reaches past the chunk.
            auto p = body + 2;

            for (int i = 0; i < (int) count; ++i)
            {
                juce::uint8 e[8];
                // A marker has an ID (2), a position (4) and a length byte (1) before its name; a
                // comment has a time (4), a marker ID (2) and a 16-bit length (2) before its text.
                const int fixed = markers ? 7 : 8;

                if (p + fixed > chunkEnd || ! walk.read (p, e, fixed))
                    return juce::Result::fail ("the " + idText (h) + " chunk claims " + juce::String (count) + " entries, but holds "
                                               + juce::String (i));

                if (markers)
                {
                    // The length byte and the name together are padded to an even size, so here an
                    // even length gets the pad: 4 gives 7 + 4 + 1 = 12 bytes, and 5 gives 7 + 5 =
                    // 12.
                    const int length = e[6];
                    p += fixed + length + ((length & 1) == 0 ? 1 : 0);
                }
                else
                {
                    // The length field is even in size, so an odd text gets the pad: 3 gives 8 + 3
                    // + 1 = 12 bytes.
                    const int length = be16 (e + 6);
                    p += fixed + length + (length & 1);
                }

                // The pad byte belongs to the entry, so a last entry whose pad lies outside the
                // chunk is refused too.
                if (p > chunkEnd)
                    return juce::Result::fail ("entry " + juce::String (i) + " of the " + idText (h) + " chunk runs past its end");
            }
        }

        pos = chunkEnd + (juce::int64) (size & 1);
    }

    return juce::Result::ok();
}
} // namespace

juce::Result checkContainer (juce::InputStream& stream)
{
    // Its destructor restores the position on each return below, after the walk has moved the
    // stream.
    ChunkWalk walk (stream);
    juce::uint8 head[12];

    // Read from byte 0 wherever the stream stands. A stream too short for a container header
    // passes, since there are no chunks to walk.
    if (! walk.read (0, head, 12))
        return juce::Result::ok();

    if ((isId (head, "RIFF") || isId (head, "RF64")) && isId (head + 8, "WAVE"))
        return checkRiff (walk, head);

    if (isId (head, "FORM") && (isId (head + 8, "AIFF") || isId (head + 8, "AIFC")))
        return checkAiff (walk, head);

    // Passing here says nothing about the format: a RIFF file that is not "WAVE" gets through, and
    // openStream turns it down.
    return juce::Result::ok();
}

juce::Result checkHeader (const juce::AudioFormatReader& reader, juce::int64 bytesPresent)
{
    if (reader.numChannels < 1 || reader.numChannels > (unsigned int) maxChannels)
        return juce::Result::fail ("the header claims " + juce::String (reader.numChannels) + " channels (1 to " + juce::String (maxChannels)
                                   + " are read)");

    // Written as a negated range so that a NaN rate fails as well.
    if (! (reader.sampleRate >= minSampleRate && reader.sampleRate <= maxSampleRate))
        return juce::Result::fail ("the header claims the sample rate " + juce::String (reader.sampleRate) + " (" + juce::String (minSampleRate)
                                   + " to " + juce::String (maxSampleRate) + " Hz are read)");

    const auto length = reader.lengthInSamples;

    if (length < 0)
        return juce::Result::fail ("the header claims a negative length");

    const auto format = reader.getFormatName();
    const bool uncompressed = format.startsWithIgnoreCase ("WAV") || format.startsWithIgnoreCase ("AIFF");
    const auto available = juce::jmax ((juce::int64) 0, bytesPresent);

    juce::int64 mostSamples;

    if (uncompressed)
    {
        // Stereo at 16 bits takes 4 bytes a frame, so 4000 bytes hold at most 1000 frames. Depths
        // below 8 bits count as one byte, which also keeps the divisor above 0.
        const auto frameBytes = (juce::int64) reader.numChannels * (juce::int64) juce::jmax (1u, reader.bitsPerSample / 8u);
        mostSamples = available / frameBytes;
    }
    else
    {
        // The product is formed only up to 262,143 bytes, where it stays below maxFrames; larger
        // files get maxFrames itself. 100 bytes allow 819,200 frames.
        mostSamples = available > maxFrames / maxCompressedFramesPerByte ? maxFrames : available * maxCompressedFramesPerByte;
    }

    // The second test matters for uncompressed files, whose mostSamples can lie above maxFrames.
    if (length > mostSamples || length > maxFrames)
        return juce::Result::fail ("the header claims " + juce::String (length) + " samples, but the file holds " + juce::String (available)
                                   + " bytes");

    return juce::Result::ok();
}

juce::Result checkWholeLoad (juce::int64 numChannels, juce::int64 numFrames)
{
    const auto bytes = juce::jmax ((juce::int64) 0, numChannels) * juce::jmax ((juce::int64) 0, numFrames) * (juce::int64) sizeof (float);

    // Counts of zero or less pass, as they take no memory. Two channels of 2^27 frames make
    // exactly 2^30 bytes and pass; one frame more is refused.
    if (numChannels > 0 && numFrames > 0 && (numFrames > maxWholeLoadBytes || bytes > maxWholeLoadBytes))
        return juce::Result::fail (juce::String (numFrames) + " samples of " + juce::String (numChannels) + " channels would take "
                                   + juce::String (bytes / (1024 * 1024)) + " MB, more than the "
                                   + juce::String (maxWholeLoadBytes / (1024 * 1024)) + " MB a whole-file load may take");

    return juce::Result::ok();
}

juce::Result checkSamples (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    // A count beyond the buffer is cut to its length, and a negative one checks nothing.
    numSamples = juce::jlimit (0, buffer.getNumSamples(), numSamples);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* data = buffer.getReadPointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            // Written so that NaN fails as well.
            if (! (std::abs (data[i]) <= maxSampleMagnitude))
                return juce::Result::fail ("sample " + juce::String (i) + " of channel " + juce::String (c) + " is " + juce::String (data[i])
                                           + " (audio lies within +-" + juce::String (maxSampleMagnitude) + ")");
        }
    }

    return juce::Result::ok();
}

juce::String whyNotReadable (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return "has no name";

    // Must precede the plain existence test: a link whose target is gone doesn't exist either, and
    // would get the less telling answer.
    if (file.isSymbolicLink() && ! file.exists())
        return "is a link to nothing";

    if (! file.exists())
        return "does not exist";

    // A folder is no regular file, so it is named before the general test below.
    if (file.isDirectory())
        return "is a folder";

    if (! SafeFiles::isRegularFile (file))
        return "is not a regular file (a FIFO, a device or a socket)";

    return {};
}

std::unique_ptr<juce::AudioFormatReader> openStream (juce::AudioFormatManager& formats, std::unique_ptr<juce::InputStream> stream,
                                                     juce::String& problem)
{
    if (stream == nullptr)
    {
        problem = "there is no file";
        return {};
    }

    // Taken now because the stream is handed over to the reader before checkHeader needs the
    // number.
    const auto bytesPresent = stream->getTotalLength();

    if (auto r = checkContainer (*stream); r.failed())
    {
        problem = r.getErrorMessage();
        return {};
    }

    // A file that names its container (RIFF, RF64, AIFF, FLAC, Ogg) is read by that container's
    // format or not at all: tried in turn, the other readers take what its own reader refused,
    // and the MP3 reader finds frame headers in any bytes and reads past its tables on them. Bytes
    // that name no container reach the MP3 reader only when they begin as an MP3 file does.
    juce::uint8 head[12] {};
    const auto start = stream->getPosition();
    const auto numHead = stream->read (head, 12);
    stream->setPosition (start);

    // A container text with own still null means a known container without a format to read it,
    // which is refused below.
    juce::AudioFormat* own = nullptr;
    juce::String container;

    if (numHead >= 12 && (isId (head, "RIFF") || isId (head, "RF64") || isId (head, "FORM")))
    {
        const bool riff = ! isId (head, "FORM");
        container = juce::String (riff ? "a RIFF" : "an IFF") + " file of the type " + idText (head + 8);

        if (riff ? isId (head + 8, "WAVE") : (isId (head + 8, "AIFF") || isId (head + 8, "AIFC")))
            own = formats.findFormatForFileExtension (riff ? ".wav" : ".aiff");
    }
    else if (numHead >= 4 && (isId (head, "fLaC") || isId (head, "OggS")))
    {
        const bool flac = isId (head, "fLaC");
        container = flac ? "a FLAC stream" : "an Ogg stream";
        own = formats.findFormatForFileExtension (flac ? ".flac" : ".ogg");
    }

    // Met by a RIFF file of another type, such as "AVI ", and by a container whose format isn't
    // registered with formats.
    if (container.isNotEmpty() && own == nullptr)
    {
        problem = container + " holds no audio that is read";
        return {};
    }

    std::unique_ptr<juce::AudioFormatReader> reader;

    if (own != nullptr)
    {
        // With true the format deletes the stream when it can't open it, so ownership is given up
        // before the call on either outcome.
        reader.reset (own->createReaderFor (stream.release(), true));
    }
    else
    {
        // An MP3 file begins with an ID3 tag or with a frame header, whose first 11 bits are set:
        // 0xFF 0xFB passes, since 0xFB & 0xE0 is 0xE0.
        const bool looksLikeMp3 = (numHead >= 3 && std::memcmp (head, "ID3", 3) == 0)
                                  || (numHead >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0);

        for (int i = 0; i < formats.getNumKnownFormats() && reader == nullptr; ++i)
        {
            auto* format = formats.getKnownFormat (i);

            if (format->getFormatName().containsIgnoreCase ("MP3") && ! looksLikeMp3)
                continue;

            // With false a failed attempt leaves the stream alive for the next format, which needs
            // it back at start because the attempt may have read from it.
            reader.reset (format->createReaderFor (stream.get(), false));

            if (reader != nullptr)
                stream.release(); // the reader owns it
            else
                stream->setPosition (start);
        }
    }

    if (reader == nullptr)
    {
        problem = own != nullptr ? "the " + own->getFormatName() + " can't be read" : "no audio format reads the file";
        return {};
    }

    // On a refusal the reader is destroyed on return, and the stream it owns with it.
    if (auto r = checkHeader (*reader, bytesPresent); r.failed())
    {
        problem = r.getErrorMessage();
        return {};
    }

    return reader;
}

std::unique_ptr<juce::AudioFormatReader> openFile (juce::AudioFormatManager& formats, const juce::File& file, juce::String& problem)
{
    // Has to come before the stream is made, because opening a FIFO can block until something
    // writes to it.
    if (auto why = whyNotReadable (file); why.isNotEmpty())
    {
        problem = "the file " + why;
        return {};
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);

    // A regular file can still fail to open, for instance without the permission to read it.
    if (! stream->openedOk())
    {
        problem = "the file can't be opened";
        return {};
    }

    return openStream (formats, std::move (stream), problem);
}
} // namespace ovra::AudioFileCheck
