/*
 * Gives one sampler sound its sample frames, either from a plain audio file or from a section of a
 * monolith. The first read or query opens the readers; after that, reads share fileLock while
 * opening and closing take it for writing. A plain file has a checked stream reader and, for some
 * extensions, also a memory-mapped one that covers just the played section. A plain file's open
 * and close are balanced in the pool's handle count, while monolith readers stay out of it.
 */
#include "sampler/StreamingSamplerSound.h"

#include "pools/AudioFileCheck.h"
#include "sampler/SamplePaths.h"
#include "vq_core/util/SafeFiles.h"

namespace ovra
{
namespace
{
/** Reads float frames through any reader: a mono file fills every destination channel. */
void readFloatFrames (juce::AudioFormatReader& reader, zorv::CodecSampleBuffer& dest, int destStart, int n, juce::int64 fileStart)
{
    // Two channels at most: a null pointer always remains at the end of the three-entry array.
    const int numChannels = juce::jlimit (0, 2, dest.getNumChannels());
    int* channels[3] = { nullptr, nullptr, nullptr };

    for (int c = 0; c < numChannels; ++c)
        channels[c] = static_cast<int*> (dest.getWritePointer (c, destStart));

    if (channels[0] == nullptr || n <= 0)
        return;

    // The last argument makes JUCE copy the source's last channel into leftover destination
    // channels, which is how a mono file reaches both sides.
    reader.read (channels, numChannels, fileStart, n, true);

    // A fixed-point reader has just written 32-bit integers into the float memory, so they are
    // converted in place. For example, 0x40000000 becomes 0.5. Floating-point readers have already
    // written floats.
    if (! reader.usesFloatingPointData)
        for (int c = 0; c < numChannels; ++c)
            if (channels[c] != nullptr)
                juce::FloatVectorOperations::convertFixedToFloat (reinterpret_cast<float*> (channels[c]), channels[c],
                                                                  1.0f / (float) 0x7fffffff, n);
}
} // namespace

StreamingSamplerSound::FileReader::FileReader (StreamingSamplerSound& owner, StreamingSamplerSoundPool* soundPool)
    : sound (owner), pool (soundPool)
{
}

StreamingSamplerSound::FileReader::~FileReader()
{
    // Not closeFileHandles, which does nothing for a monolith or while voices are counted; here
    // the readers must go in any case.
    closeReaders (true);
}

void StreamingSamplerSound::FileReader::setFile (const juce::String& name)
{
    monolithInfo = nullptr;
    monolithSampleIndex = -1;
    monolithChannelIndex = -1;

    if (juce::File::isAbsolutePath (name))
    {
        filePath = juce::File (name).getFullPathName();
        // Just one of filePath and fileReference is filled at a time; getFileName tells the two
        // cases apart by an empty fileReference.
        fileReference = {};
        const auto extension = samplePaths::extensionPart (filePath);
        // A substring test, so "aiff" passes through "aif" as well.
        memoryMappingAllowed = extension.containsIgnoreCase ("wav") || extension.containsIgnoreCase ("aif");
    }
    else
    {
        // A name that is not an absolute path is kept as it is. With filePath empty, opening gives
        // length 0 and no reader.
        fileReference = name;
        filePath = {};
    }

    hashCode = filePath.hashCode64();
}

void StreamingSamplerSound::FileReader::setMonolithicInfo (ZorvMonolithInfo::Ptr info, int channelIndex, int sampleIndex)
{
    monolithInfo = info;
    monolithChannelIndex = channelIndex;
    monolithSampleIndex = sampleIndex;

    // A sample the layout does not have is missing as well as one without an index.
    const auto* entry = info != nullptr ? info->getSampleInfo (channelIndex, sampleIndex) : nullptr;
    missing = sampleIndex == -1 || entry == nullptr;
    monolithName = entry != nullptr ? entry->fileName : juce::String();
    hashCode = monolithName.hashCode64();
}

void StreamingSamplerSound::FileReader::openFileHandles()
{
    // Quick way out for the usual case. The same test under the write lock decides, because
    // another thread may have opened the readers in between.
    if (fileHandlesOpen)
        return;

    // These two carry the outcome out of the locked scope, so that the pool's virtual methods are
    // called without holding fileLock.
    bool opened = false;
    juce::String newRefusal;

    {
        const juce::ScopedWriteLock sl (fileLock);

        if (fileHandlesOpen)
            return;

        // Set before the outcome is known: a file that fails to open is not tried again on every
        // read, only after closeReaders has cleared the flag.
        fileHandlesOpen = true;
        memoryReader.reset();
        normalReader.reset();
        monolithReader = nullptr;

        if (monolithInfo != nullptr)
        {
            // Mind the argument order: the sample index comes first here, but the channel index
            // comes first in getSampleInfo.
            auto reader = monolithInfo->createSubSectionReader (monolithSampleIndex, monolithChannelIndex);
            stereo = reader != nullptr && reader->numChannels > 1;
            const auto* entry = monolithInfo->getSampleInfo (monolithChannelIndex, monolithSampleIndex);
            // The length comes from the layout entry and stays below notSet, so a real length can
            // never be taken for that value.
            fileLength = entry != nullptr ? (int) juce::jlimit ((juce::int64) 0, (juce::int64) notSet - 1, entry->length) : 0;
            // A plain pointer to the object that normalReader owns from the next line on; the two
            // must be reset together.
            monolithReader = reader.get();
            normalReader = std::move (reader);
            // Leaves without setting opened, so the pool counts nothing; closeReaders skips
            // monoliths in the same way.
            return;
        }

        if (filePath.isEmpty() || pool == nullptr)
        {
            fileLength = 0;
            stereo = false;
            return;
        }

        auto& formats = pool->getAudioFormatManager();
        const juce::File file (filePath);

        // The header is checked before anything is sized by it (a FIFO or a device under a
        // sample's name would block the reader for ever; a data chunk claiming 4 GB in a 4 KB
        // file would become a 4 GB preload). The mapped reader reads the same checked file.
        juce::String problem;
        normalReader = AudioFileCheck::openFile (formats, file, problem);

        if (normalReader == nullptr)
        {
            fileLength = 0;
            stereo = false;
            missing = true;
            // A reason is reported once: if a second attempt fails with the same text, newRefusal
            // stays empty. A successful open clears refusal, so a later failure is reported again.
            newRefusal = problem != refusal ? problem : juce::String();
            refusal = problem;
            opened = true; // closing counts the handle down as for any file sound
        }
        else if (memoryMappingAllowed)
        {
            // Without a format for the extension, or if mapping fails, normalReader serves all
            // reads alone.
            if (auto* format = formats.findFormatForFileExtension (file.getFileExtension()))
            {
                memoryReader.reset (format->createMemoryMappedReader (file));

                if (memoryReader != nullptr)
                {
                    const juce::int64 s = sound.sampleStart;
                    // An end before the start gives an empty range instead of a reversed one.
                    memoryReader->mapSectionOfFile ({ s, juce::jmax (s, (juce::int64) sound.sampleEnd.load()) });
                    fileLength = (int) juce::jmax ((juce::int64) 0, memoryReader->getMappedSection().getLength());
                    stereo = memoryReader->numChannels > 1;
                }
            }
        }

        if (normalReader != nullptr)
        {
            refusal = {};
            // The whole file's length counts, even where a shorter section is mapped.
            fileLength = (int) juce::jmin ((juce::int64) notSet - 1, normalReader->lengthInSamples);
            stereo = normalReader->numChannels > 1;
            opened = true;
        }
    }

    // A refused file is counted too. The pool cannot be null here, since opened is set only after
    // the check for it.
    if (opened)
        pool->increaseNumOpenFileHandles();

    if (newRefusal.isNotEmpty())
        pool->reportRefusedFile (filePath, newRefusal);
}

void StreamingSamplerSound::FileReader::closeFileHandles (bool notifyPool)
{
    // Playing voices keep the file open, and a monolith's readers stay until closeReaders is
    // called directly.
    if (monolithInfo != nullptr || voiceCount.load() != 0)
        return;

    closeReaders (notifyPool);
}

void StreamingSamplerSound::FileReader::closeReaders (bool notifyPool)
{
    bool wasOpenFile = false;

    {
        const juce::ScopedWriteLock sl (fileLock);
        // Worked out under the lock and before the flag is cleared, so that of two closing threads
        // only one counts the handle down.
        wasOpenFile = fileHandlesOpen && monolithInfo == nullptr && filePath.isNotEmpty();
        fileHandlesOpen = false;
        memoryReader.reset();
        normalReader.reset();
        monolithReader = nullptr;
    }

    if (wasOpenFile && notifyPool && pool != nullptr)
        pool->decreaseNumOpenFileHandles();
}

juce::AudioFormatReader* StreamingSamplerSound::FileReader::getReader()
{
    openFileHandles();

    // The lock covers only the choice of reader. The pointer still belongs to this object and is
    // valid until the readers are closed; it is null if opening failed.
    const juce::ScopedReadLock sl (fileLock);
    return memoryReader != nullptr ? memoryReader.get() : normalReader.get();
}

bool StreamingSamplerSound::FileReader::getReaderDetails (double& rate, juce::int64& length)
{
    openFileHandles();

    const juce::ScopedReadLock sl (fileLock);
    const auto* reader = memoryReader != nullptr ? static_cast<juce::AudioFormatReader*> (memoryReader.get()) : normalReader.get();

    // Without a reader, rate and length keep the caller's values.
    if (reader == nullptr)
        return false;

    rate = reader->sampleRate;
    length = reader->lengthInSamples;
    return true;
}

void StreamingSamplerSound::FileReader::readFromDisk (zorv::CodecSampleBuffer& dest, int destStart, int numSamples,
                                                      juce::int64 fileStart, bool allowMemoryMapped)
{
    if (numSamples <= 0)
        return;

    // Must come before the read lock, because opening takes the same lock for writing.
    openFileHandles();

    const juce::ScopedReadLock sl (fileLock);

    // The monolith decoder writes every frame it is asked for (silence where the data ends or does
    // not decode): a clear first would only write the range twice. Every other path relies on it.
    const bool decoderFillsRange = monolithInfo != nullptr && normalReader != nullptr && monolithReader != nullptr
                                   && ! dest.isFloatingPointBuffer() && monolithReader->fillsEveryFrame (dest);

    if (! decoderFillsRange)
        dest.clear (destStart, numSamples);

    // The whole request must lie inside the mapped section. With [1000, 5000) mapped, 512 frames
    // from 4600 would end at 5112, so normalReader takes them all.
    if (monolithInfo == nullptr && allowMemoryMapped && memoryReader != nullptr
        && memoryReader->getMappedSection().contains (juce::Range<juce::int64> (fileStart, fileStart + numSamples)))
    {
        if (dest.isFloatingPointBuffer())
            readFloatFrames (*memoryReader, dest, destStart, numSamples, fileStart);
        return;
    }

    // The range was cleared above, so a sound without a reader plays silence.
    if (normalReader == nullptr)
        return;

    if (monolithInfo == nullptr)
    {
        if (dest.isFloatingPointBuffer())
            readFloatFrames (*normalReader, dest, destStart, numSamples, fileStart);
        return;
    }

    // Every sample of this monolith file reads through the same decoder.
    const juce::ScopedLock decoderLock (monolithInfo->getDecoderLock (monolithChannelIndex));

    if (dest.isFloatingPointBuffer())
        readFloatFrames (*normalReader, dest, destStart, numSamples, fileStart);
    else
        monolithReader->readIntoSampleBuffer (dest, destStart, numSamples, fileStart);
}

std::unique_ptr<juce::AudioFormatWriter> StreamingSamplerSound::FileReader::createWriterWithSameFormat (std::unique_ptr<juce::FileOutputStream> stream)
{
    if (monolithInfo != nullptr || pool == nullptr || filePath.isEmpty() || stream == nullptr)
        return {};

    auto& formats = pool->getAudioFormatManager();
    const juce::File file (filePath);
    const auto extension = file.getFileExtension();

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->getFileExtensions().contains (extension, true))
            continue;

