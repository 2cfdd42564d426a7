#include "codec/zorv/ZorvArchiver.h"

#include "codec/zorv/FlacStreamCheck.h"
#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "codec/zorv/OvraLosslessAudioFormatWriter.h"
#include "vq_core/notification/text/BoundedJson.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <vector>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace zorv
{
namespace
{
constexpr int archiveOutputBufferSize = 16384;
constexpr int archiveChunkFrames = 262144;
constexpr juce::int64 maxFlacBytesInMaking = (juce::int64) 512 * 1024 * 1024;

// The texts of an archive: a short JSON object, a relative path and an ISO 8601 time. A text that
// does not end within its bound is damage, refused before it is read whole.
constexpr int maxMetadataBytes = 64 * 1024;
constexpr int maxEntryNameBytes = 64 * 1024;
constexpr int maxTimeBytes = 64;

/** A zero-terminated UTF-8 text of at most maxBytes, read in blocks (InputStream::readString reads
    a file byte by byte, one system call each) and leaving the stream just after its zero. The end
    of the stream ends the text, as it does for readString; false when the text passes maxBytes. */
bool readBoundedString (juce::InputStream& in, juce::String& text, int maxBytes)
{
    juce::MemoryOutputStream bytes;
    char buffer[4096];

    for (;;)
    {
        const auto start = in.getPosition();
        const auto n = in.read (buffer, (int) sizeof (buffer));

        if (n <= 0)
            break;

        const auto* zero = static_cast<const char*> (std::memchr (buffer, 0, (size_t) n));
        const auto length = zero != nullptr ? (int) (zero - buffer) : n;

        if ((juce::int64) bytes.getDataSize() + length > maxBytes)
            return false;

        bytes.write (buffer, (size_t) length);

        if (zero != nullptr)
        {
            in.setPosition (start + length + 1);
            break;
        }
    }

    text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getDataSize());
    return true;
}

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

std::atomic<ZorvArchiver::OutputOpener*> outputOpener { nullptr };

/** The stream of the installed opener (tests), or the file itself with the archive's buffer. */
std::unique_ptr<juce::FileOutputStream> openOutput (const juce::File& file)
{
    std::unique_ptr<juce::FileOutputStream> stream;

    if (auto* opener = outputOpener.load())
        stream = (*opener) (file, (size_t) archiveOutputBufferSize);

    if (stream == nullptr)
        stream = std::make_unique<juce::FileOutputStream> (file, (size_t) archiveOutputBufferSize);

    return stream;
}

/** What a path names, the path's last component itself (a link is not followed). */
enum class Kind
{
    missing,
    regularFile,
    folder,
    other ///< a link, a FIFO, a device, a socket
};

Kind kindOf (const juce::File& f)
{
#if JUCE_WINDOWS
    if (! f.exists())
        return Kind::missing;
    if (f.isSymbolicLink())
        return Kind::other;
    return f.isDirectory() ? Kind::folder : Kind::regularFile;
#else
    struct stat info;

    if (lstat (f.getFullPathName().toRawUTF8(), &info) != 0)
        return Kind::missing;

    if (S_ISREG (info.st_mode))
        return Kind::regularFile;

    return S_ISDIR (info.st_mode) ? Kind::folder : Kind::other;
#endif
}

/** A part is read only when it is a regular file: opening a FIFO waits for a writer for ever, a
    device never ends, and a link may lead anywhere. */
std::unique_ptr<juce::FileInputStream> openPart (const juce::File& file)
{
    if (kindOf (file) != Kind::regularFile)
        return nullptr;

    auto stream = std::make_unique<juce::FileInputStream> (file);
    return stream->openedOk() ? std::move (stream) : nullptr;
}

/** A stored name is text a person typed: a control character in it is damage. */
bool isPlainEntryText (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c < 0x20 || c == 0x7f)
            return false;
    }

    return true;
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

/** "File write error: <what the system said> in the folder <path> (<file name>)": a full disk or
    a folder that cannot be written is named, not only the temporary file. */
juce::String writeError (const juce::File& file, const juce::Result& status)
{
    const auto reason = status.failed() && status.getErrorMessage().isNotEmpty() ? status.getErrorMessage() : juce::String ("it cannot be written");
    return "File write error: " + reason + " in the folder " + file.getParentDirectory().getFullPathName() + " ("
           + file.getFileName() + ")";
}
} // namespace

