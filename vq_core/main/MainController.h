#pragma once

#include "vq_core/chains/ModuleChangeAnnouncer.h"
#include "vq_core/notification/broadcasters/ProcessorChangeHandler.h"
#include "vq_core/notification/updaters/PooledUIUpdater.h"
#include "vq_core/threading/SafeFunctionCall.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace ovra
{
class DebugLogger;
class JavascriptThreadPool;
class SuspendableProcessor;

/** The engine's root object: it owns the managers that keep the audio thread apart from the
    message, sample-loading and scripting threads (locks, kill-state handler, dispatcher, the two
    worker threads), the pooled UI updater and the debug logger. It is abstract: the plug-in's processor derives from it
    and owns the root of the processor tree.

    Construction and destruction run on the message thread. The owned threads are created before
    the kill-state handler, which records their ids. */
class MainController
{
public:
    class KillStateHandler;   // vq_core/threading/KillStateHandler.h
    class LockFreeDispatcher; // vq_core/threading/LockFreeDispatcher.h
    class SampleManager;      // vq_core/main/SampleManager.h
    class MacroManager;       // frontend/automation/MacroManager.h

    MainController();
    virtual ~MainController();

    /** The root of the processor tree, or null when there is none (any thread). */
    virtual SuspendableProcessor* getMainSynthChain() = 0;
    virtual const SuspendableProcessor* getMainSynthChain() const = 0;

    KillStateHandler& getKillStateHandler() noexcept { return *killStateHandler; }
    const KillStateHandler& getKillStateHandler() const noexcept { return *killStateHandler; }
    LockFreeDispatcher& getLockFreeDispatcher() noexcept { return *lockFreeDispatcher; }
    SampleManager& getSampleManager() noexcept { return *sampleManager; }
    const SampleManager& getSampleManager() const noexcept { return *sampleManager; }
    JavascriptThreadPool& getJavascriptThreadPool() noexcept { return *javascriptThreadPool; }
    const JavascriptThreadPool& getJavascriptThreadPool() const noexcept { return *javascriptThreadPool; }
    DebugLogger& getDebugLogger() noexcept { return *debugLogger; }

    /** Tells the processor-bound panels of the interface about bypass changes and container
        resets, asynchronously on the message thread. */
    using ProcessorChangeHandler = ovra::ProcessorChangeHandler;
    ProcessorChangeHandler& getProcessorChangeHandler() noexcept { return processorChangeHandler; }

    /** Adds processors to the running tree and removes them from it (deferred, see the class). */
    ModuleChangeAnnouncer getModuleChangeAnnouncer() noexcept { return ModuleChangeAnnouncer (this); }

    /** The 30 ms timer that delivers pooled change messages on the message thread. */
    PooledUIUpdater* getGlobalUIUpdater() noexcept { return &globalUIUpdater; }
    const DebugLogger& getDebugLogger() const noexcept { return *debugLogger; }

    /** The audio lock: the audio callback try-locks it once per block. */
    juce::CriticalSection& getLock() const noexcept { return audioLock; }
    juce::CriticalSection& getIteratorLock() const noexcept { return iteratorLock; }

    /** Set by the plug-in's destructor before the tree is taken down (message thread). */
    void setDeletionPending() noexcept { deletionPending.store (true); }
    bool isBeingDeleted() const noexcept { return deletionPending.load(); }

    /** When set, tree walks that would take the iterator lock run without it. */
    void setUseUncheckedLocks (bool shouldBeUnchecked) noexcept { uncheckedLocks.store (shouldBeUnchecked); }
    bool useUncheckedLocks() const noexcept { return uncheckedLocks.load(); }

    /** Message thread: stops the script thread (1,000 ms) and the sample-loading thread
        (5,000 ms) and drops their queued work. The destructor does it too; the plug-in's
        destructor calls it before it deletes the processor tree, so that no worker is still
        inside the tree while it goes. */
    void stopWorkerThreads();

    /** Asks the audio thread to turn all notes off at the start of its next block (any thread). */
    void requestAllNotesOff() noexcept { allNotesOffRequested.store (true); }

    /** Audio thread: whether a request came in since the last call; clears it. */
    bool consumeAllNotesOffRequest() noexcept { return allNotesOffRequested.exchange (false); }

    /** Whether the calling thread may change the processor tree now (a debugging check). */
    bool isSafeCall() const;

    /** Runs f for the root chain while audio is suspended, on the sample-loading thread. */
    bool killAndCallOnLoadingThread (const SafeFunctionCall::Function& f);

    /** Engine messages meant for the console; until the console exists they go to the debug
        logger's message queue. Any thread except the audio thread. */
    void writeToConsole (const juce::String& message);

    /** Seconds of audio rendered since construction (audio thread writes, any thread reads). */
    double getUptime() const noexcept { return uptime.load(); }

    /** The tempo the tree runs at: the fixed tempo when one is set, otherwise the host's. */
    double getBpm() const noexcept { return bpm.load(); }
    double getHostBpm() const noexcept { return hostBpm.load(); }
    bool isHostPlaying() const noexcept { return hostPlaying.load(); }
    double getHostPpqPosition() const noexcept { return hostPpqPosition.load(); }

    /** Whether MPE mode is on (the sound generators read it at note-on; any thread). */
    bool isMpeEnabled() const noexcept;

    /** True while the preset-load job restores the tree. */
    bool isLoadingPreset() const noexcept { return loadingPreset.load(); }

    /** Sizes the internal render buffer for numChannels and the stored block size (never on the
        audio thread while it renders). */
    void prepareRenderBuffer (int numChannels);

    MacroManager& getMacroManager() noexcept { return *macroManager; }
    const MacroManager& getMacroManager() const noexcept { return *macroManager; }

    /** The host's preparation (message thread or the host's preparation thread). */
    void prepareToPlay (double sampleRate, int samplesPerBlock);

    /** The audio callback: renders the root chain into buffer from the host's MIDI. */
    void processBlockCommon (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages);

    /** The project's name and version. */
    static juce::String getProjectName() { return "Orvenilde3"; }
    static juce::String getProjectVersion() { return "3.0.0"; }

private:
    std::atomic<bool> deletionPending { false };
    std::atomic<bool> allNotesOffRequested { false };
    PooledUIUpdater globalUIUpdater;
    ProcessorChangeHandler processorChangeHandler;
    std::atomic<bool> uncheckedLocks { false };
    mutable juce::CriticalSection audioLock, iteratorLock;
    std::unique_ptr<JavascriptThreadPool> javascriptThreadPool;
    std::unique_ptr<LockFreeDispatcher> lockFreeDispatcher;
    std::unique_ptr<SampleManager> sampleManager;
    std::unique_ptr<KillStateHandler> killStateHandler;
    std::unique_ptr<DebugLogger> debugLogger;
    std::unique_ptr<MacroManager> macroManager;

    std::atomic<double> uptime { 0.0 };
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<bool> hostPlaying { false };
    std::atomic<double> hostPpqPosition { 0.0 };
    std::atomic<bool> loadingPreset { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainController)
};
} // namespace ovra