        juce::String problem;
        // A separate reader supplies the rate, channels, bit depth and metadata, so the shared
        // readers, their lock and the handle count stay untouched.
        auto reader = AudioFileCheck::openFile (formats, file, problem);
        if (reader == nullptr)
            return {};

        // The stream is only lent here: if no writer is made, the unique_ptr still owns and
        // deletes it.
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), reader->sampleRate, reader->numChannels,
                                                                                  (int) reader->bitsPerSample, reader->metadataValues, 9));
        if (writer != nullptr)
            stream.release(); // the writer owns it now

        return writer;
    }

    return {};
}

void StreamingSamplerSound::FileReader::touchPageAtSampleStart() noexcept
{
    if (! memoryMappingAllowed || monolithInfo != nullptr)
        return;

    // Never waits: if another thread is opening or closing the readers, the touch is simply
    // skipped.
    const juce::ScopedTryReadLock sl (fileLock);

    if (! sl.isLocked() || memoryReader == nullptr)
        return;

    const auto mapped = memoryReader->getMappedSection();
    const juce::int64 start = sound.sampleStart;

    // The section was mapped from the start as it was at opening, so a start moved since then may
    // lie outside it.
    if (! mapped.isEmpty() && mapped.contains (start))
        memoryReader->touchSample (start);
}

juce::String StreamingSamplerSound::FileReader::getFileName (bool fullPath) const
{
    if (monolithInfo != nullptr)
        return monolithName;

    if (fileReference.isEmpty())
        return fullPath ? filePath : samplePaths::fileNamePart (filePath);

    return fullPath ? fileReference : samplePaths::fileNamePart (fileReference);
}

void StreamingSamplerSound::FileReader::checkFileReference()
{
    // Only a sound already marked missing is looked up again, so this can clear the mark but never
    // set it. For a monolith the layout has decided.
    if (monolithInfo != nullptr || ! missing)
        return;

    missing = ! (filePath.isNotEmpty() && juce::File (filePath).existsAsFile());
}
} // namespace ovra
