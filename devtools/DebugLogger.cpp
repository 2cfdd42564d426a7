/*
 * Gathers faults, events, setting changes and messages as records in queues and appends them in
 * batches to a Markdown text log. startLogging picks a new file, writes its header and starts a
 * 200 ms timer; the check and log methods build records with makeRecord and queue them, and flush
 * drains the queues, formats the batch and hands it to appendToLogFile, which opens the file anew
 * for each batch. Listeners hear of starts, stops, errors and write problems. Separately, an audio
 * dump passes from requestAudioDump through writeToAudioDump to writeAudioDump, with dumpPosition
 * as the state they share: -1 is idle, 0 or more is the next frame to record, -2 is full.
 */
#include "devtools/DebugLogger.h"

#include "frontend/files/FrontendHandler.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/threading/SuspendableProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovra
{
namespace
{
const char* const lineEnd = "\r\n";

/** The log folder's handle: a real folder (no link, no FIFO), opened without blocking; -1 when it
    is none. */
int openLogFolder (const juce::File& folder)
{
    return ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Puts an errno value into words for the log's write problem. ENXIO comes from two places: opening
// a FIFO that has no reader, and appendToLogFile itself when the opened file is not a regular one.
juce::String describeError (int error)
{
    switch (error)
    {
        case ENOSPC:
        case EDQUOT: return "the disk is full";
        case EACCES:
        case EPERM:
        case EROFS:  return "no permission to write";
        case ELOOP:  return "a link stands in its place";
        case ENXIO:
        case ENOTDIR: return "it is no regular file or folder";
        default:     return juce::String (std::strerror (error));
    }
}

juce::String deviceName()
{
#if JUCE_LINUX
    return "Linux (Desktop)";
#elif JUCE_MAC
    return "macOS (Desktop)";
#elif JUCE_WINDOWS
    return "Windows (Desktop)";
#else
    return "Desktop";
#endif
}

// Builds one Markdown line; the two spaces before the line end force a line break there. "CPU
// cores" and "8" give "CPU cores: **8**  ".
juce::String valueLine (const juce::String& label, const juce::String& value)
{
    return label + ": **" + value + "**  " + lineEnd;
}

// One function for the whole process, built at first use, so setFileRevealer affects every logger.
// While it is empty, reveal falls back to the system's own file browser.
std::function<void (const juce::File&)>& revealer()
{
    static std::function<void (const juce::File&)> r;
    return r;
}
} // namespace

/** Watches a dump being recorded on the audio thread and writes it on the message thread once
    it is full. */
class DebugLogger::RecordDumper : public juce::AsyncUpdater,
                                  private juce::Timer
{
public:
    explicit RecordDumper (DebugLogger& l) : logger (l) {}
    // Both the timer and a pending update would call into the logger through the reference, so
    // both are cancelled before this object goes.
    ~RecordDumper() override { stopTimer(); cancelPendingUpdate(); }

    // Polls every 20 ms, so the audio thread only has to store a number and never posts a message
    // itself.
    void watch() { startTimer (20); }

    void handleAsyncUpdate() override { logger.writeAudioDump(); }

private:
    void timerCallback() override
    {
        // The acquire pairs with the release store in writeToAudioDump: whoever reads -2 also sees
        // all the samples copied before it.
        if (logger.dumpPosition.load (std::memory_order_acquire) == -2)
        {
            // Stopped first, so that a full buffer triggers one write and not another at each tick
            // until the write has run.
            stopTimer();
            triggerAsyncUpdate();
        }
    }

    DebugLogger& logger;
};

void DebugLogger::registerDebugLogger() noexcept
{
    FaultRecorder::setCreator ([] (MainController& mc) -> std::unique_ptr<FaultRecorder> {
        return std::make_unique<DebugLogger> (mc);
    });
}

// Requires that the controller's fault recorder is a DebugLogger, as it is when made by the
// creator set in registerDebugLogger. The jassert tests this in debug builds only; the cast itself
// checks nothing.
DebugLogger& getDebugLogger (MainController& mc) noexcept
{
    jassert (dynamic_cast<DebugLogger*> (mc.getFaultRecorder()) != nullptr);
    return static_cast<DebugLogger&> (*mc.getFaultRecorder());
}

const DebugLogger& getDebugLogger (const MainController& mc) noexcept
{
    return getDebugLogger (const_cast<MainController&> (mc));
}

DebugLogger::DebugLogger (MainController& owner)
    : mc (owner), dumper (std::make_unique<RecordDumper> (*this))
{
    // Two channels without samples: the memory for a dump is taken in requestAudioDump and given
    // back after the file is written.
    dumpBuffer.setSize (2, 0);
    stringQueue.reserve (256);
}

DebugLogger::~DebugLogger()
{
    // The timer and the dumper both call into this object, so they end before its members are
    // destroyed.
    stopTimer();
    dumper.reset();
}

// ------------------------------------------------------------------------------------- names

juce::String DebugLogger::getFailureTypeName (int type)
{
    // Indexed by the value of FailureType, so the order must follow the enum. The assertion below
    // catches a missing or extra name but not two that are swapped.
    static const char* const names[] = { "Empty", "SampleRateChange", "Assertion", "BufferSizeChange",
                                         "PerformanceWarning", "BurstLeft", "BurstRight", "ClickLeft", "ClickRight",
                                         "AudioThreadWasLocked", "Discontinuity", "PriorityInversion",
                                         "SampleLoadingError", "StreamingFailure", "SoftBypassFailure",
                                         "numFailureTypes" };

    static_assert (sizeof (names) / sizeof (names[0]) == (size_t) FailureType::numFailureTypes + 1, "one name per type");

    // The upper bound is inclusive: the table has one entry more than there are types, so
    // numFailureTypes itself still has a name. Negative and larger values give the fallback text.
    return juce::isPositiveAndNotGreaterThan (type, (int) FailureType::numFailureTypes) ? juce::String (names[type])
                                                                                      : juce::String ("Unknown failure");
}

juce::String DebugLogger::getLocationName (int location)
{
    // Same rule as the failure names: the order follows the location enum, the last entry names
    // the count itself, and only the length is checked at compile time.
    static const char* const names[] = {
        "Empty", "MainRenderCallback", "SynthChainRendering", "SynthPreVoiceRendering",
        "SynthPostVoiceRenderingGainMod", "SynthPostVoiceRendering", "SynthRendering", "TimerCallback",
        "SynthVoiceRendering", "MultiMicSampleRendering", "SampleRendering", "SampleLoaderPreFillVoiceBufferRead",
        "SampleLoaderPreFillVoiceBufferWrite", "SampleLoaderPostFillVoiceBuffer",
        "SampleLoaderPostFillVoiceBufferWrapped", "SampleVoiceBufferFill", "SampleVoiceBufferFillPost",
        "SampleLoaderReadOperation", "MasterEffectRendering", "ConvolutionRendering", "VoiceEffectRendering",
        "ScriptFXRendering", "ScriptFXRenderingPost", "ModulatorChainVoiceRendering",
        "ModulatorChainTimeVariantRendering", "DspInstanceRendering", "DspInstanceRenderingPost", "NoteOnCallback",
        "NoteOffCallback", "ScriptMidiEventCallback", "SampleStart", "DeleteOneSample", "DeleteAllSamples",
        "AddOneSample", "AddMultipleSamples", "SampleMapLoading", "SampleMapLoadingFromFile", "SamplePreloadThread",
        "numLocations"
    };

    static_assert (sizeof (names) / sizeof (names[0]) == numLocations + 1, "one name per location");

    return juce::isPositiveAndNotGreaterThan (location, (int) numLocations) ? juce::String (names[location])
                                                                          : juce::String ("Unknown Location");
}

// ----------------------------------------------------------------------------------- records

juce::String DebugLogger::Message::toString (int) const { return {}; }

juce::String DebugLogger::Message::getCallbackIndexLine() const
{
    return "- Time: **" + juce::String (timestamp, 2) + "**  " + " / " + "CallbackIndex: **" + juce::String (callbackIndex)
           + "**  " + lineEnd;
}

// Builds a path such as "abc::NoteOnCallback", where "abc" is the record's id. The processor's id
// goes in front when the record has one that is a Processor; a null pointer or another type is
// left out, as is an empty id.
juce::String DebugLogger::Message::getLocationLine() const
{
    juce::String s ("- Location: `");

    if (auto* p = dynamic_cast<Processor*> (processor.get()))
        s << p->getId() << "::";

    if (id.isNotEmpty())
        s << id << "::";

    s << getLocationName (location) << "`  " << lineEnd;
    return s;
}

// An index of -1 gives a heading without a number, which is what flush asks for; 3 gives "### #3:
// " before the name.
juce::String DebugLogger::Failure::toString (int index) const
{
    if (failureType == (int) FailureType::Empty)
        return "All OK";

    juce::String s;

    if (index == -1)
        s << "### " << getFailureTypeName (failureType) << lineEnd;
    else
        s << "### #" << index << ": " << getFailureTypeName (failureType) << lineEnd;

    s << getCallbackIndexLine() << getLocationLine();

    // Zero stands for "nothing to add". A NaN differs from zero, so the value checkSampleData
    // stores for a NaN sample is still printed.
    if (value != 0.0)
        s << "- AdditionalInfo: **" << juce::String (value, 3) << "**  " << lineEnd;

    s << lineEnd;
    return s;
}

juce::String DebugLogger::StringMessage::toString (int) const
{
    return text + "(CI: `" + juce::String (callbackIndex) + "`)  ";
}

juce::String DebugLogger::Event::toString (int) const
{
    const bool isNote = event.isNoteOn() || event.isNoteOff();
    // Notes are shown by name, with sharps and with middle C as octave 3, so note 60 reads "C3".
    // Other events show the plain number.
    const auto firstValue = isNote ? juce::MidiMessage::getMidiNoteName (event.getNoteNumber(), true, true, 3)
                                   : juce::String ((int) event.getNoteNumber());

    return "**" + event.getTypeAsString() + "** CI: `" + juce::String (callbackIndex) + "` ID: `"
           + juce::String ((int) event.getEventId()) + "` TS: `" + juce::String (event.getTimestamp()) + "` " + "V1: `"
           + firstValue + "`, V2: `" + juce::String ((int) event.getVelocity()) + "`, Ch: `"
           + juce::String ((int) event.getChannel()) + "`  ";
}

juce::String DebugLogger::AudioSettingChange::toString (int) const
{
    juce::String s;
    s << "### " << getFailureTypeName (kind) << lineEnd << getCallbackIndexLine();

    // Only these two kinds carry an old and a new value worth printing. The first pair after
    // startLogging has -1 as its old value, since nothing was known before.
    if (kind == (int) FailureType::SampleRateChange || kind == (int) FailureType::BufferSizeChange)
        s << "- Old: **" << juce::String (oldValue, 0) << "**  " << lineEnd << "- New: **" << juce::String (newValue, 0)
          << "**  " << lineEnd << lineEnd;

    return s;
}

juce::String DebugLogger::PerformanceWarning::toString (int) const
{
    juce::String s;
    // The limit is held as a fraction and scaled here, so 0.25 prints as 25.0%. Average and peak
    // are printed without scaling.
    s << "### PerformanceWarning" << lineEnd << getCallbackIndexLine() << getLocationLine() << "- Voice Amount: **"
      << voiceAmount << "**  " << lineEnd << "- Limit: `" << juce::String (limit * 100.0f, 1) << "%` Avg: `"
      << juce::String (average, 2) << "%`, Peak: `" << juce::String (peak, 1) << "%`  ";
    return s;
}

juce::String DebugLogger::ParameterChange::toString (int) const
{
    return "**Parameter Change** ID: `" + id + "` value: `" + value.toString() + "`  " + "CI: `"
           + juce::String (callbackIndex) + "`  ";
}

// ------------------------------------------------------------------------------ file blocks

juce::String DebugLogger::getHeader()
{
    juce::String s;
    s << "# Debug Log file\n\n" << lineEnd;
    s << valueLine ("Product", juce::String (FrontendHandler::companyName) + " - " + FrontendHandler::productName);
    s << valueLine ("Version", FrontendHandler::productVersion);
    s << valueLine ("Time created", juce::Time::getCurrentTime().formatted ("%d.%B %Y - %H:%M:%S")) << lineEnd;
    return s;
}

juce::String DebugLogger::getSystemSpecification()
{
    using SS = juce::SystemStats;

    juce::String s;
    s << "## System specification\n\n";
    s << valueLine ("Device", deviceName());
    s << valueLine ("User name", SS::getLogonName());
    s << valueLine ("CPU vendor", SS::getCpuVendor());
    s << valueLine ("CPU cores", juce::String (SS::getNumCpus()));
    s << valueLine ("CPU speed", juce::String (SS::getCpuSpeedInMegahertz()));
    s << valueLine ("Memory size", juce::String (SS::getMemorySizeInMegabytes() + 1));
    s << valueLine ("Page size", juce::String (SS::getPageSize()));
    s << valueLine ("OS", SS::getOperatingSystemName() + (SS::isOperatingSystem64Bit() ? " 64bit" : " 32bit"));

    // Formats other than these three add no line at all.
    switch (juce::PluginHostType::getPluginLoadedAs())
    {
        case juce::AudioProcessor::wrapperType_VST: s << "Plugin Format: **VST**  " << lineEnd; break;
        case juce::AudioProcessor::wrapperType_AudioUnit: s << "Plugin Format: **AU**  " << lineEnd; break;
        case juce::AudioProcessor::wrapperType_AAX: s << "Plugin Format: **AAX**  " << lineEnd; break;
        default: break;
    }

    const juce::PluginHostType host;
    s << valueLine ("Host", host.getHostDescription());
    s << valueLine ("Host Path", juce::PluginHostType::getHostPath());
    s << "Process bit architecture: **" << (sizeof (void*) == 8 ? "64 bit" : "32 bit") << "**  " << lineEnd;
    s << valueLine ("Sandboxed", " No");
    s << lineEnd;
    return s;
}

// ---------------------------------------------------------------------------------- control

void DebugLogger::addListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    // Null and repeated listeners are ignored, so one listener is told once per call however often
    // it was added.
    if (l != nullptr && ! listeners.contains (l))
        listeners.add (l);
}

void DebugLogger::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (l);
}

