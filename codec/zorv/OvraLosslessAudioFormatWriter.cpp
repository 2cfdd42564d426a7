/*
 * Collects float samples into blocks, encodes them into an intermediate store and copies the
 * finished stream to the output in flush. The store is needed because the header comes first in
 * the output but holds the block count and offsets, known only after the last block. The store is
 * memory, or a temporary file once preallocateMemory expects a large stream. With compression off,
 * write puts interleaved 16-bit frames straight into the store and flush puts a single version
 * byte before them. After a successful flush the writer accepts no more samples.
 */
#include "codec/zorv/OvraLosslessAudioFormatWriter.h"

#include "codec/zorv/SampleConversions.h"
#include "codec/zorv/ZorvConstants.h"
#include "codec/zorv/ZorvHeader.h"

namespace zorv
{
namespace
{
constexpr juce::int64 temporaryFileThreshold = 4831838211LL;
}

OvraLosslessAudioFormatWriter::OvraLosslessAudioFormatWriter (int mode, juce::OutputStream* output, double rate,
                                                              int channels, std::shared_ptr<BlockOffsetTable> table)
    : juce::AudioFormatWriter (output, "ZORV", rate, juce::AudioChannelSet::canonicalChannelSet (channels), 16),
      store (std::make_unique<juce::MemoryOutputStream> (256)),
      offsetTable (std::move (table)),
      encodeMode (mode),
      pending (juce::jmax (1, channels), constants::blockSize)
{
    // Makes JUCE callers pass float data through the int pointers of write, which casts them back.
    usesFloatingPointData = true;
    pending.clear();
    encoder.reset();
    options = ZorvEncoder::getWriterOptions();
    encoder.setOptions (options);
}

OvraLosslessAudioFormatWriter::~OvraLosslessAudioFormatWriter()
{
    // A flush that failed has already written part of the stream; do not append to it again.
    if (! flushFailed)
        flush();

    // The store goes first: it may have the temporary file open, and that file is deleted with
    // temporaryFile.
    store.reset();
    temporaryFile.reset();
}

// To be called before the first write, since options.compress selects both the data layout in
// write and the kind of header in flush.
void OvraLosslessAudioFormatWriter::setOptions (const ZorvEncoder::Options& newOptions) noexcept
{
    options = newOptions;
    encoder.setOptions (newOptions);
}

// Finds out which scale the incoming floats use. A channel that gives no answer, reported as
// unknown, is passed over; if no channel answers, the scale of the previous block stays in force,
// so a block without evidence does not change the level.
conversions::FloatScale OvraLosslessAudioFormatWriter::followScale (const float* const* channels, int numChannels,
                                                                    int numSamples) noexcept
{
    using conversions::FloatScale;
    auto seen = FloatScale::unknown;

    // One channel off the fixed-point grid decides for the block.
    for (int c = 0; c < numChannels && seen != FloatScale::codec; ++c)
    {
        const auto channelScale = channels[c] != nullptr ? conversions::detectFloatScale (channels[c], numSamples)
                                                         : FloatScale::unknown;
        if (channelScale != FloatScale::unknown)
            seen = channelScale;
    }

    if (seen != FloatScale::unknown)
        scale = seen;

    return scale;
}

bool OvraLosslessAudioFormatWriter::encodePending (int count)
{
    // Rescales in place, before encoding. The view below refers to the same memory and limits it
    // to count samples, so nothing is copied.
    if (followScale (pending.getArrayOfReadPointers(), pending.getNumChannels(), count) == conversions::FloatScale::fixedPoint)
        for (int c = 0; c < pending.getNumChannels(); ++c)
            conversions::fixedPointToCodecScale (pending.getWritePointer (c), count);

    juce::AudioBuffer<float> view (pending.getArrayOfWritePointers(), pending.getNumChannels(), 0, count);

    if (! encoder.encode (view, *store, offsetTable->entries.get(), offsetTable->capacity))
    {
        lastError = encoder.getLastError().isNotEmpty() ? encoder.getLastError() : juce::String ("Writing the encoded data failed");
        return false;
    }

    return true;
}

bool OvraLosslessAudioFormatWriter::write (const int** samplesToWrite, int numSamples)
{
    if (flushed)
    {
        lastError = "The writer has been flushed";
        return false;
    }

    if (numSamples <= 0 || samplesToWrite == nullptr || samplesToWrite[0] == nullptr)
        return true;

    nothingToFlush = false;
    // The array needs a readable second entry even for mono, where it is null.
    auto** floats = reinterpret_cast<const float**> (samplesToWrite);
    const bool stereoData = floats[1] != nullptr;

    if (! options.compress)
    {
        // flush picks the version byte from this count. One byte describes the whole stream, so
        // successive writes must pass the same number of channels.
        numChannels = stereoData ? 2 : 1;
        juce::HeapBlock<int16_t> interleaved ((size_t) numSamples * numChannels);
        juce::HeapBlock<int16_t> converted ((size_t) numSamples);
        juce::HeapBlock<float> rescaled;
        const bool fixedPoint = followScale (floats, (int) numChannels, numSamples) == conversions::FloatScale::fixedPoint;

        for (unsigned int c = 0; c < numChannels; ++c)
        {
            const float* source = floats[c];

            if (fixedPoint)
            {
                // The caller's samples are const, so the rescaling works on a copy.
                rescaled.malloc ((size_t) numSamples);
                std::copy (source, source + numSamples, rescaled.get());
                conversions::fixedPointToCodecScale (rescaled, numSamples);
                source = rescaled;
            }

            conversions::floatToInt16 (converted, source, numSamples);

            // Stereo sample i of channel c goes to 2 * i + c, giving left, right, left, right.
            for (int i = 0; i < numSamples; ++i)
                interleaved[(size_t) i * numChannels + c] = converted[i];
        }

        // The frames are stored little-endian on any platform.
        for (size_t i = 0; i < (size_t) numSamples * numChannels; ++i)
            interleaved[i] = (int16_t) juce::ByteOrder::swapIfBigEndian ((uint16_t) interleaved[i]);

        return store->write (interleaved.get(), sizeof (int16_t) * (size_t) numSamples * numChannels);
    }

    // The header records the channel count the writer was made with: a missing channel array is
    // written as silence, extra ones are ignored, so every block holds that many channels.
    const int channels = pending.getNumChannels();
    const float* sources[2] = { floats[0], channels > 1 ? floats[1] : nullptr };

    int done = 0;

    while (done < numSamples)
    {
        // Takes what still fits in the block: with 4000 samples pending and 500 new ones, 96
        // complete the block and the next turn stores the other 404.
        const int n = juce::jmin (numSamples - done, constants::blockSize - numPending);

        for (int c = 0; c < channels; ++c)
        {
            if (sources[c] != nullptr)
                pending.copyFrom (c, numPending, sources[c] + done, n);
            else
                pending.clear (c, numPending, n);
        }

        numPending += n;
        done += n;

        if (numPending == constants::blockSize)
        {
            if (! encodePending (constants::blockSize))
                return false;

            numPending = 0;
        }
    }

    return true;
}

bool OvraLosslessAudioFormatWriter::flush()
{
    // Set once a flush has succeeded, so the destructor's own flush then writes nothing twice.
    if (nothingToFlush)
        return true;

    flushFailed = true; // until the whole stream is out

    if (options.compress && numPending > 0)
    {
        // The last, shorter block must be encoded before the header is built, or its offset and
        // its place in the block count would be absent.
        if (! encodePending (numPending))
            return false;

        numPending = 0;
    }

    if (options.compress)
    {
        ZorvHeader header (flagA, flagAValue, sampleRate, (int) numChannels, 16, flagB0, encoder.getNumBlocks());
        std::copy (offsetTable->entries.get(), offsetTable->entries.get() + encoder.getNumBlocks(), header.getOffsetTable());

        if (! header.write (*output))
        {
            lastError = "Writing the header failed";
            return false;
        }
    }
    else if (! output->writeByte ((char) (numChannels == 2 ? constants::versionUncompressedStereo
                                                            : constants::versionUncompressedMono)))
    {
        lastError = "Writing the header failed";
        return false;
    }

    store->flush();
    juce::int64 copied = 0, length = 0;

    if (temporaryFileUsed)
    {
        store.reset(); // closes the file so that it can be read back
        juce::FileInputStream in (temporaryFile->getFile());
        length = in.getTotalLength();
        // A failure gives -1, which cannot equal a length and so reaches the error below.
        copied = in.openedOk() ? output->writeFromInputStream (in, length) : -1;
    }
    else
    {
        // The cast holds because switchToTemporaryFile, which replaces the memory stream, also
        // sets temporaryFileUsed.
        auto* memory = static_cast<juce::MemoryOutputStream*> (store.get());
        length = (juce::int64) memory->getDataSize();
        copied = output->write (memory->getData(), memory->getDataSize()) ? length : -1;
    }

    if (copied != length)
    {
        lastError = "Copying the encoded data failed";
        return false;
    }

    nothingToFlush = true;
    flushed = true;
    flushFailed = false;
    output->flush();
    store.reset();
    temporaryFile.reset();
    temporaryFileUsed = false;
    return true;
}

juce::int64 OvraLosslessAudioFormatWriter::getBytesToReserve (juce::int64 samplesPerChannel, int channelsExpected) noexcept
{
    // Reckons four bytes per sample and reserves a third of that: 1,000,000 stereo samples give
    // 8,000,000 bytes and a reserve of 2,666,666. The result -1 asks for a temporary file.
    const juce::int64 bytes = samplesPerChannel * channelsExpected * 4;
    return bytes >= temporaryFileThreshold ? -1 : bytes / 3;
}

// Belongs before the first write, because switching to a temporary file discards what the store
// already holds.
void OvraLosslessAudioFormatWriter::preallocateMemory (juce::int64 samplesPerChannel, int channelsExpected)
{
    if (temporaryFileUsed)
        return;

    const auto reserve = getBytesToReserve (samplesPerChannel, channelsExpected);

    if (reserve < 0)
        switchToTemporaryFile();
    else if (auto* memory = dynamic_cast<juce::MemoryOutputStream*> (store.get()))
        memory->preallocate ((size_t) reserve);
}

void OvraLosslessAudioFormatWriter::switchToTemporaryFile()
{
    store.reset();
    const int flags = juce::TemporaryFile::putNumbersInBrackets;

    // When the output is a file, the temporary one is created beside it; otherwise it goes to the
    // system's temporary folder.
    if (auto* fileOutput = dynamic_cast<juce::FileOutputStream*> (output))
        temporaryFile = std::make_unique<juce::TemporaryFile> (fileOutput->getFile(), flags);
    else
        temporaryFile = std::make_unique<juce::TemporaryFile> (".zorvtmp", flags);

    auto fileStore = std::make_unique<juce::FileOutputStream> (temporaryFile->getFile(), 16384);
    temporaryFileUsed = true;
    store = std::move (fileStore);
}
} // namespace zorv
