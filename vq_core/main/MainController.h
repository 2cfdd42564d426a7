#pragma once

#include "frontend/host/HostBlockAdapter.h"
#include "vq_core/chains/ModuleChangeAnnouncer.h"
#include "vq_core/events/EventCarry.h"
#include "vq_core/events/EventIdHandler.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/midi/CustomKeyboardState.h"
#include "vq_core/notification/broadcasters/GlobalScriptCompileBroadcaster.h"
#include "vq_core/notification/broadcasters/OverlayMessageBroadcaster.h"
#include "vq_core/notification/broadcasters/ProcessorChangeHandler.h"
#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"
#include "vq_core/notification/updaters/PooledUIUpdater.h"
#include "vq_core/threading/SafeFunctionCall.h"
#include "vq_core/threading/ThreadWithQuasiModalProgressWindow.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_core/util/GlobalSettingGetters.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <vector>

namespace juce
{
class AudioProcessor;
class Component;
class LookAndFeel;
} // namespace juce

namespace juce::dsp
{
template <typename SampleType>
class Oversampling;
}

namespace ovra
{
class ControlledObject;
class ExpansionHandler;
class ExpansionLibrary;
class ExternalScriptFile;
class FaultRecorder;
class GlobalLookAndFeelHolder;
class JavascriptThreadPool;
class ScriptComponentSelection;
class PoolFileHandler;
class ProjectDocDatabaseHolder; // docs/browser/ProjectDocDatabaseHolder.h
class ScriptThread;
class EditSelection;
class MacroAutomation;
class ModulatorSynthChain;
class MpeConnections;
class Processor;
class SuspendableProcessor;
class TempoListener;
class UserPresetLoader;

/** The engine's root object: it owns the managers that keep the audio thread apart from the
    message, sample-loading and scripting threads (locks, kill-state handler, dispatcher, the two
    worker threads), the console, the event buffers, the pooled UI updater and the fault recorder,
    and it holds the engine-wide values (sample rate, block size, tempo, CPU usage, uptime). It is
    abstract: the plug-in's processor derives from it and owns the root of the processor tree.

    Construction and destruction run on the message thread. The owned threads are created before
    the kill-state handler, which records their ids. The audio callback (processBlockCommon) runs
    on the host's audio thread; it never blocks on a lock and never allocates.

    It is the queue of background jobs (ThreadWithQuasiModalProgressWindow::Holder) that the
    plug-in editor shows on its progress overlay; the destructor deletes the queued jobs, their
    threads stopped, before anything else goes. */
class MainController : public GlobalScriptCompileBroadcaster,
                       public OverlayMessageBroadcaster,
                       public ThreadWithQuasiModalProgressWindow::Holder,
                       private juce::Timer
{
public:
    class KillStateHandler;   // vq_core/threading/KillStateHandler.h
    class LockFreeDispatcher; // vq_core/threading/LockFreeDispatcher.h
    class SampleManager;      // vq_core/main/SampleManager.h
    class CodeHandler;        // vq_core/main/CodeHandler.h
    class UserPresetHandler;  // frontend/presets/UserPresetHandler.h
    class MacroManager;       // frontend/automation/MacroManager.h

    /** The most suspended note-offs a block holds back (the list has one slot more). */
    static constexpr int maxSuspendedNoteOffs = 255;

    MainController();
    ~MainController() override;

    /** The main controller built last in this process (null once it is gone). */
    static MainController* getCurrentMainController() noexcept;

    /** The root of the processor tree, or null when there is none (any thread). */
    virtual ModulatorSynthChain* getMainSynthChain() = 0;
    virtual const ModulatorSynthChain* getMainSynthChain() const = 0;

    /** The topmost processor of the tree, where tree lookups start: the root chain (a test tree
        may have another kind of processor at the top). */
    virtual Processor* getTreeRoot();

    KillStateHandler& getKillStateHandler() noexcept { return *killStateHandler; }
    const KillStateHandler& getKillStateHandler() const noexcept { return *killStateHandler; }
    LockFreeDispatcher& getLockFreeDispatcher() noexcept { return *lockFreeDispatcher; }
    SampleManager& getSampleManager() noexcept { return *sampleManager; }
    const SampleManager& getSampleManager() const noexcept { return *sampleManager; }
    /** The thread script work runs on, or null when no layer installed one (ScriptThread::setCreator)
        before this main controller was made. */
    ScriptThread* getScriptThread() const noexcept { return scriptThread.get(); }

    /** The script thread as the scripting layer made it. Defined in that layer, with the pool:
        only code that links it calls it, and only when that layer installed the pool. */
    JavascriptThreadPool& getJavascriptThreadPool() noexcept;
    const JavascriptThreadPool& getJavascriptThreadPool() const noexcept;
    /** The recorder of faults in the running engine, or null when no layer installed one
        (FaultRecorder::setCreator) before this main controller was made. */
    FaultRecorder* getFaultRecorder() const noexcept { return faultRecorder.get(); }
    CodeHandler& getConsoleHandler() noexcept { return *console; }
    /** The user-preset handler as the preset layer made it; defined in that layer, so only code
        that links it calls it, and only when that layer installed the handler. */
    UserPresetHandler& getUserPresetHandler() noexcept;
    /** The core's view of the user-preset handler: null when no layer installed its creator
        (UserPresetLoader::setCreator) before this main controller was made. */
    UserPresetLoader* getUserPresetLoader() const noexcept { return userPresetLoader.get(); }
    /** The expansion handler as the expansions layer made it; defined in that layer, so only code
        that links it calls it, and only while hasExpansionHandler() says there is one. */
    ExpansionHandler& getExpansionHandler() noexcept;
    /** False while the main controller builds the members made before the expansion handler, and
        when no layer installed its creator (ExpansionLibrary::setCreator). */
    bool hasExpansionHandler() const noexcept { return expansionLibrary != nullptr; }
    ExpansionLibrary* getExpansionLibrary() const noexcept { return expansionLibrary.get(); }
    /** The edit selection as the scripting layer made it (message thread). Defined in that
        layer, with the selection; editSelection is the core's view of it. */
    ScriptComponentSelection& getScriptComponentSelection() noexcept;
    EditSelection* getEditSelection() const noexcept { return editSelection.get(); }

    /** The project's documentation, served from the cache in the application-data folder: made on
        the first call (its database read once from the cache) and kept until the main controller
        goes. Defined in the documentation layer, with the holder, so only code that links it
        calls it. Any thread but the audio thread (the first call reads the cache). */
    ProjectDocDatabaseHolder* getProjectDocHolder();

    /** The project's file handler as the shared pools see it: its folders, its file lists and the
        main pool collection. Defined in the files layer, with the handler: only code that links
        it calls it, and only when that layer installed the handler (ProjectFiles::setCreator). */
    PoolFileHandler& getMainFileHandler() noexcept;
    /** The macro manager as the automation layer made it; defined in that layer, so only code
        that links it calls it, and only when that layer installed the manager. */
    MacroManager& getMacroManager() noexcept;
    const MacroManager& getMacroManager() const noexcept;
    /** The core's view of the macro manager: null when no layer installed its creator
        (MacroAutomation::setCreator) before this main controller was made. */
    MacroAutomation* getMacroAutomation() const noexcept { return macroAutomation.get(); }

    /** The block adapter between the host's blocks and the engine's (multiples of 8, at most
        512). The plug-in's processBlock hands the host's buffers to it; it calls prepareToPlay
        and processBlockCommon. */
    HostBlockAdapter& getHostBlockAdapter() noexcept { return hostBlockAdapter; }

    /** Tells the processor-bound panels of the interface about bypass changes and container
        resets, asynchronously on the message thread. */
    using ProcessorChangeHandler = ovra::ProcessorChangeHandler;
    ProcessorChangeHandler& getProcessorChangeHandler() noexcept { return processorChangeHandler; }

    /** Adds processors to the running tree and removes them from it (deferred, see the class). */
    ModuleChangeAnnouncer getModuleChangeAnnouncer() noexcept { return ModuleChangeAnnouncer (this); }

    /** The 30 ms timer that delivers pooled change messages on the message thread. */
    PooledUIUpdater* getGlobalUIUpdater() noexcept { return &globalUIUpdater; }

    /** Control changes are grouped into undo steps of at most half a second. */
    juce::UndoManager* getControlUndoManager() noexcept { return &controlUndoManager; }

    /** Held by a script thread around its use of the control undo manager. The message thread's
        timer begins each undo step only when it gets the lock at once (otherwise at a later tick),
        so it never waits for a script. */
    juce::CriticalSection& getControlUndoLock() noexcept { return controlUndoLock; }

    /** Holds a controller's control undo lock for its scope and gives its undo manager (null, and
        nothing held, without a controller). */
    class ScopedControlUndo
    {
    public:
        explicit ScopedControlUndo (MainController* mc)
            : lock (mc != nullptr ? &mc->controlUndoLock : nullptr), undoManager (mc != nullptr ? &mc->controlUndoManager : nullptr)
        {
            if (lock != nullptr)
                lock->enter();
        }

        ~ScopedControlUndo()
        {
            if (lock != nullptr)
                lock->exit();
        }

    private:
        juce::CriticalSection* const lock;

    public:
        juce::UndoManager* const undoManager;

        JUCE_DECLARE_NON_COPYABLE (ScopedControlUndo)
    };

    /** The on-screen keyboard; the audio callback merges its keys into the host MIDI. */
    CustomKeyboardState& getKeyboardState() noexcept { return keyboardState; }

    /** The events of the block being rendered and their ids (audio thread). */
    OvraEventBuffer& getMasterEventBuffer() noexcept { return masterEventBuffer; }
    EventIdHandler& getEventHandler() noexcept { return eventIdHandler; }

    /** The events that did not fit a block's master buffer and wait for the following blocks. */
    const EventCarry& getEventCarry() const noexcept { return eventCarry; }

    /** Objects scripts share across processors; emptied by clearPreset. */
    juce::DynamicObject* getGlobalVariableObject() noexcept { return globalVariableObject.get(); }
    juce::DynamicObject* getHostInfoObject() noexcept { return hostInfoObject.get(); }

    /** The audio lock: the audio callback try-locks it once per block. On the message thread, while
        the fault recorder is logging, it first tries the lock once and, when the try succeeds, keeps
        the caller's stack backtrace for the debug log and releases the lock again. The lock is
        returned unheld in every case. */
    juce::CriticalSection& getLock() const noexcept;

    /** The stack backtrace of the last message-thread caller of getLock that found the audio lock
        free while the fault recorder was logging (empty before). Any thread. */
    juce::String getLastLockBacktrace() const;
    juce::CriticalSection& getIteratorLock() const noexcept { return iteratorLock; }

    // ------------------------------------------------------------------------------ registered objects

    /** Called by the constructor and destructor of a registered ControlledObject (message thread,
        or a loading thread; guarded by the list's own lock). */
    void addControlledObject (ControlledObject* object);
    void removeControlledObject (ControlledObject* object);
    int getNumRegisteredObjects() const;

    /** Tells every registered object that still exists of the shutdown (in registration order)
        and empties the list; a second call does nothing. The plug-in's destructor calls it before
        it takes the tree down; the main controller's destructor calls it too. Message thread. */
    void notifyShutdownToRegisteredObjects();

    /** Set by the plug-in's destructor before the tree is taken down (message thread). */
    void setDeletionPending() noexcept { deletionPending.store (true); }
    bool isBeingDeleted() const noexcept { return deletionPending.load(); }

    /** Told when the plug-in is about to be destroyed, before the tree goes. */
    class DeletionListener
    {
    public:
        virtual ~DeletionListener() = default;
        virtual void mainControllerIsDeleted() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (DeletionListener)
    };

    /** Message thread; each listener at most once. */
    void addDeletionListener (DeletionListener* l);
    void removeDeletionListener (DeletionListener* l);

    /** Tells every live deletion listener and empties the list (the plug-in's destructor). */
    void notifyDeletionListeners();

    /** Raised while the plug-in restores its embedded preset; script processors read it. */
    void setPresetRestoreInProgress (bool inProgress) noexcept { presetRestoreInProgress.store (inProgress); }
    bool isRestoringPreset() const noexcept { return presetRestoreInProgress.load(); }

    /** While off, bypass changes of master effects take effect at once instead of fading. */
    bool areSoftBypassRampsEnabled() const noexcept { return softBypassRampsDisabled.load() == 0; }

    /** When set, tree walks that would take the iterator lock run without it. */
    void setUseUncheckedLocks (bool shouldBeUnchecked) noexcept { uncheckedLocks.store (shouldBeUnchecked); }
    bool useUncheckedLocks() const noexcept { return uncheckedLocks.load(); }

    /** Message thread: stops the script thread (1,000 ms) and the sample-loading thread
        (5,000 ms) and drops their queued work. The destructor does it too; the plug-in's
        destructor calls it before it deletes the processor tree, so that no worker is still
        inside the tree while it goes. */
    void stopWorkerThreads();

    /** Whether stopWorkerThreads has run: from then on no worker thread takes an engine lock. */
    bool haveWorkerThreadsStopped() const noexcept { return workerThreadsStopped.load(); }

    // ------------------------------------------------------------------------------ preset

    /** Empties the engine before a new preset is loaded (sample-loading thread, inside the
        preset-load job). */
    void clearPreset();

    /** Loads a whole preset tree ("Type" "SynthChain") into the root on the sample-loading thread;
        any other tree is refused with a message window. Message thread. */
    void loadPresetFromValueTree (const juce::ValueTree& v);

    /** True while the preset-load job restores the tree. */
    bool isLoadingPreset() const noexcept { return loadingPreset.load(); }

    /** Applies a user preset through the user-preset handler, as an undoable step when the
        handler's undo switch is on. Any thread but the audio thread. */
    void loadUserPresetFromValueTree (const juce::ValueTree& preset);

    /** Restores the module states of the tree's child "Modules": each child restores the
        processor whose id equals its "ID", when that processor's type equals its "Type" and
        mayRestoreModuleState allows the id; other children are skipped (a refused id is named on
        the console). Only while the audio thread renders nothing: inside a host-state restore
        (its flag raised) or a job that runs with the audio suspended. */
    void restoreModuleStates (const juce::ValueTree& v);

    /** Whether a "Modules" child may restore the processor with this id: only the modules the
        interface script registered for export. None here (no interface script); the plug-in
        answers its interface's list. Message thread. */
    virtual bool mayRestoreModuleState (const juce::String& processorId) const;

    /** Set by operations that change what the host saves with its project (a user-preset load). */
    void setStateChanged() noexcept { stateChanged.store (true); }
    bool hasStateChanged() const noexcept { return stateChanged.load(); }
    void resetStateChanged() noexcept { stateChanged.store (false); }

    /** Whether the front-end macros are on: user presets then store and load "macro_controls".
        Set when the interface enables them; off after construction. */
    void setFrontendMacrosEnabled (bool shouldBeEnabled) noexcept { frontendMacros.store (shouldBeEnabled); }
    bool isFrontendMacrosEnabled() const noexcept { return frontendMacros.load(); }

    /** Set when a control bound to a processor changes its value; cleared by clearPreset. */
    void setControlsChanged() noexcept { controlsChanged.store (true); }
    bool hasControlsChanged() const noexcept { return controlsChanged.load(); }

    // ------------------------------------------------------------------------------ audio

    /** The host's preparation (message thread, or the sample-loading thread inside the preset
        load and the oversampling change). */
    void prepareToPlay (double sampleRate, int samplesPerBlock);

    /** Sizes the internal render buffer for numChannels and at least the stored block size
        (under the audio lock; never shrinks it). */
    void prepareRenderBuffer (int numChannels);

    /** The audio callback: renders the root chain into buffer from the host's MIDI. On return
        the MIDI buffer is empty. Audio thread. */
    void processBlockCommon (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midiMessages) noexcept;

    /** Without resetSoftBypass: all notes off at the start of the next rendered block. With it,
        the master effects are reset and every sound generator's suspended flag follows its bypass
        state first (on the sample-loading thread). */
    void allNotesOff (bool resetSoftBypass = false);

    /** Asks the audio thread to turn all notes off at the start of its next block (any thread). */
    void requestAllNotesOff() noexcept { allNotesOffRequested.store (true); }

    /** Audio thread: whether a request came in since the last call; clears it. */
    bool consumeAllNotesOffRequest() noexcept { return allNotesOffRequested.exchange (false); }
    bool isAllNotesOffPending() const noexcept { return allNotesOffRequested.load(); }

    /** Host sample rate x oversampling factor; -1 until prepared. */
    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** Host block size x oversampling factor; -1 until prepared. */
    int getBufferSizeForCurrentBlock() const noexcept { return currentBlockSize; }
    int getOriginalBufferSize() const noexcept { return blockSize.load(); }
    int getProcessedBlockSize() const noexcept { return processedBlockSize.load(); }

    /** Set by the block adapter while it renders a block padded to a multiple of 8: the number
        of real samples (0 otherwise). Event timestamps are kept below it. */
    void setPaddedBlockSampleCount (int numRealSamples) noexcept { paddedBlockSamples.store (numRealSamples); }
    int getPaddedBlockSampleCount() const noexcept { return paddedBlockSamples.load(); }

    /** Seconds of audio rendered (or skipped) since construction. */
    double getUptime() const noexcept { return uptime.load(); }

    /** Percent of the block's duration the last block took; rises at once, falls by 1 % a block. */
    float getCpuUsage() const noexcept { return cpuUsage.load(); }

    /** The CPU meter's next value: a higher measurement at once, otherwise 1 % less. */
    static float getNextCpuUsage (float storedUsage, float measuredUsage) noexcept;

    /** The internal oversampling factor (1, 2, 4, 8) for a host rate and a minimum internal rate. */
    static int getOversamplingFactorFor (double minimumSampleRate, double hostSampleRate) noexcept;

    /** The number of active voices of the root chain's sound generators (0 without a root). */
    int getNumActiveVoices() const;

    /** Re-applies every sound generator's own voice limit, so that a changed voice-amount
        multiplier takes effect. The generators are collected under the iterator lock and changed
        after it is released. Message thread. */
    void rebuildVoiceLimits();

    /** The factor of every sound generator's voice limit from this instance's global settings:
        multiplier 2 gives 0.5, 4 gives 0.25, 8 gives 0.125, anything else (and a controller
        without global settings) 1. */
    float getVoiceAmountMultiplier() const;

    /** Reads the framework's settings by key (the settings data answers it; empty until the
        plug-in's processor sets it). Script processors and the auto-saver read through it. */
    const GlobalSettingReader& getGlobalSettingReader() const noexcept { return globalSettingReader; }
    void setGlobalSettingReader (GlobalSettingReader reader) { globalSettingReader = std::move (reader); }

    /** The auto-saver, which reads its two settings through the global setting reader; the
        settings start and stop its timer when they change (message thread). */
    const AutoSaver& getAutoSaver() const noexcept { return *autoSaver; }
    AutoSaver& getAutoSaver() noexcept { return *autoSaver; }

    /** Whether illegal calls on the audio thread (allocations and the like) are watched for while
        scripts are developed: the "AudioThreadGuardEnabled" setting, on by default like it. Set on
        the message thread, read on any thread. */
    bool isAudioThreadGuardEnabled() const noexcept { return audioThreadGuardEnabled.load(); }
    void setAudioThreadGuardEnabled (bool shouldBeEnabled) noexcept { audioThreadGuardEnabled.store (shouldBeEnabled); }

    /** Tells the code editors that the "CodeFontSize" setting changed (they read the size again). */
    SafeChangeBroadcaster& getCodeFontSizeBroadcaster() noexcept { return codeFontSizeBroadcaster; }

    /** Whether a block carried events since the last call; clears the flag in the same exchange,
        so a block that sets it meanwhile is never lost. Every reader clears it (the activity lamp,
        the CPU display), so each sees only what came since any of them looked. Any thread. */
    bool checkAndResetMidiInputFlag() noexcept { return midiInputFlag.exchange (false); }

    // ------------------------------------------------------------------------------ oversampling

    /** Renders the tree at 2, 4 or 8 times the host rate when the host rate is below this
        (clamped to 1 ... 384,000). */
    void setMinimumInternalSampleRate (double minimumSampleRate);
    double getMinimumInternalSampleRate() const noexcept { return minimumInternalSampleRate; }
    int getOversamplingFactor() const noexcept { return oversamplingFactor.load(); }

    /** True when a change of the oversampling factor (or a rebuild) was scheduled. */
    bool updateOversampling();

    // ------------------------------------------------------------------------------ tempo

    /** The tempo the tree runs at (120 when none is known). */
    double getBpm() const noexcept;
    void setBpm (double newTempo);

    /** A value above 0 becomes the fixed tempo (32 ... 280); 0 or less follows the host again. */
    void setHostBpm (double newTempo);

    double getHostBpm() const noexcept { return hostBpm.load(); }

    /** The factor every voice start multiplies its pitch ratio by (1.0 unless changed). Any thread. */
    double getGlobalPitchFactor() const noexcept { return globalPitchFactor.load(); }
    void setGlobalPitchFactor (double newFactor) noexcept { globalPitchFactor.store (newFactor); }
    bool isHostPlaying() const noexcept { return hostPlaying.load(); }

    /** How often the host's transport has started since the controller was made: a block read as
        playing after one read as stopped (or after none). Effects whose own motion should start
        with the song compare it with the count they last saw. Any thread. */
    juce::uint32 getNumHostTransportStarts() const noexcept { return hostTransportStarts.load(); }
    double getHostPpqPosition() const noexcept { return hostPpqPosition.load(); }

    /** The host's transport as read in the last rendered block (audio thread). */
    const juce::AudioPlayHead::PositionInfo& getHostInfo() const noexcept { return hostPosition; }

    /** The fixed tempo the tempo source points at (-1: follow the host). */
    double getFixedTempo() const noexcept { return tempoSource->load(); }

    /** Under the audio lock; the listener hears the current tempo at once. */
    void addTempoListener (TempoListener* l);
    void removeTempoListener (TempoListener* l);

    /** Whether MPE mode is on (the sound generators read it at note-on; any thread). */
    bool isMpeEnabled() const noexcept;

    /** The plug-in's MPE state as the modules see it; nullptr once the macro manager is gone
        (during destruction). Any thread. */
    MpeConnections* getMpeConnections() noexcept;

    // ------------------------------------------------------------------------------ preview

    /** Plays a stereo buffer over the instrument from its start (message thread, under the
        audio lock). */
    void setBufferToPlay (const juce::AudioSampleBuffer& buffer);

    /** Fades the running preview out over the next blocks. */
    void stopBufferToPlay() noexcept { previewFadeOut.store (true); }
    bool isPreviewPlaying() const noexcept { return previewPosition.load() != -1; }

    // ------------------------------------------------------------------------------ console

    /** Engine messages for the console: the bounded console queue and the fault recorder's
        message queue. Any thread except the audio thread. */
    void writeToConsole (const juce::String& message);

    /** One line for the fault recorder's message queue only (the pools' "wasn't found." lines).
        Any thread except the audio thread. */
    void writeToDebugLog (const juce::String& message);

    /** Whether the calling thread may change the processor tree now (a debugging check). */
    bool isSafeCall() const;

    /** Runs f for the root chain while audio is suspended, on the sample-loading thread. */
    bool killAndCallOnLoadingThread (const SafeFunctionCall::Function& f);

    // ------------------------------------------------------------------------------ fonts

    /** The one resolver of font names (message thread): "Default" is the global font as it is;
        a custom typeface whose id equals the name comes at the given height without style flags;
        otherwise " Bold" and " Italic" are taken out of the name and become style flags on the
        base family, found among the custom typefaces by name, among the embedded families, or
        else asked of the platform. Heights are limited to 0.1 ... 10000. */
    juce::Font getFontFromString (const juce::String& fontName, float fontSize) const;

    /** The first custom typeface whose name (its id, or its own name when the id is empty) equals
        the given one, case-sensitive; null when there is none. */
    juce::Typeface::Ptr getTypefaceByName (const juce::String& typefaceName) const;

    /** Appends the name of every custom typeface (its id, or its own name when the id is empty),
        in registry order, skipping names already in the array. */
    void getAllFontNames (juce::StringArray& names) const;

    /** The product's font tree ("CustomFonts"): one child per font with the binary "Data" and an
        optional "FontId". Kept as given; the typefaces are made from it in child order. A child
        whose "Data" is not binary ends the loading there. Message thread, once at start-up. */
    void restoreCustomFonts (const juce::ValueTree& fontTree);
    juce::ValueTree getCustomFontTree() const { return customFontTree; }
    int getNumCustomTypefaces() const noexcept { return (int) customTypefaces.size(); }

    /** A non-empty name makes the global font getFontFromString (name, 14); an empty one the
        embedded "Oxygen" Regular at 13 (the global font's start value). */
    void setGlobalFont (const juce::String& fontName);
    const juce::Font& getGlobalFont() const noexcept { return globalFont; }

    // ------------------------------------------------------------------------------ look-and-feel

    /** The look-and-feel the main controller owns and hands to the interface's controls: a
        the interface layer's default one from construction, a scripted one (made by the creator
        the scripting layer registers) while a script look-and-feel object is current; both as
        the interface layer installs them (GlobalLookAndFeelHolder::setInterfaceLook). Replaced only on the message thread; callers that keep the reference learn of a
        replacement through lookAndFeelChanged. Message thread. */
    juce::LookAndFeel& getGlobalLookAndFeel() const noexcept;

    /** Whether the global look-and-feel is a scripted one. Message thread. */
    bool isGlobalLookAndFeelScripted() const noexcept;

    /** Gives the component the global look-and-feel (only when it has another one: a component
        that already has it is not told again) and the five control colours (transparent black,
        0x66333333, 0xfb111111, white at alpha 0x4c, white). The component follows every later
        replacement of the global look-and-feel. Message thread. */
    void setGlobalLookAndFeel (juce::Component& component);

    /** Keeps the object as the current script look-and-feel (the same object again changes
        nothing). With an object, a new scripted look-and-feel becomes the global one (while the
        scripting layer has registered its creator); with null, a scripted global look-and-feel
        gives way to a new default one and any other stays. The components that hold
        the replaced look-and-feel (those given it by setGlobalLookAndFeel, and any in a window
        on the desktop) get the new one before the old one is deleted.

        Any thread: scripts make their object on the scripting thread and a preset load drops it
        on the loading thread. The reference changes at once; the look-and-feel is replaced on the
        message thread, at once when called there, else asynchronously (requests made meanwhile
        merge into one replacement). */
    void setCurrentScriptLookAndFeel (juce::ReferenceCountedObject* newLookAndFeel) override;

    // ------------------------------------------------------------------------------ code editor

    /** The code editor that had the keyboard focus last (the editors' focus hook sets it; the pool
        tables insert reference texts into it), or null once that editor has gone. Message thread. */
    void setLastFocusedCodeEditor (juce::Component* editor);
    juce::Component* getLastFocusedCodeEditor() const;

    /** The documentation viewer built last (a documentation panel sets its own), or null once that
        viewer has gone; kept as a plain component so this layer needs no documentation header.
        Message thread. */
    void setCurrentDocumentationViewer (juce::Component* viewer);
    juce::Component* getCurrentDocumentationViewer() const;

    // ------------------------------------------------------------------------------ script files

    /** The external script file object for the file, made on first request; one object per file
        (paths compare as the platform's file system does: case-sensitive on Linux). Message
        thread or the scripting thread, under the script lock. */
    juce::ReferenceCountedObjectPtr<ExternalScriptFile> getExternalScriptFile (const juce::File& file);
    int getNumExternalScriptFiles() const noexcept { return externalScriptFiles.size(); }

    /** The product's embedded external files ("ExternalScripts": one child per file with
        "FileName" and "Content"). Set once at start-up. */
    void setExternalScriptData (const juce::ValueTree& files) { externalScriptData = files; }
    const juce::ValueTree& getExternalScriptData() const noexcept { return externalScriptData; }

    /** The "Content" of the first embedded file whose "FileName" equals the name (case-sensitive),
        after every "{DEVICE}" in the name became the device type's name ("Desktop"); empty when
        there is none. */
    juce::String getEmbeddedFileContent (const juce::String& fileName) const;

    /** The project's name and version. */
    static juce::String getProjectName() { return "Orvenilde3"; }
    static juce::String getProjectVersion() { return "3.0.0"; }

private:
    /** Forwards the block adapter's calls to the main controller. */
    struct AdapterEngine : public HostBlockAdapter::Engine
    {
        explicit AdapterEngine (MainController& m) : mc (m) {}
        void prepareEngine (double sampleRate, int blockSize) override;
        bool isEnginePreparedWith (double sampleRate, int blockSize) const override;
        void processEngineBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi) noexcept override;
        void setEventPositionLimit (int limit) noexcept override;
        void setLatencySamples (int latency) override;
        MainController& mc;
    };