template <class Callback>
void DebugLogger::callListeners (Callback&& c)
{
    // A copy of weak references: a listener deleted by an earlier one's callback during this round
    // reads as null below and is skipped.
    juce::Array<juce::WeakReference<Listener>> toTell;

    {
        const juce::ScopedLock sl (listenerLock);
        listeners.removeIf ([] (const juce::WeakReference<Listener>& r) { return r.get() == nullptr; });
        toTell = listeners;
    }

    // Outside the lock: a listener may remove itself.
    for (auto& l : toTell)
        if (auto* listener = l.get())
            c (*listener);
}

// Creates the folder on demand. A failure is not reported here; it shows up when appendToLogFile
// cannot open the folder.
juce::File DebugLogger::getLogFolder() const
{
    auto folder = FrontendHandler::getAppDataDirectory().getChildFile ("Logs");

    if (! folder.isDirectory())
        folder.createDirectory();

    return folder;
}

// Finds a free name by counting up: with "Debuglog.txt" and "Debuglog (2).txt" present it gives
// "Debuglog (3).txt". The search ends at 99999, and a name that is taken after all fails at the
// exclusive create in appendToLogFile instead of overwriting a log.
juce::File DebugLogger::getLogFile() const
{
    const auto folder = getLogFolder();
    auto f = folder.getChildFile ("Debuglog.txt");

    // A link (even one that leads nowhere) takes its name as a file would.
    for (int n = 2; (f.exists() || f.isSymbolicLink()) && n < 100000; ++n)
        f = folder.getChildFile ("Debuglog (" + juce::String (n) + ").txt");

    return f;
}