struct ZorvArchiver::Message
{
    bool isStatus = false;
    juce::String text;
};

/** One entry whose FLAC data lies complete in its temporary file, made into its monolith's
    temporary file on a worker. The extraction thread hands it over and takes it back in archive
    order (finishOldest): until the worker signals done, only the worker touches it, apart from the
    atomics and the messages that follow it. */
struct ZorvArchiver::EntryJob
{
    EntryJob (juce::Thread& t, const juce::String& n, const juce::File& target) : thread (t), name (n), targetFile (target) {}

    bool shouldStop() const noexcept { return thread.threadShouldExit() || abandoned.load(); }

    void log (bool isStatus, const juce::String& text) { messages.push_back ({ isStatus, text }); }

    /** On the worker: decodes and checks the FLAC data, writing the monolith as it goes. */
    void run();

    juce::Thread& thread;
    const juce::String name;
    const juce::File targetFile;
    TemporaryFiles temporary;
    juce::File tmpFlac, tmpMonolith;
    juce::int64 flacBytes = 0;
    std::unique_ptr<juce::FileOutputStream> monolithOut; // opened on the extraction thread

    std::vector<Message> messages;   // the worker's, in order
    std::vector<Message> following;  // the extraction thread's, made after this entry was handed over
    juce::String error;              // empty when the monolith is complete
    bool stopped = false;            // the extraction was asked to end while it was made

    std::atomic<double> progress { -1.0 };
    std::atomic<bool> abandoned { false };
    juce::WaitableEvent done;
};

struct ZorvArchiver::Extraction
{
    const ExtractOptions& options;
    std::unique_ptr<juce::FileInputStream> part;
    juce::File partFile;
    /** Folders this extraction made, outermost first; the empty ones go again when it fails. */
    std::vector<juce::File> createdFolders;
    int partIndex = 1;
    int numParts = 1;

    /** Entries in the making, oldest first. Declared before the pool, so that the pool (which
        waits for its jobs) goes first. */
    std::deque<std::unique_ptr<EntryJob>> pending;
    std::unique_ptr<juce::ThreadPool> pool;

    /** Half the processors, so that the host keeps the other half, at most eight. */
    int getNumWorkers() const
    {
        return options.numThreads > 0 ? juce::jmin (options.numThreads, 16) : juce::jlimit (1, 8, juce::SystemStats::getNumCpus() / 2);
    }

    juce::int64 getFlacBytesInMaking() const
    {
        juce::int64 bytes = 0;

        for (const auto& job : pending)
            bytes += job->flacBytes;

        return bytes;
    }
};

ZorvArchiver::ScopedOutputOpener::ScopedOutputOpener (OutputOpener openerToUse)
    : previous (outputOpener.load()), opener (std::move (openerToUse))
{
    outputOpener.store (&opener);
}

ZorvArchiver::ScopedOutputOpener::~ScopedOutputOpener()
{
    outputOpener.store (previous);
}

ZorvArchiver::ZorvArchiver (juce::Thread& threadToPoll, Listener* listenerToUse)
    : thread (threadToPoll), listener (listenerToUse)
{
}

ZorvArchiver::~ZorvArchiver() = default;

void ZorvArchiver::status (const juce::String& m)
{
    send ({ true, m });
}

void ZorvArchiver::verbose (const juce::String& m)
{
    send ({ false, m });
}

void ZorvArchiver::send (const Message& m)
{
    if (running != nullptr && ! running->pending.empty())
    {
        running->pending.back()->following.push_back (m);
        return;
    }

    deliver (m);
}

void ZorvArchiver::deliver (const Message& m)
{
    if (listener != nullptr)
        (m.isStatus ? listener->onStatusMessage (m.text) : listener->onVerboseMessage (m.text));
}

bool ZorvArchiver::critical (const juce::String& m)
{
    // Everything in the making was read before what failed now.
    if (running != nullptr && ! finishAll (*running))
        return false;

    return report (m);
}

bool ZorvArchiver::report (const juce::String& m)
{
    if (listener != nullptr)
        listener->onCriticalError (m);

    return false;
}

