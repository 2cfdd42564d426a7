/*
 * Presents one range of a larger codec reader as a reader of its own. The constructor works out
 * which of two source kinds it was given and keeps pointers to that source and its decoder. Each
 * read is first limited to the section and then shifted by sectionStart, so a request past the end
 * yields silence and not the neighbouring sample's audio. Samples leave either through JUCE's
 * integer or float buffers or straight into a CodecSampleBuffer.
 */
#include "codec/zorv/ZorvSubSectionReader.h"

#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/OvraLosslessAudioFormatReader.h"
#include "codec/zorv/UncompressedStreamCopy.h"
#include "codec/zorv/ZorvMemoryMappedAudioFormatReader.h"

namespace zorv
{
// The base class gets a null stream, so it has nothing to delete and the source stays with its
// owner.
ZorvSubSectionReader::ZorvSubSectionReader (juce::AudioFormatReader* sourceReader, juce::int64 startSample, juce::int64 length)
    : juce::AudioFormatReader (nullptr, sourceReader != nullptr ? sourceReader->getFormatName() : juce::String ("ZORV")),
      source (sourceReader),
      sectionStart (startSample)
{
    mappedSource = dynamic_cast<ZorvMemoryMappedAudioFormatReader*> (sourceReader);
    // At most one of the two typed pointers is set, and later code picks its path by testing
    // mappedSource.
    streamSource = mappedSource == nullptr ? dynamic_cast<OvraLosslessAudioFormatReader*> (sourceReader) : nullptr;

    if (mappedSource != nullptr)
    {
        decoder = &mappedSource->getDecoder();
        uncompressed = mappedSource->isUncompressed();
    }
    else if (streamSource != nullptr)
    {
        decoder = &streamSource->getDecoder();
        uncompressed = streamSource->isUncompressed();
    }
    else
    {
        jassertfalse; // only codec readers can be sub-sectioned
        // Clearing the source makes the read methods return false and readMaxLevels() do nothing;
        // the length stays 0.
        source = nullptr;
        return;
    }

    sampleRate = source->sampleRate;
    bitsPerSample = source->bitsPerSample;
    numChannels = source->numChannels;
    usesFloatingPointData = source->usesFloatingPointData;
    // With a source of 10000 samples, a section from 9000 with length 4000 is cut to 1000. A start
    // beyond the source gives 0, and the next line turns a negative length into 0.
    lengthInSamples = juce::jmin (length, juce::jmax ((juce::int64) 0, source->lengthInSamples - startSample));
    lengthInSamples = juce::jmax ((juce::int64) 0, lengthInSamples);
}

ZorvSubSectionReader::~ZorvSubSectionReader() = default;

bool ZorvSubSectionReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        juce::int64 startSampleInFile, int numSamples)
{
    if (source == nullptr)
        return false;

    // Limits the request by the section's own length, not the source's, because the source would
    // carry on into whatever follows. It may reduce numSamples to zero or below, which counts as a
    // successful silent read.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples, lengthInSamples);

    if (numSamples <= 0)
        return true;

    // The source's output kind may have been changed since this reader was made.
    usesFloatingPointData = source->usesFloatingPointData;
    return source->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile + sectionStart, numSamples);
}

void ZorvSubSectionReader::readMaxLevels (juce::int64 startSample, juce::int64 numSamples, juce::Range<float>* results, int numChannelsToRead)
{
    if (source == nullptr)
        return;

    startSample = juce::jmax ((juce::int64) 0, startSample);
    // Keeps the scan inside the section, so a loud neighbour cannot raise the reported levels. A
    // start past the end gives a count of 0.
    numSamples = juce::jmax ((juce::int64) 0, juce::jmin (numSamples, lengthInSamples - startSample));
    source->readMaxLevels (startSample + sectionStart, numSamples, results, numChannelsToRead);
}

// A caller may skip clearing only when this is true: with a mono source and a stereo target, it
// must still clear the range itself.
bool ZorvSubSectionReader::fillsEveryFrame (const CodecSampleBuffer& target) const noexcept
{
    return source != nullptr && decoder != nullptr && ! uncompressed && (int) numChannels >= target.getNumChannels();
}

// Splits the request at the section's end. In a section of 1000 samples, 300 from 900 gives inside
// = 100: the last 200 target frames are cleared and 100 are read. Uncompressed sources then copy
// frames, and compressed ones go through the shared decoder.
bool ZorvSubSectionReader::readIntoSampleBuffer (CodecSampleBuffer& target, int offsetInTarget, int count, juce::int64 startInSection)
{
    if (source == nullptr || count <= 0)
        return source != nullptr;

    const juce::int64 available = juce::jmax ((juce::int64) 0, lengthInSamples - juce::jmax ((juce::int64) 0, startInSection));
    // The minimum is taken in 64 bits and cannot exceed count, so narrowing it to int loses
    // nothing.
    const int inside = (int) juce::jmin ((juce::int64) count, available);

    if (inside < count)
        target.clear (offsetInTarget + inside, count - inside);

    count = inside;

    if (count <= 0)
        return true;

    const int sourceChannels = (int) numChannels;
    const juce::int64 start = startInSection + sectionStart;

    if (uncompressed)
    {
        if (mappedSource != nullptr)
            return mappedSource->copyToSampleBuffer (target, offsetInTarget, target.getNumChannels(), start, sourceChannels, count);

        // The stream pointer is set here, because uncompressed becomes true only together with one
        // of the two source kinds.
        return readUncompressedIntoSampleBuffer (*streamSource->input, target, offsetInTarget, target.getNumChannels(), start,
                                                 sourceChannels, count);
    }

    const bool ok = decoder->readIntoSampleBuffer (target, sourceChannels, offsetInTarget, start, count);

    // Reached only for compressed sources, and applied even if the decoder reported a failure. One
    // channel on either side is enough, so a stereo target filled from a mono source is marked
    // too.
    if (target.getNumChannels() == 1 || sourceChannels == 1)
        target.setMono (true);

    return ok;
}
} // namespace zorv