void DebugLogger::showLogFolder() const
{
    reveal (getLogFolder());
}

void DebugLogger::setFileRevealer (std::function<void (const juce::File&)> r)
{
    revealer() = std::move (r);
}

void DebugLogger::reveal (const juce::File& f)
{
    if (revealer())
        revealer() (f);
    else
        f.revealToUser();
}

void DebugLogger::startLogging()
{
    // Chosen before logging is switched on, so that a flush has a file name to write to.
    logFile = getLogFile();
    enabled.store (true);

    errorCount.store (0);
    callbackIndex.store (0);
    // Values no real setting has, so the first checkAudioSettings call records the current sample
    // rate and block size.
    lastSampleRate = -1.0;
    lastBlockSize = -1;
    startTime.store (juce::Time::getMillisecondCounterHiRes());

    const auto header = getHeader() + getSystemSpecification();
    // The whole header is one piece with a single boundary: if the disk fills up in the middle,
    // none of it is kept. The last argument asks for a new file; flush passes false and needs the
    // file to exist.
    appendToLogFile (header.toRawUTF8(), header.getNumBytesAsUTF8(), { (size_t) header.getNumBytesAsUTF8() }, true);

    startTimer (200);
    callListeners ([] (Listener& l) { l.loggingStarted(); });
}