bool ZorvArchiver::finishOldest (Extraction& x)
{
    const auto job = std::move (x.pending.front());
    x.pending.pop_front();

    const auto showProgress = [&]
    {
        if (const auto p = job->progress.load(); p >= 0.0)
            setValue (x.options.progress, p);
    };

    while (! job->done.wait (20))
        showProgress();

    showProgress();

    for (const auto& m : job->messages)
        deliver (m);

    // A listener may ask the extraction to end on one of those messages.
    if (job->stopped || thread.threadShouldExit())
        return false;

    if (job->error.isNotEmpty())
        return report (job->error);

    if (! job->tmpMonolith.moveFileTo (job->targetFile))
        return report (writeError (job->targetFile, juce::Result::fail ("it cannot be replaced")));

    for (const auto& m : job->following)
        deliver (m);

    return true;
}

bool ZorvArchiver::finishAll (Extraction& x)
{
    while (! x.pending.empty())
    {
        if (! finishOldest (x))
        {
            dropAll (x);
            return false;
        }
    }

    return true;
}

void ZorvArchiver::dropAll (Extraction& x)
{
    for (auto& job : x.pending)
        job->abandoned.store (true);

    for (auto& job : x.pending)
        job->done.wait (-1);

    x.pending.clear();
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
        if (component == ".." || component.isEmpty())
            return false;

    return targetDirectory.getChildFile (name).isAChildOf (targetDirectory) && ! meetsLinkOrSpecialFile (name, targetDirectory);
}

bool ZorvArchiver::meetsLinkOrSpecialFile (const juce::String& name, const juce::File& targetDirectory)
{
    const auto components = juce::StringArray::fromTokens (name, "/", "");

    // What already exists on the way is looked at without following it: a folder that is a link
    // would put the file wherever the link points, and a file that is a link or a FIFO is no
    // monolith to replace.
    auto path = targetDirectory;

    for (int i = 0; i < components.size(); ++i)
    {
        path = path.getChildFile (components[i]);
        const auto kind = kindOf (path);

        if (kind == Kind::missing)
            return false;

        if (kind != (i + 1 < components.size() ? Kind::folder : Kind::regularFile))
            return true;
    }

    return false;
}

bool ZorvArchiver::createFolder (Extraction& x, const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    // The folders that do not exist yet, outermost first: they are this extraction's.
    std::vector<juce::File> missing;

    for (auto f = folder; f != juce::File() && ! f.exists() && f != f.getParentDirectory(); f = f.getParentDirectory())
        missing.insert (missing.begin(), f);

    const bool made = folder.createDirectory().wasOk() && folder.isDirectory();

    for (const auto& f : missing)
        if (f.isDirectory())
            x.createdFolders.push_back (f);

    return made;
}

void ZorvArchiver::removeCreatedFolders (Extraction& x)
{
    // Innermost first; a folder is removed only while empty (rmdir), so what was extracted before
    // the failure stays.
    for (auto it = x.createdFolders.rbegin(); it != x.createdFolders.rend(); ++it)
        if (it->isDirectory() && ! it->isSymbolicLink())
            it->deleteFile();

    x.createdFolders.clear();
}

juce::String ZorvArchiver::readErrorText (const Extraction& x) const
{
    return x.partFile != juce::File() ? "Read error in " + x.partFile.getFullPathName() : juce::String ("Read error");
}

bool ZorvArchiver::extractArchive (const ExtractOptions& options)
{
    currentFlag = -1;
    cut = false;

    Extraction x { options, nullptr };
    running = &x;
    bool extracted = extractAll (x);

    // Entries still in the making when the end of the archive was read are finished in order;
    // after a failure or an exit request they are dropped.
    if (extracted)
        extracted = finishAll (x);
    else
        dropAll (x);

    running = nullptr;
    x.pool.reset();
    x.part.reset();

    if (! extracted)
        removeCreatedFolders (x);

    return extracted;
}

