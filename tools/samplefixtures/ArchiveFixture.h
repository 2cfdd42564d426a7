#pragma once

#include "tools/samplefixtures/MonolithFixture.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace ovra::fixtures
{
/** FLAC bytes of a recording, encoded by Debian's `flac` tool from a 16-bit WAV file written in
    workFolder. Empty (with a reason) when the tool is missing or fails. */
juce::MemoryBlock encodeFlac (const Recording& recording, const juce::File& workFolder, juce::String& error);

/** Writes the pieces of a sample archive's flag stream (little-endian flags, zero-ended texts,
    64-bit sizes) into memory, so that tests can build well-formed and damaged archives alike. */
class ArchiveStreamWriter
{
public:
    ArchiveStreamWriter& flag (int value);
    ArchiveStreamWriter& text (const juce::String& value);
    ArchiveStreamWriter& size (juce::int64 value);
    ArchiveStreamWriter& bytes (const void* data, size_t numBytes);

    juce::MemoryBlock& getData() noexcept { return data; }
    bool writeTo (const juce::File& file) const { return file.replaceWithData (data.getData(), data.getSize()); }

private:
    juce::MemoryBlock data;
};

/** One entry of an archive: name, stored time text and FLAC stream. splitAt lists offsets into
    the FLAC data where it continues in the next part file. */
struct ArchiveEntry
{
    juce::String name;
    juce::String time = "2020-01-01T00:00:00.000Z";
    juce::MemoryBlock flac;
    std::vector<size_t> splitAt;
};

/** Writes a well-formed archive: part 1 is folder/<baseName>.zt1, each split starts the next part
    (<baseName>.zt2, .zt3, ...). With a header, it follows the metadata. Returns the part files. */
juce::Array<juce::File> writeArchive (const juce::File& folder, const juce::String& baseName, const juce::String& metadataJson,
                                      const std::vector<ArchiveEntry>& entries, const juce::MemoryBlock* header = nullptr);
} // namespace ovra::fixtures