void DebugLogger::stopLogging()
{
    // Cleared before the timer stops, so that the check methods queue nothing more from here on.
    enabled.store (false);
    stopTimer();
    callListeners ([] (Listener& l) { l.loggingStopped(); });
}

void DebugLogger::toggleLogging()
{
    // A log that has reached its error cap counts as not logging, so toggling then starts a new
    // log rather than stopping the old one.
    if (isLogging())
        stopLogging();
    else
        startLogging();
}

// False when switched off and also once the error count reaches errorCap. The count grows only in
// flush, after a batch is handled, so one batch can carry it past the cap.
bool DebugLogger::isLogging() const noexcept
{
    return enabled.load() && errorCount.load() < errorCap;
}

void DebugLogger::setWarningLevel (int level)
{
    logMessage ("New Warning level selected: " + juce::String (level));
    warningLevel.store (level);
}

juce::String DebugLogger::getErrorStatusText() const
{
    return "# Errors: " + juce::String (errorCount.load()) + ", Last Error Type: " + lastErrorType;
}

double DebugLogger::getCurrentTimestamp() const noexcept
{
    // Seconds since startLogging: a counter 1500 ms past the start gives 1.5.
    return (juce::Time::getMillisecondCounterHiRes() - startTime.load()) * 0.001;
}

// ------------------------------------------------------------------------------------ flush

void DebugLogger::timerCallback()
{
    flush();
}

// Empties all queues and gives their contents as one list of records. The list is grouped by kind,
// not sorted by time: warnings, events, failures, messages, settings, then parameter changes.
std::vector<std::unique_ptr<DebugLogger::Message>> DebugLogger::takeQueuedRecords()
{
    std::vector<Failure> failures;
    std::vector<StringMessage> strings;
    std::vector<Event> events;
    std::vector<PerformanceWarning> warnings;
    std::vector<AudioSettingChange> settings;
    std::vector<ParameterChange> parameters;

    // Held for the whole method so that two callers cannot drain the same queues at once. flush
    // takes it again for the drop counts.
    const juce::ScopedLock taking (takeLock);

    failureQueue.drainInto (failures);

    {
        const juce::ScopedLock sl (stringLock);
        // Swapping keeps the lock short: formatting happens later on the local list. The new queue
        // gets its room at once, so the next 256 messages do not make it grow.
        strings.swap (stringQueue);
        stringQueue.reserve (256);
    }

    eventQueue.drainInto (events);
    warningQueue.drainInto (warnings);
    settingQueue.drainInto (settings);

    {
        const juce::ScopedLock sl (queueLock);
        parameters.swap (parameterQueue);
    }

    // Record numbers start again with each batch.
    messageNumber.store (0);

    std::vector<std::unique_ptr<Message>> records;
    records.reserve (failures.size() + strings.size() + events.size() + warnings.size() + settings.size() + parameters.size());

    // Each record is moved into its own allocation with its concrete type kept, so that toString
    // and the dynamic_casts in flush see Failure or PerformanceWarning and not just Message.
    auto append = [&records] (auto& list)
    {
        using Record = typename std::decay_t<decltype (list)>::value_type;

        for (auto& r : list)
            records.push_back (std::make_unique<Record> (std::move (r)));
    };

    append (warnings);
    append (events);
    append (failures);
    append (strings);
    append (settings);
    append (parameters);
    return records;
}