    void timerCallback() override;

    void resetForPresetLoad (ModulatorSynthChain* root);
    SafeFunctionCall::Status loadPresetInternal (const juce::ValueTree& v);
    void changeOversampling (int newFactor);

    void holdBackNoteOffs (juce::MidiBuffer& midiMessages) noexcept;
    void readHostPosition() noexcept;
    void renderPreview (int numSamples) noexcept;
    void stopPreview() noexcept;
    void advanceUptime (int numSamples) noexcept;

    // First, so that the list outlives every registered object the main controller owns.
    juce::CriticalSection registeredObjectLock;
    juce::Array<juce::WeakReference<ControlledObject>> registeredObjects;
    bool shutdownNotified = false;

    std::atomic<bool> deletionPending { false };
    std::atomic<bool> presetRestoreInProgress { false };
    std::atomic<int> softBypassRampsDisabled { 0 };
    juce::Array<juce::WeakReference<DeletionListener>> deletionListeners;
    std::atomic<double> uptime { 0.0 };
    std::atomic<int> paddedBlockSamples { 0 };
    PooledUIUpdater globalUIUpdater;

    // Early, so that it outlives the processors whose contents empty it when they go.
    std::unique_ptr<EditSelection> editSelection;

    juce::AudioSampleBuffer previewBuffer;
    std::atomic<int> previewPosition { -1 };
    float previewFadeGain = 1.0f;
    std::atomic<bool> previewFadeOut { false };