bool ZorvArchiver::extractAll (Extraction& x)
{
    const auto& options = x.options;
    const auto& target = options.targetDirectory;

    if (! createFolder (x, target))
        status ("Can't create target directory");

    x.numParts = countParts (options.archiveFile);
    x.partFile = options.archiveFile;
    x.part = openPart (options.archiveFile);

    if (x.part == nullptr)
        return critical ("Read error: the archive " + options.archiveFile.getFullPathName()
                         + (kindOf (options.archiveFile) == Kind::other ? " is a link or a special file and is not read" : " cannot be opened"));

    const auto readError = [this, &x] { return critical (readErrorText (x)); };

    if (! expectFlag (x.part.get(), BeginMetadata))
        return readError();

    juce::String metadata;

    if (! readBoundedString (*x.part, metadata, maxMetadataBytes))
        return critical (readErrorText (x) + ": the metadata is larger than " + juce::String (maxMetadataBytes / 1024) + " KB");

    if (! expectFlag (x.part.get(), EndMetadata))
        return readError();

    // The format carries no checksum: what can be checked of the bytes before the entries is
    // that the metadata is the JSON object every archive made for this system holds.
    if (juce::var parsed; ovra::BoundedJson::parse (metadata, parsed).failed() || ! parsed.isObject())
        return critical (readErrorText (x) + ": the metadata is no JSON object");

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
            const auto out = openOutput (tmp);

            if (! out->openedOk() || out->writeFromInputStream (*x.part, size) != size)
                return critical (writeError (headerFile, out->getStatus()));

            out->flush();

            if (out->getStatus().failed())
                return critical (writeError (headerFile, out->getStatus()));
        }

        if (! expectFlag (x.part.get(), EndHeaderFile))
            return readError();

        if (! tmp.moveFileTo (headerFile))
            return critical (writeError (headerFile, juce::Result::fail ("it cannot be replaced")));

        readFlag (*x.part);
    }

    while (currentFlag == BeginName && ! cut)
    {
        juce::String name;

        if (! readBoundedString (*x.part, name, maxEntryNameBytes))
            return critical (readErrorText (x) + ": an entry name is longer than " + juce::String (maxEntryNameBytes) + " bytes");

        if (! expectFlag (x.part.get(), EndName))
            return readError();

        if (! isPlainEntryText (name))
            return critical (readErrorText (x) + ": an entry name holds control characters");

        // What the checks below and the overwrite mode look at on disk may be an entry still in
        // the making (the same name again, or a folder of one's path): those are finished first.
        {
            const auto path = target.getChildFile (name);

            for (const auto& job : x.pending)
            {
                if (path == job->targetFile || path.isAChildOf (job->targetFile) || job->targetFile.isAChildOf (path))
                {
                    if (! finishAll (x))
                        return false;

                    break;
                }
            }
        }

        if (! isSafeEntryName (name, target))
            return critical (meetsLinkOrSpecialFile (name, target) ? "Refused entry name onto a link or special file: " + name
                                                                   : "Refused entry name outside the target folder: " + name);

        verbose ("  Reading Monolith " + name);
        status ("Extracting " + name);

        const auto partLength = (double) juce::jmax ((juce::int64) 1, x.part->getTotalLength());
        const auto partProgress = (double) x.part->getPosition() / partLength;
        setValue (options.partProgress, partProgress);
        setValue (options.totalProgress, partProgress / x.numParts + (double) (x.partIndex - 1) / x.numParts);

        if (! expectFlag (x.part.get(), BeginTime))
            return readError();

        juce::String timeText;

        if (! readBoundedString (*x.part, timeText, maxTimeBytes))
            return critical (readErrorText (x) + ": an entry time is longer than " + juce::String (maxTimeBytes) + " bytes");

        const auto storedTime = juce::Time::fromISO8601 (timeText).toMilliseconds();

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
        return critical (readErrorText (x));

    if (dataFlag == BeginMonolith && announce)
        status ("Creating temp file");

    if (dataFlag == ResumeMonolith && announce && thread.threadShouldExit())
        return false;

    if (! expectFlag (x.part.get(), dataFlag))
        return critical (readErrorText (x));

    return true;
}

bool ZorvArchiver::nextPart (Extraction& x)
{
    x.part.reset();
    ++x.partIndex;
    x.partFile = getPartFile (x.options.archiveFile, x.partIndex);
    x.part = openPart (x.partFile);

    if (x.part == nullptr)
        return critical ("Read error: the archive part " + x.partFile.getFullPathName()
                         + (kindOf (x.partFile) == Kind::other ? " is a link or a special file and is not read" : " is missing"));

    return true;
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
        if (! nextPart (x) || ! readPieceHeader (x, ResumeMonolith, size, true))
            return false;

        x.part->skipNextBytes (size);
        readFlag (*x.part);
    }

    if (cut)
        return critical (readErrorText (x));

    readFlag (*x.part);
    return true;
}