// Turns everything queued since the last call into one block of text and appends it to the log.
// Failures and performance warnings count as errors; the other kinds do not.
void DebugLogger::flush()
{
    const auto records = takeQueuedRecords();

    int dropped = 0;

    {
        const juce::ScopedLock taking (takeLock);
        dropped = failureQueue.takeDroppedCount() + eventQueue.takeDroppedCount() + warningQueue.takeDroppedCount()
                  + settingQueue.takeDroppedCount();
    }

    numDropped.fetch_add (dropped);
    // Taken out and zeroed in one step, so a count added by another thread in between is not lost.
    const auto unwritten = unwrittenRecords.exchange (0);

    // Nothing new and nothing to report: the file is not even opened, which is the usual case for
    // an idle log.
    if (records.empty() && dropped == 0 && unwritten == 0)
        return;

    int numErrors = 0;
    juce::String lastFailure;

    for (const auto& r : records)
    {
        if (auto* f = dynamic_cast<const Failure*> (r.get()))
        {
            ++numErrors;
            lastFailure = getFailureTypeName (f->failureType);
        }
        else if (dynamic_cast<const PerformanceWarning*> (r.get()) != nullptr)
            ++numErrors;
    }

    // The batch as one text, with the end of each record marked: a disk that fills up keeps the
    // records written whole, none cut in the middle.
    // Collected as bytes: appending to one juce::String copies it whole each time.
    juce::MemoryOutputStream text;
    // Byte offsets of the end of each piece, rising: pieces of 20, 30 and 40 bytes give 20, 50,
    // 90. Offsets are in UTF-8 bytes because the file is cut by bytes.
    std::vector<size_t> boundaries;
    boundaries.reserve (records.size() + 2);

    const auto add = [&] (const juce::String& piece)
    {
        text << piece;
        boundaries.push_back (text.getDataSize());
    };

    if (dropped > 0)
        add (juce::String (dropped) + " records dropped" + lineEnd);

    if (unwritten > 0)
        add (juce::String (unwritten) + " records not written" + lineEnd);

    for (const auto& r : records)
    {
        juce::String piece = r->toString (-1) + lineEnd;

        if (r->hasStackTrace())
            if (auto* f = dynamic_cast<const Failure*> (r.get()); f != nullptr && f->stackTrace.isNotEmpty())
                piece << "#### Stack back trace" << lineEnd << lineEnd << "```" << lineEnd << f->stackTrace << "```" << lineEnd
                      << lineEnd;

        add (piece);
    }

    if (! appendToLogFile (text.getData(), text.getDataSize(), boundaries, false))
    {
        // The records that did not reach the file are counted for the next write that works.
        int lost = 0;

        // Starts after the notice lines, which are no records. With one notice, three records,
        // boundaries 20, 50, 90, 130 and 90 bytes written, only the last record lies beyond the
        // end and one is counted as lost.
        for (size_t i = boundaries.size() - records.size(); i < boundaries.size(); ++i)
            lost += boundaries[i] > lastWrittenBytes ? 1 : 0;

        unwrittenRecords.fetch_add (lost);
    }

    if (numErrors > 0)
    {
        if (lastFailure.isNotEmpty())
            lastErrorType = lastFailure;

        callListeners ([] (Listener& l) { l.errorsDetected(); });
        errorCount.fetch_add (numErrors);
    }
}

