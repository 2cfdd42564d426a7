#pragma once

#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "codec/zorv/OvraLosslessAudioFormatReader.h"
#include "codec/zorv/ZorvMemoryMappedAudioFormatReader.h"
#include "codec/zorv/ZorvSubSectionReader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace ovra
{
/** One set of monolith files (".pfv1", ".pfv2", ...) of a sample map: the files, one stream
    reader and one whole-file mapping per file, and where each sample lies in them. Every
    streaming sound of the map reads its sample through a small sub-section reader made here, so
    starting a voice opens no file.

    Made and laid out once by the sample pool on the thread that loads the map; afterwards it is
    shared (reference counted) and read concurrently, and only the readers change state. The
    sub-section readers of one file share that file's decoder: every read through them holds
    getDecoderLock (part) (never taken on the audio thread). */
class ZorvMonolithInfo : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ZorvMonolithInfo>;

    /** Where one sample lies in one monolith file (frames). */
    struct SampleInfo
    {
        double sampleRate = 0.0;
        juce::int64 length = 0;
        juce::int64 offset = 0;
        juce::String fileName;
    };

    /** Only describes a monolith file (16 bits, its channels, rate and length); reads nothing. */
    class DummyReader : public juce::AudioFormatReader
    {
    public:
        DummyReader();
        bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }

        JUCE_DECLARE_NON_COPYABLE (DummyReader)
    };

    /** Opens a stream reader on every file (part 1 first). A file that is no readable codec
        stream gets no reader; readSampleLayout then reports it. Message or loading thread. */
    explicit ZorvMonolithInfo (const juce::Array<juce::File>& monolithFiles);
    ~ZorvMonolithInfo() override;

    /** Reads where every "sample" child of the sample-map tree lies and maps every file whole.
        Throws StreamingSamplerSound::LoadingError (a sample without monolith metadata or with a
        split index naming no part, a file that is missing, empty or cannot be mapped). */
    void readSampleLayout (const juce::ValueTree& sampleMap);

    /** The map's identifier: the first file's name without extension, "_" read as "/". */
    const juce::Identifier& getId() const noexcept { return id; }

    int getNumParts() const noexcept { return (int) layout.size(); }
    int getNumFiles() const noexcept { return files.size(); }
    juce::File getFile (int part) const { return files[part]; }
    bool isMonoFile (int part) const noexcept;
    int getNumSamples() const noexcept { return layout.empty() ? 0 : (int) layout.front().size(); }

    /** The entry of a sample in a part, or nullptr when either index is out of range. */
    const SampleInfo* getSampleInfo (int part, int sampleIndex) const noexcept;

    zorv::ZorvMemoryMappedAudioFormatReader* getMemoryReader (int part) const noexcept;
    zorv::OvraLosslessAudioFormatReader* getStreamReader (int part) const noexcept;
    const DummyReader& getDummyReader() const noexcept { return dummyReader; }

    /** Serialises reads through the shared decoder of one file. Never on the audio thread. */
    juce::CriticalSection& getDecoderLock (int part) const noexcept;

    /** A reader over one sample's range of the part's mapped file (16-bit output), or nullptr
        when the part or sample does not exist. Its reads must hold getDecoderLock (part). */
    std::unique_ptr<zorv::ZorvSubSectionReader> createSubSectionReader (int sampleIndex, int part) const;

    /** An ordinary float reader of one sample on a stream of its own (sample rate from the
        layout), or nullptr. Independent of the shared readers: any thread but the audio thread. */
    std::unique_ptr<juce::AudioFormatReader> createReaderForSample (int sampleIndex, int part) const;

private:
    bool hasSample (int sampleIndex, int part) const noexcept;

    juce::Identifier id;
    zorv::OvraLosslessAudioFormat format;
    DummyReader dummyReader;
    std::vector<std::vector<SampleInfo>> layout;
    juce::Array<juce::File> files;
    std::vector<bool> isMono;
    std::vector<std::unique_ptr<zorv::OvraLosslessAudioFormatReader>> streamReaders;
    std::vector<std::unique_ptr<zorv::ZorvMemoryMappedAudioFormatReader>> memoryReaders;
    std::vector<std::unique_ptr<juce::CriticalSection>> decoderLocks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvMonolithInfo)
};
} // namespace ovra
