#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace zorv
{
class OvraLosslessAudioFormat;

/** Extracts a downloaded sample archive: a stream of 32-bit flags with JSON metadata, an optional
    header file and one FLAC stream per monolith, split over numbered part files (".zt2", ".zt3",
    ...). Every stored FLAC stream becomes a codec stream under its stored name in the target
    folder; the header file becomes "header.dat".

    One archiver serves one extraction, run on the worker thread it is given, whose exit request it
    polls. Entry names are checked: a name that is absolute, has a drive prefix, a backslash or a
    ".." component, or resolves outside the target folder, or whose path meets an existing link or
    special file (a folder that is a link, a FIFO in the name's place), ends the extraction; a part
    that is not a regular file is not opened. Metadata that is no JSON object and a name with
    control characters are damage and end it too. Every file is
    written under a temporary name in its folder and moved to its name only once complete, so a
    failed or cancelled extraction leaves no partial monolith and keeps any older file. Each FLAC
    stream is verified in full (frames, length, MD5 signature; FlacStreamCheck) before its
    monolith is made; a damaged one ends the extraction with an error. A failed extraction removes
    the folders it made that are still empty. Messages name the part that is missing or cannot be
    read, and the folder that cannot be written. */
class ZorvArchiver
{
public:
    enum Flag
    {
        BeginMetadata = 0,
        EndMetadata,
        BeginName,
        EndName,
        BeginTime,
        EndTime,
        BeginMonolithLength,
        EndMonolithLength,
        BeginMonolith,
        EndMonolith,
        SplitMonolith,
        ResumeMonolith,
        EndOfArchive,
        BeginHeaderFile,
        EndHeaderFile
    };

    enum OverwriteMode
    {
        OverwriteIfNewer = 0,
        LeaveExisting,
        ForceOverwrite
    };

    /** Receives the extraction's messages, on the extraction's thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onStatusMessage (const juce::String& message) = 0;
        virtual void onVerboseMessage (const juce::String& message) = 0;
        virtual void onCriticalError (const juce::String& message) = 0;
    };

    /** The three progress pointers must stay valid for the whole extraction (or be null). */
    struct ExtractOptions
    {
        int32_t overwriteMode = OverwriteIfNewer;
        juce::File archiveFile;
        juce::File targetDirectory;
        double* progress = nullptr;      ///< decoding progress of the current file
        double* partProgress = nullptr;  ///< read position in the current part file
        double* totalProgress = nullptr; ///< progress over all parts
        /** Entries decoded and encoded at once on workers of the extraction's own pool; 0 takes
            half the processor count, at most eight. Any count gives the same files and messages. */
        int numThreads = 0;
    };

    /** Opens the files an extraction writes (the header file, the FLAC data, the monolith, each
        under its temporary name), with the buffer size the archiver asks for. The default opens
        the file itself; tests put an opener in its place that writes to a disk that is full. */
    using OutputOpener = std::function<std::unique_ptr<juce::FileOutputStream> (const juce::File& file, size_t bufferSize)>;

    /** Makes every extraction use the opener for its lifetime (process-wide; set it before an
        extraction starts, on the thread that starts it). */
    class ScopedOutputOpener
    {
    public:
        explicit ScopedOutputOpener (OutputOpener opener);
        ~ScopedOutputOpener();

    private:
        OutputOpener* previous;
        OutputOpener opener;

        JUCE_DECLARE_NON_COPYABLE (ScopedOutputOpener)
    };

    /** The thread is the worker that runs extractArchive; the listener may be null. */
    explicit ZorvArchiver (juce::Thread& threadToPoll, Listener* listenerToUse = nullptr);
    ~ZorvArchiver();

    /** Extracts everything; true only when the archive was read to its end-of-archive flag.
        Blocking; call it on the thread given to the constructor. While this thread reads the
        archive, the entries already read are decoded and encoded on the workers; each is moved
        into place, and its messages and error passed on, in archive order, as if the entries had
        been made one after the other: an error ends the extraction before any later entry is
        moved into place. */
    bool extractArchive (const ExtractOptions& options);

    /** Reads one flag (it becomes the current flag). A stream with fewer than four bytes left
        gives 0 and marks the archive as cut. */
    int readFlag (juce::InputStream& input);
    /** True when a stream is given and the next flag read equals the expected one. */
    bool expectFlag (juce::InputStream* input, int flag);
    /** Part partIndex of the archive whose part 1 is archiveFile. */
    juce::File getPartFile (const juce::File& archiveFile, int partIndex);

    static juce::String getFlagName (int flag);
    /** Parts counted for progress: files beside part 1 named like it with any extension. */
    static int countParts (const juce::File& archiveFile);
    /** Whether an entry name may become a file under the target folder. */
    static bool isSafeEntryName (const juce::String& name, const juce::File& targetDirectory);
    /** Whether the entry's path under the target folder meets something that exists but is no
        folder on the way or no regular file at its end (a link, a FIFO, a device). */
    static bool meetsLinkOrSpecialFile (const juce::String& name, const juce::File& targetDirectory);

    int getCurrentFlag() const noexcept { return currentFlag; }

private:
    struct Extraction;
    struct EntryJob;
    struct Message;

    /** Messages of the extraction thread wait behind the entries still being made before them. */
    void status (const juce::String& m);
    void verbose (const juce::String& m);
    void send (const Message& m);
    void deliver (const Message& m);
    /** Reports an error of the extraction thread, once every entry before it is done (an error
        of one of those comes first and ends the extraction instead). */
    bool critical (const juce::String& m);
    bool report (const juce::String& m);

    /** Waits for the oldest entry in the making, passes its messages on and moves it into place;
        false (reported) when it failed or the extraction is to stop. */
    bool finishOldest (Extraction& x);
    /** finishOldest for every entry in the making; the ones after a failure are dropped. */
    bool finishAll (Extraction& x);
    /** Stops the entries in the making and drops them with their files. */
    void dropAll (Extraction& x);
    void readFlagSilently (juce::InputStream& input);

    /** Size and opening flag of one data piece (dataFlag is BeginMonolith or ResumeMonolith).
        With announce, a first piece sends "Creating temp file" and a skipped continuation polls
        the exit request before its flag. False (reported) on a read error. */
    bool readPieceHeader (Extraction& x, int dataFlag, juce::int64& size, bool announce);
    /** Opens the next part; false (reported with the part's name) when it is missing. */
    bool nextPart (Extraction& x);
    bool extractAll (Extraction& x);
    /** Creates a folder with its missing parents and remembers the ones it made. */
    bool createFolder (Extraction& x, const juce::File& folder);
    /** After a failure: the folders the extraction made that are still empty, innermost first. */
    void removeCreatedFolders (Extraction& x);
    /** "Read error in <the part being read>". */
    juce::String readErrorText (const Extraction& x) const;
    bool writeEntry (Extraction& x, const juce::String& name, const juce::File& targetFile);
    bool skipEntry (Extraction& x);

    juce::Thread& thread;
    Listener* listener;
    Extraction* running = nullptr;
    int currentFlag = -1;
    bool cut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvArchiver)
};
} // namespace zorv
