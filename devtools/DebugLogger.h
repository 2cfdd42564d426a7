#pragma once

#include <juce_core/juce_core.h>

#include "vq_core/threading/FaultRecorder.h"

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>

namespace ovra
{
class MainController;
class OvraEventBuffer;
class SuspendableProcessor;

/** Records what goes wrong inside the running engine while it is switched on. One member of the
    main controller; it starts switched off.

    This is the logger's core: the recording switch with its cap, the warning level, the location
    table and the queues that the audio code feeds. The log file, its timer and the other records
    come with the developer tools. The core knows it as its fault recorder, made through the
    creator registerDebugLogger installs. */
class DebugLogger final : public FaultRecorder
{
public:
    /** A stage that overran its share of the block. */
    struct PerformanceWarning
    {
        int location = 0;
        float percentage = 0.0f;
        float averagePercentage = 0.0f;
        float limit = 0.0f;
        juce::WeakReference<class Dispatchable> processor;
    };

    /** A recorded fault of the audio code: a sample check, a priority inversion, a changed audio
        setting or a block's events. */
    struct Failure
    {
        enum Kind
        {
            SampleDataOutOfRange = 0,
            PriorityInversion,
            AudioSettingChange,
            EventLog,
            Assertion
        };

        int kind = 0;
        int location = 0;
        bool isRightChannel = false;
        float extremeValue = 0.0f;
        int settingKind = 0;
        double oldValue = 0.0;
        double newValue = 0.0;
        int numEvents = 0;
        juce::Identifier id; // the object a module-instance record names (may be empty)
        juce::WeakReference<class Dispatchable> processor;
    };

    /** Records wait here until they are written; while this many wait, nothing new is recorded. */
    static constexpr int errorCap = 200;

    explicit DebugLogger (MainController& mc);
    ~DebugLogger() override;

    /** Makes every main controller built from now on with a debug logger. Idempotent; called
        once at start-up (registerAllModules). */
    static void registerDebugLogger() noexcept;

    /** The name of a location ("Unknown Location" outside the table). */
    static juce::String getLocationName (int location);

    /** Told when recording is switched on or off, on the thread that switches it (the message
        thread, where listeners are registered). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void logStatusChanged (bool isLoggingNow) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** Message thread. Each listener at most once; held by weak reference. */
    void addListener (Listener* l);
    void removeListener (Listener* l);

    /** Switch recording on or off; a change is told to the listeners. startLogging sets the error
        count back to 0. */
    void startLogging();
    void stopLogging();

    /** Any thread: switched on, with fewer than 200 records waiting and fewer than 200 failures
        and performance warnings taken out since startLogging. */
    bool isLogging() const noexcept override;

    /** The switch itself, whatever the count. */
    bool isEnabled() const noexcept { return enabled.load(); }

    /** The failures and performance warnings taken out of the queues since startLogging. */
    int getErrorCount() const noexcept { return errorCount.load(); }

    /** 0 "Low", 1 "Mid", 2 "High" (the default); logs the change. */
    void setWarningLevel (int level);
    int getWarningLevel() const noexcept override { return warningLevel.load(); }

    /** Audio thread: queues a performance warning (lock-free; dropped when the queue is full). */
    void logPerformanceWarning (int location, float percentage, float average, float limit, SuspendableProcessor* p) noexcept override;

    /** Any thread but the audio thread: queues a text, whether or not logging is on. */
    void logMessage (const juce::String& text) override;

    /** Audio thread, while logging: counts the samples above +32 or below -32; with any, records
        a failure for p at location and returns false. */
    bool checkSampleData (SuspendableProcessor* p, int location, bool isRightChannel, const float* data, int numSamples) noexcept override;

    /** Records a change of the sample rate (kind 0) or block size (kind 1). */
    void logAudioSettingChange (int kind, double oldValue, double newValue) override;

    /** Records when the calling thread takes a lock the audio thread is waiting for. */
    void checkPriorityInversion (const juce::CriticalSection& lockToCheck) noexcept override;

    /** Audio thread, while logging: tries the spin lock once; when it is taken, records a
        "PriorityInversion" failure at DspInstanceRendering for p and id; a free lock is freed
        again. */
    void checkPriorityInversion (juce::SpinLock& lockToCheck, SuspendableProcessor* p, const juce::Identifier& id) noexcept;

    /** Any thread, while logging: records an "Assertion" failure with the location and value when
        the condition is false. */
    void checkAssertion (SuspendableProcessor* p, int location, bool condition, double value) noexcept;

    /** Audio thread, while logging: records the block's events. */
    void logEvents (const OvraEventBuffer& events) noexcept override;

    /** Message thread: takes the waiting records out (what the writer would write). */
    juce::Array<PerformanceWarning> popPerformanceWarnings();
    juce::StringArray popMessages();
    juce::Array<Failure> popFailures();

private:
    MainController& mc;
    std::atomic<bool> enabled { false };
    std::atomic<int> warningLevel { 2 };
    std::atomic<int> numPending { 0 };
    std::atomic<int> errorCount { 0 };
    moodycamel::ConcurrentQueue<PerformanceWarning> warningQueue;
    moodycamel::ConcurrentQueue<Failure> failureQueue { (size_t) errorCap };

    void pushFailure (Failure&& f) noexcept;
    void setLogging (bool shouldLog);

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;
    juce::CriticalSection stringLock;
    juce::StringArray stringQueue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DebugLogger)
};

/** The debug logger the main controller owns as its fault recorder. Only while the logger is
    registered (DebugLogger::registerDebugLogger) before the main controller was made. */
DebugLogger& getDebugLogger (MainController& mc) noexcept;
const DebugLogger& getDebugLogger (const MainController& mc) noexcept;
} // namespace ovra