bool ZorvArchiver::writeEntry (Extraction& x, const juce::String& name, const juce::File& targetFile)
{
    verbose ("  Overwriting File ");

    const auto folder = targetFile.getParentDirectory();

    if (! createFolder (x, folder))
        return critical ("File write error: the folder " + folder.getFullPathName() + " cannot be created for " + name);

    auto job = std::make_unique<EntryJob> (thread, name, targetFile);
    job->tmpFlac = job->temporary.add (folder.getNonexistentChildFile ("TmpFlac", ".flac", true));

    {
        const auto out = openOutput (job->tmpFlac);

        if (! out->openedOk())
            return critical (writeError (job->tmpFlac, out->getStatus()));

        juce::int64 size = 0;

        if (! readPieceHeader (x, BeginMonolith, size, true))
            return false;

        for (;;)
        {
            if (out->writeFromInputStream (*x.part, size) != size)
                return critical (out->getStatus().failed() ? writeError (job->tmpFlac, out->getStatus()) : readErrorText (x));

            job->flacBytes += size;
            readFlag (*x.part);

            if (currentFlag != SplitMonolith || cut)
                break;

            if (! nextPart (x) || ! readPieceHeader (x, ResumeMonolith, size, false))
                return false;
        }

        if (cut)
            return critical (readErrorText (x));

        if (thread.threadShouldExit())
            return false;

        out->flush();

        if (out->getStatus().failed())
            return critical (writeError (job->tmpFlac, out->getStatus()));
    }

    // Opened here, on the thread the output opener is called on; created at once, so that the
    // next entry in the same folder takes another temporary name.
    job->tmpMonolith = job->temporary.add (folder.getNonexistentChildFile ("TmpMonolith", ".tmp", true));
    job->monolithOut = openOutput (job->tmpMonolith);

    verbose ("    Verifying " + name);

    // Entries in the making are bounded: at most one waits for a worker while all are busy, and
    // together they hold at most so much FLAC data (each builds its monolith in memory, about as
    // large as its FLAC data, up to gigabytes for a long recording), unless one alone is larger.
    while (! x.pending.empty()
           && ((int) x.pending.size() > x.getNumWorkers() || x.getFlacBytesInMaking() + job->flacBytes > maxFlacBytesInMaking))
    {
        if (! finishOldest (x))
        {
            dropAll (x);
            return false;
        }
    }

    if (x.pool == nullptr)
        x.pool = std::make_unique<juce::ThreadPool> (x.getNumWorkers());

    auto* handedOver = job.get();
    x.pending.push_back (std::move (job));
    x.pool->addJob ([handedOver] { handedOver->run(); handedOver->done.signal(); });

    readFlag (*x.part);
    return true;
}