// Appends the bytes to the log, or creates it first when asked. On failure it leaves the file,
// where it can, ending at the last boundary reached, sets the write problem for the listeners, and
// lastWrittenBytes tells the caller how much stayed.
bool DebugLogger::appendToLogFile (const void* bytes, size_t total, const std::vector<size_t>& boundaries, bool create)
{
    // Zero until bytes are really in the file, so after an early return flush counts all of the
    // batch's records as lost.
    lastWrittenBytes = 0;

    if (logFile == juce::File())
        return false;

    const auto folder = logFile.getParentDirectory();
    const int folderHandle = openLogFolder (folder);

    if (folderHandle < 0)
    {
        // Kept before lstat, which may set errno itself.
        auto error = errno;
        struct stat seen {};

        // Told by what stands there: a link, or something that is no folder at all.
        if (::lstat (folder.getFullPathName().toRawUTF8(), &seen) == 0)
            error = S_ISLNK (seen.st_mode) ? ELOOP : (! S_ISDIR (seen.st_mode) ? ENOTDIR : error);

        setWriteProblem ("Cannot write the log: the folder " + folder.getFullPathName() + " - " + describeError (error));
        return false;
    }

    // No link followed, no wait for a FIFO's reader (one without gives ENXIO, one with is refused
    // below); a new log is a new file.
    const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
    // Opened relative to the folder's handle, so the file lands in the very folder checked above
    // even if its path is replaced meanwhile. Without the create flag a log deleted while running
    // is an error and is not started again without a header.
    const int fd = ::openat (folderHandle, logFile.getFileName().toRawUTF8(), flags, 0644);
    // Saved before the folder is closed, since close may change errno.
    const int openError = errno;
    ::close (folderHandle);

    if (fd < 0)
    {
        setWriteProblem ("Cannot write the log: " + logFile.getFullPathName() + " - " + describeError (openError));
        return false;
    }

    struct stat info {};

    // Asked of the open handle and not of the name, so the answer is about the file that will be
    // written.
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        setWriteProblem ("Cannot write the log: " + logFile.getFullPathName() + " - " + describeError (ENXIO));
        return false;
    }

    // The size before this batch, from which a failed write is cut back.
    const auto start = (off_t) info.st_size;
    const auto* data = static_cast<const char*> (bytes);
    size_t done = 0;
    int writeError = 0;

    // write may take only part of the bytes, so the loop goes on from where it stopped.
    while (done < total)
    {
        const auto n = ::write (fd, data + done, total - done);

        if (n < 0)
        {
            // Interrupted by a signal before anything was written: the same bytes are tried again.
            if (errno == EINTR)
                continue;

            writeError = errno;
            break;
        }

        // No progress and no error would loop forever, so it is treated as a full disk.
        if (n == 0)
        {
            writeError = ENOSPC;
            break;
        }

        done += (size_t) n;
    }

    if (writeError != 0)
    {
        // Back to the end of the last whole record.
        size_t keep = 0;

        // The last boundary that was fully written: with boundaries 100, 250 and 400 and 300 bytes
        // written, 250 are kept and the 50 bytes of the broken record are cut off.
        for (auto end : boundaries)
            if (end <= done)
                keep = end;

        // If the cut fails, the broken piece stays in the file and done keeps the real byte count;
        // records that end within it still count as written.
        if (::ftruncate (fd, start + (off_t) keep) == 0)
            done = keep;

        ::close (fd);
        lastWrittenBytes = done;
        setWriteProblem ("Cannot write the log: " + logFile.getFullPathName() + " - " + describeError (writeError));
        return false;
    }

    ::close (fd);
    lastWrittenBytes = done;
    // A write that works clears the earlier problem.
    setWriteProblem ({});
    return true;
}

void DebugLogger::setWriteProblem (const juce::String& problem)
{
    // A disk that stays full fails at each flush with the same text; the listeners hear of it
    // once, and once more when it is over.
    if (problem == writeProblem)
        return;

    writeProblem = problem;
    callListeners ([] (Listener& l) { l.writeProblemChanged(); });
}

// --------------------------------------------------------------------------------- records in

template <class Record>
Record DebugLogger::makeRecord (int location, SuspendableProcessor* p, const juce::String& recordId) noexcept
{
    Record r;
    r.number = messageNumber.fetch_add (1);
    r.callbackIndex = callbackIndex.load();
    r.timestamp = getCurrentTimestamp();
    r.id = recordId;
    r.processor = p;
    r.location = location;
    return r;
}

void DebugLogger::pushFailure (Failure&& f) noexcept
{
    // Full: the record is dropped (and counted) rather than the audio thread waiting or allocating.
    failureQueue.push (std::move (f));
}

// Counts one audio callback and records a change of sample rate or block size. Going from 512 to
// 256 samples gives one record with both sizes; later callbacks at 256 give none.
void DebugLogger::checkAudioSettings (double sampleRate, int blockSize) noexcept
{
    if (! isLogging())
        return;

    callbackIndex.fetch_add (1);
    lastFailureLocation.store (0);

    const auto previousRate = lastSampleRate.load();

    if (sampleRate != previousRate || std::isnan (sampleRate) || std::isnan (previousRate))
    {
        logAudioSettingChange ((int) FailureType::SampleRateChange, previousRate, sampleRate);
        lastSampleRate.store (sampleRate);
    }

    if (const auto previousSize = lastBlockSize.load(); blockSize != previousSize)
    {
        logAudioSettingChange ((int) FailureType::BufferSizeChange, (double) previousSize, (double) blockSize);
        lastBlockSize.store (blockSize);
    }
}

void DebugLogger::logAudioSettingChange (int kind, double oldValue, double newValue) noexcept
{
    if (! isLogging())
        return;

    auto r = makeRecord<AudioSettingChange> (MainRenderCallback, nullptr, {});
    r.kind = kind;
    r.oldValue = oldValue;
    r.newValue = newValue;
    settingQueue.push (std::move (r));
}

// Records a failure when another thread holds the audio lock at this moment. The lock is only
// probed, without waiting, and is released at once.
void DebugLogger::checkPriorityInversion (const juce::CriticalSection& audioLock) noexcept
{
    if (! isLogging())
        return;

    // A lock the calling thread can enter at once is either free or its own.
    if (audioLock.tryEnter())
    {
        audioLock.exit();
        return;
    }

    // The trace shows what the controller noted for the last lock taken, which points to the
    // holder rather than to this thread.
    auto f = makeRecord<Failure> (MainRenderCallback, nullptr, {});
    f.failureType = (int) FailureType::PriorityInversion;
    f.callbackIndex = callbackIndex.load() - 1;
    f.stackTrace = mc.getLastLockBacktrace();
    pushFailure (std::move (f));
}