    std::atomic<bool> uncheckedLocks { false };
    mutable juce::CriticalSection audioLock, iteratorLock;
    juce::UndoManager controlUndoManager;
    juce::CriticalSection controlUndoLock;
    std::unique_ptr<ScriptThread> scriptThread;
    AdapterEngine adapterEngine { *this };
    HostBlockAdapter hostBlockAdapter;
    std::unique_ptr<CodeHandler> console;
    std::atomic<bool> loadingPreset { false };
    std::atomic<bool> stateChanged { false };
    std::atomic<bool> frontendMacros { false };

    OvraEvent suspendedNoteOffs[maxSuspendedNoteOffs + 1];
    int numSuspendedNoteOffs = 0;

    OvraEventBuffer masterEventBuffer;
    EventCarry eventCarry;
    std::atomic<bool> workerThreadsStopped { false };
    EventIdHandler eventIdHandler { masterEventBuffer };
    std::unique_ptr<LockFreeDispatcher> lockFreeDispatcher;
    std::unique_ptr<UserPresetLoader> userPresetLoader;
    ProcessorChangeHandler processorChangeHandler;
    CustomKeyboardState keyboardState;

    juce::AudioSampleBuffer internalRenderBuffer;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    double minimumInternalSampleRate = 0.0;
    std::atomic<int> oversamplingFactor { 1 };

