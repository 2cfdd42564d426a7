#pragma once

#include <juce_core/juce_core.h>

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>

namespace ovra
{
class MainController;
class SuspendableProcessor;

/** Records what goes wrong inside the running engine while it is switched on. One member of the
    main controller; it starts switched off.

    This is the logger's core: the recording switch with its cap, the warning level, the location
    table and the queues that the audio code feeds. The log file, its timer and the other records
    come with the developer tools. */
class DebugLogger
{
public:
    /** Where a record comes from; the performance probe's budgets are indexed by these. */
    enum Location
    {
        Empty = 0,
        MainRenderCallback,
        SynthChainRendering,
        SynthPreVoiceRendering,
        SynthPostVoiceRenderingGainMod,
        SynthPostVoiceRendering,
        SynthRendering,
        TimerCallback,
        SynthVoiceRendering,
        MultiMicSampleRendering,
        SampleRendering,
        SampleLoaderPreFillVoiceBufferRead,
        SampleLoaderPreFillVoiceBufferWrite,
        SampleLoaderPostFillVoiceBuffer,
        SampleLoaderPostFillVoiceBufferWrapped,
        SampleVoiceBufferFill,
        SampleVoiceBufferFillPost,
        SampleLoaderReadOperation,
        MasterEffectRendering,
        ConvolutionRendering,
        VoiceEffectRendering,
        ScriptFXRendering,
        ScriptFXRenderingPost,
        ModulatorChainVoiceRendering,
        ModulatorChainTimeVariantRendering,
        DspInstanceRendering,
        DspInstanceRenderingPost,
        NoteOnCallback,
        NoteOffCallback,
        ScriptMidiEventCallback,
        SampleStart,
        DeleteOneSample,
        DeleteAllSamples,
        AddOneSample,
        AddMultipleSamples,
        SampleMapLoading,
        SampleMapLoadingFromFile,
        SamplePreloadThread,
        numLocations
    };

    /** A stage that overran its share of the block. */
    struct PerformanceWarning
    {
        int location = 0;
        float percentage = 0.0f;
        float averagePercentage = 0.0f;
        float limit = 0.0f;
        juce::WeakReference<class Dispatchable> processor;
    };

    /** Records wait here until they are written; while this many wait, nothing new is recorded. */
    static constexpr int errorCap = 200;

    explicit DebugLogger (MainController& mc);
    ~DebugLogger();

    /** The name of a location ("Unknown Location" outside the table). */
    static juce::String getLocationName (int location);

    void startLogging() noexcept { enabled.store (true); }
    void stopLogging() noexcept { enabled.store (false); }

    /** Any thread: switched on and fewer than 200 records waiting. */
    bool isLogging() const noexcept;

    /** 0 "Low", 1 "Mid", 2 "High" (the default); logs the change. */
    void setWarningLevel (int level);
    int getWarningLevel() const noexcept { return warningLevel.load(); }

    /** Audio thread: queues a performance warning (lock-free; dropped when the queue is full). */
    void logPerformanceWarning (int location, float percentage, float average, float limit, SuspendableProcessor* p) noexcept;

    /** Any thread but the audio thread: queues a text, whether or not logging is on. */
    void logMessage (const juce::String& text);

    /** Message thread: takes the waiting records out (what the writer would write). */
    juce::Array<PerformanceWarning> popPerformanceWarnings();
    juce::StringArray popMessages();

private:
    MainController& mc;
    std::atomic<bool> enabled { false };
    std::atomic<int> warningLevel { 2 };
    std::atomic<int> numPending { 0 };
    moodycamel::ConcurrentQueue<PerformanceWarning> warningQueue;
    juce::CriticalSection stringLock;
    juce::StringArray stringQueue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DebugLogger)
};
} // namespace ovra