void DebugLogger::checkPriorityInversion (juce::SpinLock& lockToCheck, SuspendableProcessor* p, const juce::String& id) noexcept
{
    if (! isLogging())
        return;

    // Unlike the CriticalSection above, a spin lock is not re-entrant: a caller that already holds
    // it would be reported as blocked by another.
    if (lockToCheck.tryEnter())
    {
        lockToCheck.exit();
        return;
    }

    auto f = makeRecord<Failure> (DspInstanceRendering, p, id);
    f.failureType = (int) FailureType::PriorityInversion;
    pushFailure (std::move (f));
}

// Records a failure when the condition is false; a true condition costs nothing more than the
// test.
void DebugLogger::checkAssertion (SuspendableProcessor* p, int location, bool condition, double value) noexcept
{
    if (condition || ! isLogging())
        return;

    auto f = makeRecord<Failure> (location, p, {});
    f.failureType = (int) FailureType::Assertion;
    f.value = value;
    pushFailure (std::move (f));
}

bool DebugLogger::checkSampleData (SuspendableProcessor* p, int location, bool isRightChannel, const float* data,
                                   int numSamples) noexcept
{
    return checkSampleData (p, location, isRightChannel, data, numSamples, {});
}

// Looks for samples outside -32 to 32 and for NaNs, and queues at most one failure for the whole
// block. True means clean or not checked: logging off, no data or no samples.
bool DebugLogger::checkSampleData (SuspendableProcessor* p, int location, bool isRightChannel, const float* data,
                                   int numSamples, const juce::String& id) noexcept
{
    if (! isLogging() || data == nullptr || numSamples <= 0)
        return true;

    float maximum = -std::numeric_limits<float>::infinity();
    float minimum = std::numeric_limits<float>::infinity();
    int numAbove = 0, numBelow = 0, numNaN = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = data[i];

        // A NaN fails both comparisons and so reaches the v != v test; an infinity is caught by
        // the first two.
        if (v > 32.0f)
            ++numAbove;
        else if (v < -32.0f)
            ++numBelow;
        else if (v != v)
        {
            // Not a number is no valid sample either; it counts with the samples above.
            ++numNaN;
            // Kept out of the maximum and minimum, which a NaN could spoil.
            continue;
        }

        maximum = juce::jmax (maximum, v);
        minimum = juce::jmin (minimum, v);
    }

    int count = 0;
    double value = 0.0;

    if (numAbove + numNaN > 0)
    {
        // The largest sample if one was above the limit, else NaN, since then only NaNs were
        // counted.
        value = numAbove > 0 ? (double) maximum : std::numeric_limits<double>::quiet_NaN();
        count += numAbove + numNaN;
    }

    if (numBelow > 0)
    {
        // Samples below the limit win over those above: a block with 40 and -50 reports -50, with
        // a count of 2.
        value = minimum;
        count += numBelow;
    }

    if (count == 0)
        return true;

    lastFailureLocation.store (location);

    auto f = makeRecord<Failure> (location, p, id);
    // One bad sample is a click, two or more are a burst, for example 40 and -50 in the left
    // channel give BurstLeft.
    f.failureType = (int) (isRightChannel ? (count == 1 ? FailureType::ClickRight : FailureType::BurstRight)
                                          : (count == 1 ? FailureType::ClickLeft : FailureType::BurstLeft));
    f.value = value;
    pushFailure (std::move (f));
    return false;
}

void DebugLogger::logEvents (const OvraEventBuffer& events) noexcept
{
    if (! isLogging())
        return;

    for (int i = 0; i < events.getNumUsed(); ++i)
    {
        const auto& e = events.getEvent (i);

        // Aftertouch is left out of the log.
        if (e.isAftertouch())
            continue;

        auto r = makeRecord<Event> (MainRenderCallback, nullptr, {});
        // The event brings its own time stamp, which is the one toString prints, so the record's
        // time is cleared.
        r.timestamp = 0.0;
        r.event = e;
        eventQueue.push (std::move (r));
    }
}

void DebugLogger::logPerformanceWarning (int location, float peak, float average, float limit, SuspendableProcessor* p) noexcept
{
    if (! isLogging())
        return;

    auto w = makeRecord<PerformanceWarning> (location, p, {});
    w.peak = peak;
    w.average = average;
    w.limit = limit;
    w.voiceAmount = mc.getNumActiveVoices();
    warningQueue.push (std::move (w));
}

