#include "codec/zorv/ZorvArchiver.h"

#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "codec/zorv/OvraLosslessAudioFormatWriter.h"

#include <vector>

namespace zorv
{
namespace
{
constexpr int archiveOutputBufferSize = 16384;
constexpr int archiveChunkFrames = 262144;

/** A FLAC frame takes at least eight bytes and holds at most 65,535 frames: a stream that claims
    more frames than its bytes can carry is damaged (and would make the writer reserve memory for
    audio that is not there). */
constexpr juce::int64 maxFramesPerFlacByte = 8192;

/** Files that are deleted when the guard goes, unless they were moved to their names first. */
struct TemporaryFiles
{
    ~TemporaryFiles()
    {
        for (auto& f : files)
            f.deleteFile();
    }

    juce::File add (const juce::File& f)
    {
        files.push_back (f);
        return f;
    }

    std::vector<juce::File> files;
};

std::unique_ptr<juce::FileInputStream> openPart (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);
    return stream->openedOk() ? std::move (stream) : nullptr;
}

juce::int64 bytesLeft (juce::InputStream& input)
{
    return input.getTotalLength() - input.getPosition();
}

/** Reads a size; false when the stream holds no whole size or the size is negative or larger than
    what is left of the current part. */
bool readSize (juce::InputStream* input, juce::int64& size)
{
    if (input == nullptr || bytesLeft (*input) < 8)
        return false;

    size = input->readInt64();
    return size >= 0 && size <= bytesLeft (*input);
}

void setValue (double* target, double value)
{
    if (target != nullptr)
        *target = value;
}
} // namespace

struct ZorvArchiver::Extraction
{
    const ExtractOptions& options;
    std::unique_ptr<juce::FileInputStream> part;
    int partIndex = 1;
    int numParts = 1;
    OvraLosslessAudioFormat format; // one per extraction: its block-offset table serves every entry
    juce::FlacAudioFormat flac;
    juce::AudioBuffer<float> buffer;
};

ZorvArchiver::ZorvArchiver (juce::Thread& threadToPoll, Listener* listenerToUse)
    : thread (threadToPoll), listener (listenerToUse)
{
}

ZorvArchiver::~ZorvArchiver() = default;

bool ZorvArchiver::critical (const juce::String& m)
{
    if (listener != nullptr)
        listener->onCriticalError (m);

    return false;
}

juce::String ZorvArchiver::getFlagName (int flag)
{
    static const char* const names[] = { "BeginMetadata", "EndMetadata", "BeginName", "EndName", "BeginTime",
                                         "EndTime", "BeginMonolithLength", "EndMonolithLength", "BeginMonolith",
                                         "EndMonolith", "SplitMonolith", "ResumeMonolith", "EndOfArchive" };

    return flag >= 0 && flag < (int) std::size (names) ? juce::String (names[flag]) : juce::String ("Undefined");
}

int ZorvArchiver::readFlag (juce::InputStream& input)
{
    readFlagSilently (input);
    verbose ("    R " + getFlagName (currentFlag));
    return currentFlag;
}

void ZorvArchiver::readFlagSilently (juce::InputStream& input)
{
    if (bytesLeft (input) < 4)
    {
        cut = true;
        input.setPosition (input.getTotalLength());
        currentFlag = 0;
    }
    else
    {
        currentFlag = input.readInt();
    }
}

bool ZorvArchiver::expectFlag (juce::InputStream* input, int flag)
{
    verbose ("    R " + getFlagName (flag));

    if (input == nullptr)
        return false;

    const bool wasCut = cut;
    readFlagSilently (*input);
    return ! cut && ! wasCut && currentFlag == flag;
}

juce::File ZorvArchiver::getPartFile (const juce::File& archiveFile, int partIndex)
{
    auto file = archiveFile.getSiblingFile (archiveFile.getFileNameWithoutExtension() + ".zt" + juce::String (partIndex));
    verbose ("New Part " + file.getFileName());
    return file;
}

int ZorvArchiver::countParts (const juce::File& archiveFile)
{
    const auto pattern = archiveFile.getFileNameWithoutExtension() + ".*";
    return juce::jmax (1, archiveFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, pattern));
}

bool ZorvArchiver::isSafeEntryName (const juce::String& name, const juce::File& targetDirectory)
{
    if (name.isEmpty() || name.containsChar ('\\') || name.startsWithChar ('/') || name.startsWithChar ('~'))
        return false;

    if (name.length() >= 2 && name[1] == ':') // a drive prefix, "C:x.pfv1"
        return false;

    for (const auto& component : juce::StringArray::fromTokens (name, "/", ""))
        if (component == "..")
            return false;

    return targetDirectory.getChildFile (name).isAChildOf (targetDirectory);
}

