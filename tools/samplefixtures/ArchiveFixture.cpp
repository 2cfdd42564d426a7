/*
 * Turns recordings into FLAC through an external tool and lays FLAC streams out as the numbered
 * part files of a sample archive. The writer's methods append to a single memory block and return
 * the writer, so a flag and its payload read as one chain. writeArchive fills that block for one
 * part at a time, saves it and empties it before the next part begins.
 */
#include "tools/samplefixtures/ArchiveFixture.h"

#include "tests/support/SpawnedProcess.h"

namespace ovra::fixtures
{
namespace
{
// Flag values of the archive stream (the reader's enum lives in the codec).
enum : int
{
    // The values count up from 0 and go into the stream as they are, so their order is part of the
    // format: endOfArchive is 12, and a name inserted before it would shift it and all that
    // follow.
    beginMetadata = 0, endMetadata, beginName, endName, beginTime, endTime, beginLength, endLength,
    beginMonolith, endMonolith, splitMonolith, resumeMonolith, endOfArchive, beginHeaderFile, endHeaderFile
};
} // namespace

// A text already in error on entry makes the result empty even when the encoding worked, so
// callers pass an empty string.
juce::MemoryBlock encodeFlac (const Recording& recording, const juce::File& workFolder, juce::String& error)
{
    const auto wav = workFolder.getNonexistentChildFile ("flac-source", ".wav", false);
    const auto flac = wav.withFileExtension ("flac");
    writeWavFile (recording, wav);

    // Started without running our code in the child (juce::ChildProcess allocates between fork and
    // exec, which hangs the child for ever under AddressSanitizer when other threads run).
    juce::MemoryBlock result;
    juce::String output;
    const auto exitCode = test::runToEnd ({ "/usr/bin/flac", "--silent", "--force", "-o", flac.getFullPathName(), wav.getFullPathName() },
                                          output, 120000);

    if (exitCode != 0)
        error = "flac failed (Debian's flac tool, exit code " + juce::String (exitCode) + "): " + output;
    else if (! flac.loadFileAsData (result) || result.getSize() == 0)
        error = "flac wrote no file";

    wav.deleteFile();
    flac.deleteFile();
    return error.isEmpty() ? result : juce::MemoryBlock();
}

ArchiveStreamWriter& ArchiveStreamWriter::flag (int value)
{
    const auto le = juce::ByteOrder::swapIfBigEndian ((uint32_t) value);
    data.append (&le, 4);
    return *this;
}

ArchiveStreamWriter& ArchiveStreamWriter::text (const juce::String& value)
{
    // getNumBytesAsUTF8 leaves out the ending zero, so one is added to store it: "ab" takes 3
    // bytes.
    data.append (value.toRawUTF8(), value.getNumBytesAsUTF8() + 1);
    return *this;
}

ArchiveStreamWriter& ArchiveStreamWriter::size (juce::int64 value)
{
    const auto le = juce::ByteOrder::swapIfBigEndian ((uint64_t) value);
    data.append (&le, 8);
    return *this;
}

ArchiveStreamWriter& ArchiveStreamWriter::bytes (const void* source, size_t numBytes)
{
    data.append (source, numBytes);
    return *this;
}

juce::Array<juce::File> writeArchive (const juce::File& folder, const juce::String& baseName, const juce::String& metadataJson,
                                      const std::vector<ArchiveEntry>& entries, const juce::MemoryBlock* header)
{
    juce::Array<juce::File> parts;
    ArchiveStreamWriter part;
    const auto finishPart = [&]
    {
        // The number comes from the parts finished so far, so the name must be made before the
        // file is added: the first part gets .zt1.
        const auto file = folder.getChildFile (baseName + ".zt" + juce::String (parts.size() + 1));
        part.writeTo (file);
        parts.add (file);
        part.getData().reset();
    };

    part.flag (beginMetadata).text (metadataJson).flag (endMetadata);

    if (header != nullptr)
        part.flag (beginHeaderFile).size ((juce::int64) header->getSize()).bytes (header->getData(), header->getSize()).flag (endHeaderFile);

    for (const auto& e : entries)
    {
        part.flag (beginName).text (e.name).flag (endName).flag (beginTime).text (e.time).flag (endTime);
        size_t start = 0;

        // Runs once more than there are splits. With 100 bytes of FLAC and splitAt { 40 }, bytes 0
        // to 39 end part 1 and bytes 40 to 99 open part 2. The offsets must ascend and stay within
        // the data, because the piece length is an unsigned difference.
        for (size_t i = 0; i <= e.splitAt.size(); ++i)
        {
            const auto end = i < e.splitAt.size() ? e.splitAt[i] : e.flac.getSize();
            const auto* bytes = static_cast<const char*> (e.flac.getData()) + start;
            // The length is that of this piece, not of the whole stream.
            part.flag (beginLength).size ((juce::int64) (end - start)).flag (endLength).flag (i == 0 ? beginMonolith : resumeMonolith);
            part.bytes (bytes, end - start);

            if (i < e.splitAt.size())
            {
                part.flag (splitMonolith);
                finishPart();
            }

            start = end;
        }

        part.flag (endMonolith);
    }

    part.flag (endOfArchive);
    finishPart();
    return parts;
}
} // namespace ovra::fixtures