void DebugLogger::logParameterChange (SuspendableProcessor*, const juce::String& componentName, const juce::var& value)
{
    // The name is the key for merging below, so a change without one is not recorded.
    if (! isLogging() || componentName.isEmpty())
        return;

    auto r = makeRecord<ParameterChange> (Empty, nullptr, componentName);
    r.value = value;

    const juce::ScopedLock sl (queueLock);

    // A slider sending 0.1, 0.2 and 0.3 between two flushes gives one line with 0.3, at the place
    // in the queue where its first change stood.
    for (auto& queued : parameterQueue)
    {
        if (queued.id == componentName)
        {
            // One line per control and flush: the last value, with the number of the first.
            queued.callbackIndex = r.callbackIndex;
            queued.location = r.location;
            queued.timestamp = r.timestamp;
            queued.processor = r.processor;
            queued.value = r.value;
            return;
        }
    }

    parameterQueue.push_back (std::move (r));
}

// Queues a text whether or not logging is on; it waits for the next flush. It takes a lock and may
// allocate, unlike the fixed queues that drop when full.
void DebugLogger::logMessage (const juce::String& text)
{
    auto r = makeRecord<StringMessage> (Empty, nullptr, {});
    r.text = text;

    const juce::ScopedLock sl (stringLock);
    stringQueue.push_back (std::move (r));
}

// ------------------------------------------------------------------------------- audio dump

void DebugLogger::requestAudioDump()
{
    // A dump is already being recorded or waits to be written; the buffer must not be resized
    // under it.
    if (dumpPosition.load() != -1)
        return;

    auto rate = outputSampleRate.load();

    // Written this way round so that a NaN takes the fallback too. The output's own rate comes
    // first, then the controller's, then 44100.
    if (! (rate > 0.0))
        rate = mc.getSampleRate() > 0.0 ? mc.getSampleRate() : 44100.0;

    {
        const juce::ScopedLock sl (dumpLock);
        // One second of stereo: at 48000 Hz that is 48000 frames, limited to 768000.
        dumpBuffer.setSize (2, juce::jlimit (1, 192000 * 4, juce::roundToInt (rate)));
        dumpBuffer.clear();
    }

    // The buffer is ready before the audio thread can see a position to write at.
    dumpPosition.store (0, std::memory_order_release);
    callListeners ([] (Listener& l) { l.audioDumpChanged (true); });
    dumper->watch();
}

// Runs on the audio thread for each output block and takes no lock: while dumpPosition is 0 or
// more the buffer is this method's to write, and the other methods leave it alone.
void DebugLogger::writeToAudioDump (const juce::AudioBuffer<float>& output, int numSamples, double sampleRate) noexcept
{
    outputSampleRate.store (sampleRate, std::memory_order_relaxed);

    const int position = dumpPosition.load (std::memory_order_acquire);

    if (position < 0 || output.getNumChannels() == 0 || numSamples <= 0)
        return;

    const int length = dumpBuffer.getNumSamples();
    // The last block is cut to fit: at 44100 frames with blocks of 512, position 44032 leaves room
    // for 68, and the position then reaches 44100 and becomes -2.
    const int toCopy = juce::jmin (numSamples, output.getNumSamples(), length - position);

    for (int c = 0; c < 2; ++c)
        dumpBuffer.copyFrom (c, position, output, juce::jmin (c, output.getNumChannels() - 1), 0, toCopy);

    const int next = position + toCopy;
    // The release publishes the samples copied above along with the position, so -2 hands over a
    // complete buffer.
    dumpPosition.store (next >= length ? -2 : next, std::memory_order_release);
}

void DebugLogger::writeAudioDump()
{
    // Only a full buffer is written; a late or repeated call finds another state and does nothing.
    if (dumpPosition.load (std::memory_order_acquire) != -2)
        return;

    const auto target = juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("OVRA_One_Second_Dump.wav");
    bool written = false;
    target.getParentDirectory().createDirectory();

    {
        const juce::ScopedLock sl (dumpLock);

        // Written beside the old dump and moved over it: a desktop that cannot be written keeps
        // the older dump whole.
        juce::TemporaryFile temporary (target);
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 16384);

        if (stream->openedOk())
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream.get(), outputSampleRate.load() > 0.0 ? outputSampleRate.load() : 44100.0,
                                     juce::AudioChannelSet::stereo(), 24, {}, 0));

            if (writer != nullptr)
            {
                // The writer now owns the stream and deletes it, so the unique_ptr has to let go.
                // If no writer was made, the stream stays here and is deleted as usual.
                stream.release();
                written = writer->writeFromAudioSampleBuffer (dumpBuffer, 0, dumpBuffer.getNumSamples());
                // Deleting the writer completes the WAV header and closes the file, which must
                // happen before the file is moved over the target.
                writer.reset();
                written = written && temporary.overwriteTargetFileWithTemporary();
            }
        }

        // Gives back the memory of the recorded second; the next request allocates anew.
        dumpBuffer = juce::AudioSampleBuffer (2, 0);
    }

    // Last of the buffer's steps: from here on a new request may resize it. This happens after a
    // failed write too, so a dump can be asked for again.
    dumpPosition.store (-1, std::memory_order_release);

    if (written)
        reveal (target);

    // Listeners are told of the end even when no file was written; only a written file is shown to
    // the user.
    callListeners ([] (Listener& l) { l.audioDumpChanged (false); });
}
} // namespace ovra