bool ZorvArchiver::extractArchive (const ExtractOptions& options)
{
    currentFlag = -1;
    cut = false;

    Extraction x { options, nullptr };
    const auto& target = options.targetDirectory;

    if (! target.isDirectory() && ! target.createDirectory().wasOk())
        status ("Can't create target directory");

    x.numParts = countParts (options.archiveFile);
    x.part = openPart (options.archiveFile);

    const auto readError = [this] { return critical ("Read error"); };

    if (! expectFlag (x.part.get(), BeginMetadata))
        return readError();

    const auto metadata = x.part->readString();

    if (! expectFlag (x.part.get(), EndMetadata))
        return readError();

    verbose (metadata);
    readFlag (*x.part);

    if (currentFlag == BeginHeaderFile)
    {
        verbose ("    Read Header file");
        juce::int64 size = 0;

        if (! readSize (x.part.get(), size))
            return readError();

        verbose (juce::String (size) + " bytes");

        TemporaryFiles temporary;
        const auto headerFile = target.getChildFile ("header.dat");
        const auto tmp = temporary.add (target.getNonexistentChildFile ("TmpHeader", ".tmp", true));

        {
            juce::FileOutputStream out (tmp, archiveOutputBufferSize);

            if (! out.openedOk() || out.writeFromInputStream (*x.part, size) != size)
                return critical ("File write error for " + headerFile.getFileName());

            out.flush();

            if (out.getStatus().failed())
                return critical ("File write error: Flushing file " + headerFile.getFileName());
        }

        if (! expectFlag (x.part.get(), EndHeaderFile))
            return readError();

        if (! tmp.moveFileTo (headerFile))
            return critical ("File write error for " + headerFile.getFileName());

        readFlag (*x.part);
    }

    while (currentFlag == BeginName && ! cut)
    {
        const auto name = x.part->readString();

        if (! expectFlag (x.part.get(), EndName))
            return readError();

        if (! isSafeEntryName (name, target))
            return critical ("Refused entry name outside the target folder: " + name);

        verbose ("  Reading Monolith " + name);
        status ("Extracting " + name);

        const auto partLength = (double) juce::jmax ((juce::int64) 1, x.part->getTotalLength());
        const auto partProgress = (double) x.part->getPosition() / partLength;
        setValue (options.partProgress, partProgress);
        setValue (options.totalProgress, partProgress / x.numParts + (double) (x.partIndex - 1) / x.numParts);

        if (! expectFlag (x.part.get(), BeginTime))
            return readError();

        const auto storedTime = juce::Time::fromISO8601 (x.part->readString()).toMilliseconds();

        if (! expectFlag (x.part.get(), EndTime))
            return readError();

        if (thread.threadShouldExit())
            return false;

        const auto targetFile = target.getChildFile (name);
        bool write = true;

        if (targetFile.existsAsFile())
        {
            switch (options.overwriteMode)
            {
                case OverwriteIfNewer: write = targetFile.getLastModificationTime().toMilliseconds() < storedTime; break;
                case LeaveExisting:    write = false; break;
                default:               break;
            }
        }

        if (thread.threadShouldExit())
            return false;

        if (! (write ? writeEntry (x, name, targetFile) : skipEntry (x)))
            return false;
    }

    if (cut || currentFlag != EndOfArchive)
        return readError();

    return true;
}

bool ZorvArchiver::readPieceHeader (Extraction& x, int dataFlag, juce::int64& size, bool announce)
{
    if (! expectFlag (x.part.get(), BeginMonolithLength) || ! readSize (x.part.get(), size)
        || ! expectFlag (x.part.get(), EndMonolithLength))
        return critical ("Read error");

    if (dataFlag == BeginMonolith && announce)
        status ("Creating temp file");

    if (dataFlag == ResumeMonolith && announce && thread.threadShouldExit())
        return false;

    if (! expectFlag (x.part.get(), dataFlag))
        return critical ("Read error");

    return true;
}

bool ZorvArchiver::nextPart (Extraction& x)
{
    x.part.reset();
    ++x.partIndex;
    x.part = openPart (getPartFile (x.options.archiveFile, x.partIndex));
    return x.part != nullptr;
}

bool ZorvArchiver::skipEntry (Extraction& x)
{
    verbose ("  Skipping File ");
    juce::int64 size = 0;

    if (! readPieceHeader (x, BeginMonolith, size, false))
        return false;

    x.part->skipNextBytes (size);
    readFlag (*x.part);

    while (currentFlag == SplitMonolith && ! cut)
    {
        nextPart (x);

        if (! readPieceHeader (x, ResumeMonolith, size, true))
            return false;

        x.part->skipNextBytes (size);
        readFlag (*x.part);
    }

    if (cut)
        return critical ("Read error");

    readFlag (*x.part);
    return true;
}