    juce::DynamicObject::Ptr globalVariableObject;
    juce::DynamicObject::Ptr hostInfoObject;

    std::unique_ptr<SampleManager> sampleManager;
    std::unique_ptr<ExpansionLibrary> expansionLibrary;
    std::unique_ptr<MacroAutomation> macroAutomation;
    std::unique_ptr<KillStateHandler> killStateHandler;

    // The global look-and-feel and the components that were given it
    // (vq_core/main/GlobalLookAndFeelHolder.h).
    std::unique_ptr<GlobalLookAndFeelHolder> globalLookAndFeel;

    struct FocusedCodeEditor; // a safe pointer, defined where the component type is complete
    std::unique_ptr<FocusedCodeEditor> lastFocusedCodeEditor;
    std::unique_ptr<FocusedCodeEditor> currentDocumentationViewer; // the same kind of safe pointer

    std::atomic<int> blockSize { -1 };
    std::atomic<int> processedBlockSize { 0 };
    int currentBlockSize = 0;

    juce::AudioProcessor* hostProcessor = nullptr;
    juce::AudioPlayHead::PositionInfo hostPosition;
    // Written by the message or scripting thread, read by the audio thread.
    std::atomic<double> ownTempo { -1.0 };
    std::atomic<double>* tempoSource = &ownTempo;

