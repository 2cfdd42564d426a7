#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "vq_core/events/OvraEvent.h"
#include "vq_core/threading/FaultRecorder.h"

#include "devtools/RecordQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ovra
{
class Dispatchable;
class MainController;
class OvraEventBuffer;
class SuspendableProcessor;

/** Records what goes wrong or changes inside the running engine while it is switched on: audio
    out of range, locks the audio thread found taken, failed assertions, stages that overran their
    share of the block, changed audio settings, each callback's MIDI events, changes of the front
    interface's controls and free text. One member of the main controller (its fault recorder,
    made through the creator registerDebugLogger installs); it starts switched off.

    The audio thread hands its records to lock-free queues that reserve their room up front, so
    it never waits and never allocates (a record that finds its queue full is dropped and counted:
    the flush writes "N records dropped" and gives the queue more room for the next period); a
    200 ms timer on the message thread writes the queued records into a markdown file in the
    "Logs" folder of the application data. Only a regular file inside a real "Logs" folder is
    written, opened without blocking and without following a link; a flush that cannot write
    keeps whole records only, and the problem is told to the listeners (the strip shows it).
    Logging stops taking records (text excepted) once 200 failures and performance warnings have
    been written since it started. */
class DebugLogger final : public FaultRecorder,
                          private juce::Timer
{
public:
    /** What a Failure or an AudioSettingChange is about. */
    enum class FailureType
    {
        Empty = 0,
        SampleRateChange,
        Assertion,
        BufferSizeChange,
        PerformanceWarning,
        BurstLeft,
        BurstRight,
        ClickLeft,
        ClickRight,
        AudioThreadWasLocked,
        Discontinuity,
        PriorityInversion,
        SampleLoadingError,
        StreamingFailure,
        SoftBypassFailure,
        numFailureTypes
    };

    /** "Unknown failure" outside the table. */
    static juce::String getFailureTypeName (int type);

    /** "Unknown Location" outside the table. */
    static juce::String getLocationName (int location);

    /** One record of the log. Records are values: copies keep every field. */
    struct Message
    {
        virtual ~Message() = default;

        /** Whether a pending stack back-trace is written right after this record. */
        virtual bool hasStackTrace() const { return false; }

        /** The record's markdown (the writer passes -1). */
        virtual juce::String toString (int index) const;

        int number = 0;
        int callbackIndex = 0;
        double timestamp = 0.0;
        juce::String id;
        juce::WeakReference<Dispatchable> processor;
        int location = 0;

    protected:
        /** "- Time: **t**   / CallbackIndex: **n**  " */
        juce::String getCallbackIndexLine() const;

        /** "- Location: `processor::id::name`  " (the processor and id only when present). */
        juce::String getLocationLine() const;
    };

    struct Failure : Message
    {
        bool hasStackTrace() const override { return failureType == (int) FailureType::PriorityInversion; }
        juce::String toString (int index) const override;

        int failureType = 0;
        double value = 0.0;

        /** The message thread's last acquisition of the audio lock, for a priority inversion. */
        juce::String stackTrace;
    };

    struct StringMessage : Message
    {
        juce::String toString (int index) const override;
        juce::String text;
    };

    struct Event : Message
    {
        juce::String toString (int index) const override;
        OvraEvent event;
    };

    struct AudioSettingChange : Message
    {
        juce::String toString (int index) const override;
        int kind = 0;
        double oldValue = 0.0;
        double newValue = 0.0;
    };

    struct PerformanceWarning : Message
    {
        juce::String toString (int index) const override;
        int voiceAmount = 0;
        float peak = 0.0f;
        float average = 0.0f;
        float limit = 0.0f;
    };

    struct ParameterChange : Message
    {
        juce::String toString (int index) const override;
        juce::var value;
    };

    /** Told on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void loggingStarted() {}
        virtual void loggingStopped() {}
        /** A flush wrote failures or performance warnings. */
        virtual void errorsDetected() {}
        /** Whether an audio dump is being recorded. */
        virtual void audioDumpChanged (bool isRecording) { juce::ignoreUnused (isRecording); }
        /** The log file could not be written, or can be again (getWriteProblem). */
        virtual void writeProblemChanged() {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** The failures and warnings written since logging started beyond which only text is taken. */
    static constexpr int errorCap = 200;

    explicit DebugLogger (MainController& mc);
    ~DebugLogger() override;

    /** Makes every main controller built from now on with a debug logger. Idempotent; called
        once at start-up (registerAllModules). */
    static void registerDebugLogger() noexcept;

    // Control (message thread) -----------------------------------------------------------------

    /** A new log file (an earlier one is never overwritten), counts reset, the header and the
        description of this machine written, the 200 ms flush started. */
    void startLogging();

    /** Stops the flush; what is queued stays for the next start's file. */
    void stopLogging();

    /** Stops when logging, starts otherwise (also after the error cap). */
    void toggleLogging();

    /** Switched on with fewer than 200 failures and warnings written since the start. */
    bool isLogging() const noexcept override;

    /** The switch itself, whatever the count. */
    bool isEnabled() const noexcept { return enabled.load(); }

    int getErrorCount() const noexcept { return errorCount.load(); }

    /** 0 "Low", 1 "Mid", 2 "High" (the default); logs the change. */
    void setWarningLevel (int level);
    int getWarningLevel() const noexcept override { return warningLevel.load(); }

    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** The "Logs" folder of the application data, created when missing. */
    juce::File getLogFolder() const;

    /** "Debuglog.txt" in the log folder, or the first free "Debuglog (N).txt" from 2. */
    juce::File getLogFile() const;

    /** The file the current (or last) start writes. */
    juce::File getCurrentLogFile() const { return logFile; }

    /** Why the last write of the log file failed ("" when it succeeded): the folder or file is
        no folder or regular file, a link, not writable, or the disk is full. Message thread. */
    juce::String getWriteProblem() const { return writeProblem; }

    /** Records dropped because their queue was full, since logging started (each flush writes
        its share as "N records dropped"). */
    int getNumDroppedRecords() const noexcept { return numDropped.load(); }

    void showLogFolder() const;

    /** "# Errors: N, Last Error Type: T". */
    juce::String getErrorStatusText() const;

    /** Seconds since logging last started. */
    double getCurrentTimestamp() const noexcept;

    /** The two blocks a new log file begins with. */
    static juce::String getHeader();
    static juce::String getSystemSpecification();

    /** Writes what is queued (the timer's work, also callable at once). */
    void flush();

    /** Takes every queued record out, in the file's order (warnings, events, failures, texts,
        settings, parameters) and numbered from 0 again: the first half of a flush. */
    std::vector<std::unique_ptr<Message>> takeQueuedRecords();

    // Records (each entry point but logMessage does nothing unless isLogging) -------------------

    void checkAudioSettings (double sampleRate, int blockSize) noexcept override;
    void logAudioSettingChange (int kind, double oldValue, double newValue) noexcept;
    void checkPriorityInversion (const juce::CriticalSection& audioLock) noexcept override;

    /** Around a DSP module's processing: a taken spin lock is a priority inversion there. */
    void checkPriorityInversion (juce::SpinLock& lockToCheck, SuspendableProcessor* p, const juce::String& id) noexcept;

    void checkAssertion (SuspendableProcessor* p, int location, bool condition, double value) noexcept;

    /** Samples above +32 or below -32: a click (one sample) or a burst; false when recorded. */
    bool checkSampleData (SuspendableProcessor* p, int location, bool isRightChannel, const float* data,
                          int numSamples) noexcept override;
    bool checkSampleData (SuspendableProcessor* p, int location, bool isRightChannel, const float* data,
                          int numSamples, const juce::String& id) noexcept;

    /** One record per event but aftertouch. */
    void logEvents (const OvraEventBuffer& events) noexcept override;

    void logPerformanceWarning (int location, float peak, float average, float limit, SuspendableProcessor* p) noexcept override;

    /** Message thread: a control of the front interface changed; one record per control and
        flush, the last value with the first number. */
    void logParameterChange (SuspendableProcessor* p, const juce::String& componentName, const juce::var& value);

    /** Any thread but the audio thread, whether or not logging is on. */
    void logMessage (const juce::String& text) override;

    // Audio dump ----------------------------------------------------------------------------------

    /** Message thread: records the next second of the output and writes it to the desktop as
        "OVRA_One_Second_Dump.wav" (24-bit stereo). Nothing while one is being recorded. */
    void requestAudioDump();
    bool isRecordingAudioDump() const noexcept { return dumpPosition.load() != -1; }

    void writeToAudioDump (const juce::AudioBuffer<float>& output, int numSamples, double sampleRate) noexcept override;

    /** The name of the last failure a flush wrote (empty before). */
    juce::String getLastErrorType() const { return lastErrorType; }

    /** How a written file is shown to the user (the platform's file browser by default). */
    static void setFileRevealer (std::function<void (const juce::File&)> revealer);

    /** Shows a file or folder to the user through the revealer (message thread). */
    static void reveal (const juce::File& f);

    /** The main controller whose logger this is. */
    MainController& getMainController() const noexcept { return mc; }

private:
    class RecordDumper;

    void timerCallback() override;

    /** Appends the bytes to the log file (created when create is set) and records the outcome;
        false when nothing or not all of it could be written. boundaries are the byte offsets
        after each record: a short write keeps the file at the last whole record. */
    bool appendToLogFile (const void* bytes, size_t numBytes, const std::vector<size_t>& boundaries, bool create);
    void setWriteProblem (const juce::String& problem);
    template <class Record>
    Record makeRecord (int location, SuspendableProcessor* p, const juce::String& recordId) noexcept;
    void pushFailure (Failure&& f) noexcept;
    void writeAudioDump();
    template <class Callback>
    void callListeners (Callback&& c);

    MainController& mc;

    juce::CriticalSection dumpLock;
    std::atomic<int> dumpPosition { -1 };
    juce::AudioSampleBuffer dumpBuffer;
    std::atomic<double> outputSampleRate { 0.0 };
    std::unique_ptr<RecordDumper> dumper;

    juce::String lastErrorType;
    std::atomic<int> errorCount { 0 };
    std::atomic<int> callbackIndex { 0 };
    std::atomic<int> messageNumber { 0 };
    std::atomic<double> lastSampleRate { -1.0 };
    std::atomic<int> lastBlockSize { -1 };
    std::atomic<int> lastFailureLocation { 0 };

    // Filled by the audio thread and other producers without waiting; emptied by the flush.
    RecordQueue<Failure> failureQueue { 256 };
    RecordQueue<PerformanceWarning> warningQueue { 256 };
    RecordQueue<AudioSettingChange> settingQueue { 16 };
    RecordQueue<Event> eventQueue { 256 };
    std::atomic<int> numDropped { 0 };
    std::atomic<int> unwrittenRecords { 0 };
    juce::String writeProblem;
    size_t lastWrittenBytes = 0;

    // One taker of the queues at a time (the timer, or a caller of flush on another thread).
    juce::CriticalSection takeLock;

    juce::CriticalSection queueLock; // the parameter queue (message thread)
    std::vector<ParameterChange> parameterQueue;
    juce::CriticalSection stringLock;
    std::vector<StringMessage> stringQueue;

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    juce::File logFile;
    std::atomic<bool> enabled { false };
    std::atomic<double> startTime { 0.0 };
    std::atomic<int> warningLevel { 2 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DebugLogger)
};

/** The debug logger the main controller owns as its fault recorder. Only while the logger is
    registered (DebugLogger::registerDebugLogger) before the main controller was made. */
DebugLogger& getDebugLogger (MainController& mc) noexcept;
const DebugLogger& getDebugLogger (const MainController& mc) noexcept;
} // namespace ovra