bool ZorvArchiver::writeEntry (Extraction& x, const juce::String& name, const juce::File& targetFile)
{
    verbose ("  Overwriting File ");

    const auto folder = targetFile.getParentDirectory();
    folder.createDirectory();
    const auto targetName = targetFile.getFileName();

    TemporaryFiles temporary;
    const auto tmpFlac = temporary.add (folder.getNonexistentChildFile ("TmpFlac", ".flac", true));
    juce::int64 flacBytes = 0;

    {
        juce::FileOutputStream out (tmpFlac, archiveOutputBufferSize);

        if (! out.openedOk())
            return critical ("File write error for " + tmpFlac.getFileName());

        juce::int64 size = 0;

        if (! readPieceHeader (x, BeginMonolith, size, true))
            return false;

        for (;;)
        {
            if (out.writeFromInputStream (*x.part, size) != size)
                return critical ("File write error for " + tmpFlac.getFileName());

            flacBytes += size;
            readFlag (*x.part);

            if (currentFlag != SplitMonolith || cut)
                break;

            nextPart (x);

            if (! readPieceHeader (x, ResumeMonolith, size, false))
                return false;
        }

        if (cut)
            return critical ("Read error");

        if (thread.threadShouldExit())
            return false;

        out.flush();

        if (out.getStatus().failed())
            return critical ("File write error: Flushing file " + tmpFlac.getFileName());
    }

    std::unique_ptr<juce::AudioFormatReader> reader (x.flac.createReaderFor (new juce::FileInputStream (tmpFlac), true));

    if (reader == nullptr || ! (reader->sampleRate > 0.0) || reader->numChannels < 1 || reader->numChannels > 2
        || reader->lengthInSamples < 0 || reader->lengthInSamples > flacBytes * maxFramesPerFlacByte)
        return critical ("Unreadable FLAC data in " + name);

    const auto length = reader->lengthInSamples;
    const auto numChannels = (int) reader->numChannels;

    verbose ("    Samplerate: " + juce::String (reader->sampleRate, 1));
    verbose ("    Channels: " + juce::String (numChannels));
    verbose ("    Length: " + juce::String (length));

    const auto tmpMonolith = temporary.add (folder.getNonexistentChildFile ("TmpMonolith", ".tmp", true));
    auto* fileOut = new juce::FileOutputStream (tmpMonolith, archiveOutputBufferSize);

    if (! fileOut->openedOk())
    {
        delete fileOut;
        return critical ("File write error for " + targetName);
    }

    std::unique_ptr<juce::AudioFormatWriter> writer (x.format.createWriterFor (fileOut, reader->sampleRate, (unsigned int) numChannels,
                                                                               16, {}, 0));
    auto* codecWriter = dynamic_cast<OvraLosslessAudioFormatWriter*> (writer.get());
    jassert (codecWriter != nullptr); // channel count checked above

    status ("Decompressing " + name);

    if (thread.threadShouldExit())
        return false;

    codecWriter->preallocateMemory (length, numChannels);

    ZorvEncoder::Options encoderOptions;
    encoderOptions.compress = true;
    encoderOptions.fixedSubBlockLength = 1024;
    encoderOptions.normalisationMode = 0;
    encoderOptions.normalisationThreshold = 4;
    encoderOptions.bitDepthThreshold = 4;
    encoderOptions.diff = true;
    codecWriter->setOptions (encoderOptions);

    x.buffer.setSize (numChannels, (int) juce::jmin (length, (juce::int64) archiveChunkFrames), false, false, true);

    for (juce::int64 offset = 0; offset < length; offset += archiveChunkFrames)
    {
        if (thread.threadShouldExit())
            return false;

        const auto n = (int) juce::jmin (length - offset, (juce::int64) archiveChunkFrames);
        reader->read (&x.buffer, 0, n, offset, true, true);

        if (! writer->writeFromAudioSampleBuffer (x.buffer, 0, n))
            return critical ("File write error for " + targetName);

        setValue (x.options.progress, (double) offset / (double) length);
    }

    if (! writer->flush())
        return critical ("File write error: Flushing file " + targetName);

    fileOut->flush();

    if (fileOut->getStatus().failed())
        return critical ("File write error: Flushing file " + targetName);

    writer.reset();
    reader.reset();

    if (! tmpMonolith.moveFileTo (targetFile))
        return critical ("File write error for " + targetName);

    readFlag (*x.part);
    return true;
}
} // namespace zorv