void ZorvArchiver::EntryJob::run()
{
    // The stream is decoded once: its samples go into a temporary monolith while the decoder
    // checks every frame, the length and the MD5 signature in its header; only a stream that
    // passes replaces the old monolith (JUCE's reader would pass damaged frames and a lying
    // length on as audio). The samples take the way JUCE's reader gives them (left-justified
    // and scaled to floats) and are written in the same chunks, so the monolith is the same.
    struct MonolithSink : FlacStreamCheck::Sink
    {
        explicit MonolithSink (EntryJob& j) : job (j) {}

        bool begin (const FlacStreamCheck::StreamInfo& info) override
        {
            if (! (info.sampleRate > 0.0) || info.numChannels < 1 || info.numChannels > 2 || info.bitsPerSample > 32)
            {
                unusable = true;
                return false;
            }

            length = info.numFrames;
            bitsToShift = 32 - info.bitsPerSample;
            job.log (false, "    Samplerate: " + juce::String (info.sampleRate, 1));
            job.log (false, "    Channels: " + juce::String (info.numChannels));
            job.log (false, "    Length: " + juce::String (length));

            fileOut = job.monolithOut.release();

            if (fileOut == nullptr || ! fileOut->openedOk())
            {
                error = writeError (job.targetFile, fileOut != nullptr ? fileOut->getStatus() : juce::Result::fail ({}));
                delete fileOut;
                fileOut = nullptr;
                return false;
            }

            writer.reset (format.createWriterFor (fileOut, info.sampleRate, (unsigned int) info.numChannels, 16, {}, 0));
            auto* codecWriter = dynamic_cast<OvraLosslessAudioFormatWriter*> (writer.get());
            jassert (codecWriter != nullptr); // channel count checked above

            if (codecWriter == nullptr)
            {
                unusable = true;
                return false;
            }

            job.log (true, "Decompressing " + job.name);

            if (job.shouldStop())
                return false;

            codecWriter->preallocateMemory (length, info.numChannels);

            ZorvEncoder::Options encoderOptions;
            encoderOptions.compress = true;
            encoderOptions.fixedSubBlockLength = 1024;
            encoderOptions.normalisationMode = 0;
            encoderOptions.normalisationThreshold = 4;
            encoderOptions.bitDepthThreshold = 4;
            encoderOptions.diff = true;
            codecWriter->setOptions (encoderOptions);

            buffer.setSize (info.numChannels, (int) juce::jmin (length, (juce::int64) archiveChunkFrames), false, false, true);
            return true;
        }

        bool frames (const int* const* channels, int numFrames) override
        {
            for (int done = 0; done < numFrames;)
            {
                const int chunk = (int) juce::jmin (length - offset, (juce::int64) archiveChunkFrames);
                const int n = juce::jmin (numFrames - done, chunk - filled);

                if (n <= 0)
                    return false; // more frames than stated, which the decoder reports

                for (int c = 0; c < buffer.getNumChannels(); ++c)
                {
                    auto* dest = buffer.getWritePointer (c, filled);
                    auto* asInt = reinterpret_cast<int*> (dest);

                    for (int i = 0; i < n; ++i)
                        asInt[i] = (int) ((juce::uint32) channels[c][done + i] << bitsToShift);

                    juce::FloatVectorOperations::convertFixedToFloat (dest, asInt, 1.0f / static_cast<float> (0x7fffffff), n);
                }

                filled += n;
                done += n;

                if (filled == chunk && ! writeChunk())
                    return false;
            }

            return true;
        }

        bool writeChunk()
        {
            if (job.shouldStop())
                return false;

            if (! writer->writeFromAudioSampleBuffer (buffer, 0, filled))
            {
                error = writeError (job.targetFile, fileOut->getStatus());
                return false;
            }

            job.progress.store ((double) offset / (double) length);
            offset += filled;
            filled = 0;
            return true;
        }

        EntryJob& job;
        OvraLosslessAudioFormat format; // one per entry: its block-offset table serves one writer at a time
        juce::AudioBuffer<float> buffer;
        juce::FileOutputStream* fileOut = nullptr; // owned by writer once it exists
        std::unique_ptr<juce::AudioFormatWriter> writer;
        juce::String error;
        bool unusable = false; // a header this archive cannot hold as a monolith
        juce::int64 length = 0, offset = 0;
        int filled = 0, bitsToShift = 0;
    };

    MonolithSink sink (*this);
    FlacStreamCheck::StreamInfo verified;

    const auto fail = [this] (const juce::String& m) { error = m; };

    {
        juce::FileInputStream in (tmpFlac);

        if (! in.openedOk())
            return fail ("Unreadable FLAC data in " + name + ": the temporary file cannot be read");

        const auto r = FlacStreamCheck::check (in, verified, flacBytes, &sink);

        if (shouldStop())
        {
            stopped = true;
            return;
        }

        if (sink.error.isNotEmpty())
            return fail (sink.error);

        if (sink.unusable)
            return fail ("Unreadable FLAC data in " + name);

        if (r.failed())
            return fail ("Unreadable FLAC data in " + name + ": " + r.getErrorMessage());
    }

    if (sink.writer == nullptr)
        return fail ("Unreadable FLAC data in " + name);

    if (sink.filled > 0 && ! sink.writeChunk())
        return fail (sink.error.isNotEmpty() ? sink.error : "Unreadable FLAC data in " + name);

    if (! sink.writer->flush())
        return fail (writeError (targetFile, sink.fileOut->getStatus()));

    sink.fileOut->flush();

    if (sink.fileOut->getStatus().failed())
        return fail (writeError (targetFile, sink.fileOut->getStatus()));

    // The temporary files go with the job, on the extraction thread: a file deleted here could
    // free its name while that thread picks a temporary name for the next entry.
    sink.writer.reset();
}
} // namespace zorv