    GlobalSettingReader globalSettingReader;
    std::unique_ptr<AutoSaver> autoSaver;
    std::atomic<bool> audioThreadGuardEnabled { true };
    SafeChangeBroadcaster codeFontSizeBroadcaster { "Code font size" };
    std::unique_ptr<FaultRecorder> faultRecorder;
    // The documentation holder, by its core base: the core knows no more of it (getProjectDocHolder).
    std::unique_ptr<ControlledObject> projectDocHolder;

    mutable juce::SpinLock lockBacktraceLock;
    mutable juce::String lastLockBacktrace;

    struct CustomTypeface
    {
        juce::Typeface::Ptr typeface;
        juce::Identifier id;
    };

    std::vector<CustomTypeface> customTypefaces;
    juce::ValueTree customFontTree;
    juce::Font globalFont;

    juce::ReferenceCountedArray<ExternalScriptFile> externalScriptFiles;
    juce::ValueTree externalScriptData;

    juce::Array<juce::WeakReference<TempoListener>> tempoListeners;
    std::atomic<float> cpuUsage { 0.0f };
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> hostBpm { 120.0 };
    std::atomic<double> globalPitchFactor { 1.0 };
    std::atomic<bool> hostPlaying { false };
    std::atomic<juce::uint32> hostTransportStarts { 0 };
    std::atomic<double> hostPpqPosition { 0.0 };
    std::atomic<bool> allNotesOffRequested { false };
    std::atomic<bool> controlsChanged { false };
    std::atomic<bool> midiInputFlag { false }; // set by the audio callback, taken by exchange
    std::atomic<double> sampleRate { -1.0 };
    std::atomic<double> blockStartTime { 0.0 };

    friend struct ScopedSoftBypassDisabler;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainController)
};

/** Switches the main controller's soft-bypass ramps off while it lives (nested ones count). */
struct ScopedSoftBypassDisabler
{
    explicit ScopedSoftBypassDisabler (MainController& m) noexcept : mc (m) { mc.softBypassRampsDisabled.fetch_add (1); }
    ~ScopedSoftBypassDisabler() { mc.softBypassRampsDisabled.fetch_sub (1); }

    MainController& mc;

    JUCE_DECLARE_NON_COPYABLE (ScopedSoftBypassDisabler)
};
} // namespace ovra
