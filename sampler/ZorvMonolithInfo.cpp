/*
 * Turns a sample map plus a list of monolith files into per-part tables of where each sample lies,
 * and hands out readers on them. The constructor opens one stream reader and one lock per file;
 * readSampleLayout must run next, since it fills the layout and memory-mapped readers that the
 * sample lookups depend on. Files, locks, stream readers and mono flags share one index, the part
 * number. Problems found while reading the layout are thrown as loading errors naming a file or
 * sample, while the lookups answer a bad index with null or false.
 */
#include "sampler/ZorvMonolithInfo.h"

#include "pools/AudioFileCheck.h"
#include "sampler/SamplePaths.h"
#include "vq_core/util/SafeFiles.h"
#include "sampler/StreamingSamplerSound.h"

namespace ovra
{
namespace
{
// Keys as stored in the sample map; changing a string here makes existing maps unreadable.
const juce::Identifier monolithOffsetId ("MonolithOffset");
const juce::Identifier monolithLengthId ("MonolithLength");
const juce::Identifier monolithSplitIndexId ("MonolithSplitIndex");
const juce::Identifier monolithSplitAmountId ("MonolithSplitAmount");
const juce::Identifier monolithSampleRateId ("SampleRate");
const juce::Identifier monolithFileNameId ("FileName");
const juce::Identifier monolithSampleType ("sample");

/** Takes a reader the codec format made (always its stream reader). */
std::unique_ptr<zorv::OvraLosslessAudioFormatReader> asCodecReader (juce::AudioFormatReader* made)
{
    // Owns the reader from the start, so one of another type is deleted on return and null simply
    // gives null.
    std::unique_ptr<juce::AudioFormatReader> owned (made);
    if (auto* r = dynamic_cast<zorv::OvraLosslessAudioFormatReader*> (owned.get()))
    {
        owned.release();
        return std::unique_ptr<zorv::OvraLosslessAudioFormatReader> (r);
    }
    return {};
}

[[noreturn]] void throwMonolithError (const juce::String& fileName, const juce::String& text)
{
    throw StreamingSamplerSound::LoadingError (fileName, text);
}
} // namespace

// Has no input stream and only carries format figures. readSampleLayout overwrites channels, rate
// and length for each part in turn, so afterwards they describe the last part it reached.
ZorvMonolithInfo::DummyReader::DummyReader() : juce::AudioFormatReader (nullptr, "OVRA Monolith")
{
    bitsPerSample = 16;
    numChannels = 2;
}

ZorvMonolithInfo::ZorvMonolithInfo (const juce::Array<juce::File>& monolithFiles)
{
    if (! monolithFiles.isEmpty())
    {
        // The id uses slashes where the file name has underscores: "Lib_Piano" becomes
        // "Lib/Piano".
        const auto name = samplePaths::fileNameWithoutExtension (monolithFiles.getFirst().getFullPathName()).replaceCharacter ('_', '/');
        if (name.isNotEmpty())
            id = juce::Identifier (name);
    }

    for (const auto& f : monolithFiles)
    {
        files.add (f);
        // A CriticalSection can be neither copied nor moved, so each sits behind a pointer;
        // references to it also stay valid when the vector grows.
        decoderLocks.push_back (std::make_unique<juce::CriticalSection>());

        // A FIFO or a device under a monolith's name would block the open for ever.
        std::unique_ptr<zorv::OvraLosslessAudioFormatReader> reader;
        if (auto stream = SafeFiles::isRegularFile (f) ? f.createInputStream() : nullptr)
            reader = asCodecReader (format.createReaderFor (stream.release(), true));

        // Pushed even when the file could not be opened, to keep the indices aligned: such a part
        // has a null reader and counts as not mono.
        isMono.push_back (reader != nullptr && reader->numChannels == 1);
        streamReaders.push_back (std::move (reader));
    }
}

ZorvMonolithInfo::~ZorvMonolithInfo() = default;

// Can be called again: the old layout and mapped readers go first, so pointers obtained from them
// earlier are dead. A throw leaves the tables partly filled.
void ZorvMonolithInfo::readSampleLayout (const juce::ValueTree& sampleMap)
{
    layout.clear();
    memoryReaders.clear();

    const auto firstSample = sampleMap.getChildWithName (monolithSampleType);
    // Only the first sample is asked for its number of mics; a map without samples still gets one
    // part. With 3 children and a split amount of 2, there are 3 parts.
    const int numMics = juce::jlimit (1, maxMonolithParts, firstSample.getNumChildren());
    const int numParts = juce::jmax (readMonolithSplitAmount (sampleMap.getProperty (monolithSplitAmountId, 0)), numMics);

    layout.resize ((size_t) numParts);
    for (auto& list : layout)
        list.reserve ((size_t) sampleMap.getNumChildren());

    for (const auto& s : sampleMap)
    {
        if (! s.hasType (monolithSampleType))
            continue;

        const auto fileName = s[monolithFileNameId].toString();

        // Offset and length have no usable default, unlike the split index, which falls back to 0.
        // A stored 0 is accepted.
        if (! s.hasProperty (monolithLengthId) || ! s.hasProperty (monolithOffsetId))
            throwMonolithError (fileName, "\nhas no monolith metadata (probably an export error)");

        // A split index naming no part would make the sound read a list that does not exist.
        const int splitIndex = (int) s.getProperty (monolithSplitIndexId, 0);
        if (splitIndex < 0 || splitIndex >= numParts)
            throwMonolithError (fileName, "\nhas the monolith split index " + juce::String (splitIndex) + ", but the map has "
                                              + juce::String (numParts) + " monolith " + (numParts == 1 ? "file" : "files"));

        SampleInfo info;
        // A missing rate reads as 0, which createReaderForSample takes as "keep the rate of the
        // file".
        info.sampleRate = (double) s[monolithSampleRateId];
        info.length = (juce::int64) s[monolithLengthId];
        info.offset = (juce::int64) s[monolithOffsetId];

        if (numParts == 1)
        {
            info.fileName = fileName;
            layout[(size_t) splitIndex].push_back (info);
            continue;
        }

        // Every part gets an entry for every sample, with the same offset, length and rate; only
        // the file name differs. A sample index therefore means the same sample in each part. A
        // sample with too few children gets an empty name.
        for (int i = 0; i < numParts; ++i)
        {
            info.fileName = s.getChild (i)[monolithFileNameId].toString();
            layout[(size_t) i].push_back (info);
        }
    }

    for (int i = 0; i < numParts; ++i)
    {
        if (i >= files.size())
        {
            // Fewer files than the map has parts: name the file that should have been there.
            const auto missing = files.isEmpty() ? id.toString().replaceCharacter ('/', '_') + ".pfv" + juce::String (i + 1)
                                                 : files.getFirst().withFileExtension ("pfv" + juce::String (i + 1)).getFullPathName();
            throwMonolithError (missing, "File is missing");
        }

        const auto& file = files.getReference (i);
        const auto& list = layout[(size_t) i];

        dummyReader.numChannels = isMonoFile (i) ? 1 : 2;
        dummyReader.sampleRate = list.empty() ? 44100.0 : list.front().sampleRate;

        // A missing or empty file is corrupt (below); one that is there but no regular file is
        // never opened.
        if (file.exists() && ! SafeFiles::isRegularFile (file))
            throwMonolithError (file.getFullPathName(), "the file " + AudioFileCheck::whyNotReadable (file));

        // getSize also gives 0 for a file that does not exist, so both cases end here.
        const auto bytes = file.getSize();
        if (bytes == 0)
            throwMonolithError (file.getFullPathName(), "File is corrupt");

        // Two bytes per 16-bit sample and channel: 4001 bytes in stereo give 4000 / 4 = 1000
        // samples.
        dummyReader.lengthInSamples = (bytes - 1) / ((juce::int64) dummyReader.numChannels * 2);

        std::unique_ptr<zorv::ZorvMemoryMappedAudioFormatReader> reader (
            dynamic_cast<zorv::ZorvMemoryMappedAudioFormatReader*> (format.createMemoryMappedReader (file)));

        if (reader != nullptr)
        {
            reader->mapSectionOfFile ({ 0, juce::jmax ((juce::int64) 0, reader->lengthInSamples) });
            reader->setTargetAudioDataType (false);
        }

        // Must be worked out before the move below, which leaves reader null.
        const bool mapped = reader != nullptr && ! reader->getMappedSection().isEmpty();
        memoryReaders.push_back (std::move (reader));

        if (! mapped)
        {
            // Say what is wrong with the file when it is the header (random bytes, a cut), not
            // the mapping.
            zorv::ZorvHeader header;
            // The header is parsed again only to get its error text; if it reads well or the file
            // cannot be opened, the mapping is blamed.
            auto stream = file.createInputStream();

            if (stream != nullptr && ! header.read (*stream))
                throwMonolithError (file.getFullPathName(), "File is corrupt: " + header.getError());

            throwMonolithError (file.getFullPathName(), "Error at memory mapping");
        }

        // A header that passes can stand before bytes that are no blocks; what would play as
        // noise or silence is refused here, with the file's name.
        const juce::ScopedLock sl (getDecoderLock (i));

        if (const auto problem = memoryReaders.back()->getDecoder().checkBlocks(); problem.isNotEmpty())
            throwMonolithError (file.getFullPathName(), "File is corrupt: " + problem);
    }
}

bool ZorvMonolithInfo::isMonoFile (int part) const noexcept
{
    return part >= 0 && part < (int) isMono.size() && isMono[(size_t) part];
}

// The pointer leads into the layout and holds until the next readSampleLayout.
const ZorvMonolithInfo::SampleInfo* ZorvMonolithInfo::getSampleInfo (int part, int sampleIndex) const noexcept
{
    if (part < 0 || part >= (int) layout.size())
        return nullptr;

    const auto& list = layout[(size_t) part];
    return sampleIndex >= 0 && sampleIndex < (int) list.size() ? &list[(size_t) sampleIndex] : nullptr;
}

// Still owned here; null for a part that has not been loaded.
zorv::ZorvMemoryMappedAudioFormatReader* ZorvMonolithInfo::getMemoryReader (int part) const noexcept
{
    return part >= 0 && part < (int) memoryReaders.size() ? memoryReaders[(size_t) part].get() : nullptr;
}

// Made by the constructor and kept across readSampleLayout; null where the file could not be
// opened.
zorv::OvraLosslessAudioFormatReader* ZorvMonolithInfo::getStreamReader (int part) const noexcept
{
    return part >= 0 && part < (int) streamReaders.size() ? streamReaders[(size_t) part].get() : nullptr;
}

juce::CriticalSection& ZorvMonolithInfo::getDecoderLock (int part) const noexcept
{
    jassert (part >= 0 && part < (int) decoderLocks.size());
    // Out-of-range parts are clamped to an existing lock: with 2 files, part 7 gives lock 1 and
    // part -1 gives lock 0. Needs at least one file.
    return *decoderLocks[(size_t) juce::jlimit (0, juce::jmax (0, (int) decoderLocks.size() - 1), part)];
}

bool ZorvMonolithInfo::hasSample (int sampleIndex, int part) const noexcept
{
    // One sample count serves all parts because their lists are equally long. Callers index the
    // layout unchecked after this.
    return part >= 0 && part < (int) layout.size() && part < files.size() && sampleIndex >= 0 && sampleIndex < getNumSamples();
}

// The result reads through the shared mapped reader, so it must not be used after the next
// readSampleLayout or after this object is gone.
std::unique_ptr<zorv::ZorvSubSectionReader> ZorvMonolithInfo::createSubSectionReader (int sampleIndex, int part) const
{
    auto* source = getMemoryReader (part);

    if (! hasSample (sampleIndex, part) || source == nullptr)
        return {};

    const auto& info = layout[(size_t) part][(size_t) sampleIndex];
    return std::make_unique<zorv::ZorvSubSectionReader> (source, info.offset, info.length);
}

// Opens the file anew, so the result shares no stream or decoder with the readers kept here and
// the caller owns all of it.
std::unique_ptr<juce::AudioFormatReader> ZorvMonolithInfo::createReaderForSample (int sampleIndex, int part) const
{
    if (! hasSample (sampleIndex, part))
        return {};

    auto stream = files[part].createInputStream();
    if (stream == nullptr)
        return {};

    // The format is only asked to parse the header; it keeps no state for readers.
    auto& streamFormat = const_cast<zorv::OvraLosslessAudioFormat&> (format);
    auto reader = asCodecReader (streamFormat.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return {};

    const auto& info = layout[(size_t) part][(size_t) sampleIndex];
    reader->setTargetAudioDataType (true);
    // Has to happen before the wrapping below, as the subsection reader copies the rate when it is
    // built.
    if (info.sampleRate > 0.0)
        reader->sampleRate = info.sampleRate;

    // The final true makes the subsection reader delete its source.
    return std::make_unique<juce::AudioSubsectionReader> (reader.release(), info.offset, info.length, true);
}
} // namespace ovra
