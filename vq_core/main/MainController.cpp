/*
 * Builds the engine's managers in dependency order, takes them down in a written-out order, and
 * passes presets, tempo changes, console text and host blocks on to them. A preset load copies the
 * tree and gives a job to the kill-state handler for the sample-loading thread; the job clears the
 * old state, restores the modules and then queues the interface rebuild for the message thread.
 * Managers made by an installable creator may be null and are tested before use. The audio lock
 * guards changes to the tempo listeners, and weak references let listeners disappear without
 * notice.
 */
#include "vq_core/main/ExpansionLibrary.h"
#include "vq_core/main/MainController.h"

#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/EditSelection.h"
#include "vq_core/main/GlobalLookAndFeelHolder.h"
#include "vq_core/main/MacroAutomation.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/main/TempoSyncer.h"
#include "vq_core/main/UserPresetLoader.h"
#include "vq_core/midi/MpeConnections.h"
#include "vq_core/processor/TempoListener.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/FaultRecorder.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockFreeDispatcher.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/threading/ScriptThread.h"
#include "vq_core/tree/ProcessorIterator.h"
#include "vq_core/tree/ProcessorTreeOperations.h"
#include "vq_core/util/ExternalScriptFile.h"
#include "vq_core/util/ModalDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

namespace ovra
{
namespace
{
constexpr int scriptThreadStopTimeoutMs = 1000;
constexpr int sampleThreadStopTimeoutMs = 5000;
constexpr int undoTransactionIntervalMs = 500;

// Atomic because it can be read while another instance is being built or deleted.
std::atomic<MainController*> currentMainController { nullptr };
} // namespace

// The adapter can be given adapterEngine here because that member is declared before
// hostBlockAdapter and is therefore already constructed. Swapping the two declarations would hand
// over an object that does not exist yet.
MainController::MainController() : hostBlockAdapter (adapterEngine, HostBlockAdapter::detectHostType())
{
    // The order matters: the kill-state handler records the ids of the two worker threads, and
    // the dispatcher exists before anything can queue work for the message thread.
    editSelection = EditSelection::create();
    scriptThread = ScriptThread::create (*this);
    console = std::make_unique<CodeHandler> (*this);
    lockFreeDispatcher = std::make_unique<LockFreeDispatcher> (*this);
    userPresetLoader = UserPresetLoader::create (*this);
    sampleManager = std::make_unique<SampleManager> (*this);
    // After the sample manager: the project's pools are made without a data-file pool.
    expansionLibrary = ExpansionLibrary::create (*this);
    macroAutomation = MacroAutomation::create (*this);
    killStateHandler = std::make_unique<KillStateHandler> (*this);
    globalLookAndFeel = std::make_unique<GlobalLookAndFeelHolder> (*this);
    // It reads the settings through the reader the plug-in's processor sets later.
    autoSaver = std::make_unique<AutoSaver> (this, [this] (const juce::Identifier& key)
    {
        // The test runs at each call, so a reader set later takes effect without remaking the
        // auto-saver. Until then every key answers with a void var.
        return globalSettingReader ? globalSettingReader (key) : juce::var();
    });
    faultRecorder = FaultRecorder::create (*this);

    // Its timer reads the kill-state handler, which exists from here on.
    lockFreeDispatcher->startDispatching();

    keyboardState.setHandler (&globalUIUpdater);
    keyboardState.resetKeyColours();

    setGlobalFont ({});

    currentMainController.store (this);
    TempoSyncer::initTempoData();
    globalVariableObject = new juce::DynamicObject();
    hostInfoObject = new juce::DynamicObject();
    startTimer (undoTransactionIntervalMs);
}

MainController::~MainController()
{
    // Clears the pointer only while it still names this instance. If A is built and then B,
    // deleting A leaves B current, and deleting B leaves null, not A. The local copy is needed
    // because a failed exchange writes the value it found into it.
    MainController* self = this;
    currentMainController.compare_exchange_strong (self, nullptr);

    // A queued job's thread may use anything of the engine: it stops while all of it is there.
    deleteAllJobs();

    // A documentation update it started may still run; it stops while the engine is all there.
    projectDocHolder.reset();

    // The registered objects hear of the shutdown while the managers are still there to be used.
    // If the plug-in's destructor has already told them, this call does nothing.
    notifyShutdownToRegisteredObjects();

    stopTimer();
    // The workers stop before the console is drained, so their last messages are included, and
    // before the objects they use are deleted.
    stopWorkerThreads();

    // What the engine reported last still reaches the log.
    console->drain();

    // Weak references to this controller answer null from here on, before the members that could
    // be reached through them go.
    masterReference.clear();

    // Its expansions write their info files; it goes before the sample manager it was built after.
    expansionLibrary.reset();
    sampleManager.reset();
    scriptThread.reset();

    // Its timer may fire on another thread (inside a VST 3 the plug-in has its own message thread)
    // and reads the kill state: it goes before what it reads.
    lockFreeDispatcher.reset();

    faultRecorder.reset();
    autoSaver.reset();
    globalLookAndFeel.reset();
    killStateHandler.reset();
    macroAutomation.reset();
    oversampler.reset();
    userPresetLoader.reset();
    // Goes last, so the members deleted above can still write a message; after this,
    // writeToConsole finds a null pointer and skips the console.
    console.reset();
}

void MainController::addDeletionListener (DeletionListener* l)
{
    deletionListeners.addIfNotAlreadyThere (l);
}

void MainController::removeDeletionListener (DeletionListener* l)
{
    deletionListeners.removeAllInstancesOf (l);
}

void MainController::notifyDeletionListeners()
{
    // A listener may remove itself (or others) while it is told.
    auto listeners = std::move (deletionListeners);
    deletionListeners.clear();

    // Walks the local array. A removal made by a listener acts on the emptied member, so a
    // listener that was removed but is still alive is told all the same, while a deleted one reads
    // as null and is skipped. One added meanwhile stays in the member and is not told.
    for (auto& l : listeners)
        if (auto* listener = l.get())
            listener->mainControllerIsDeleted();
}

MainController* MainController::getCurrentMainController() noexcept { return currentMainController.load(); }

juce::LookAndFeel& MainController::getGlobalLookAndFeel() const noexcept { return globalLookAndFeel->get(); }

bool MainController::isGlobalLookAndFeelScripted() const noexcept { return globalLookAndFeel->isScripted(); }

void MainController::setGlobalLookAndFeel (juce::Component& component) { globalLookAndFeel->giveTo (component); }

void MainController::setCurrentScriptLookAndFeel (juce::ReferenceCountedObject* newLookAndFeel)
{
    if (newLookAndFeel == getCurrentScriptLookAndFeel())
        return;

    // The reference changes before the holder is told: on the message thread the holder makes the
    // replacement at once, from the object that is current then.
    GlobalScriptCompileBroadcaster::setCurrentScriptLookAndFeel (newLookAndFeel);

    // Null until the constructor has made the holder and again once the destructor has reset it.
    if (globalLookAndFeel != nullptr)
        globalLookAndFeel->scriptLookAndFeelChanged();
}

void MainController::timerCallback()
{
    // When a script holds the lock, this tick does nothing and the open transaction runs on: a
    // lock held at the 500 ms tick lets the step grow until the 1,000 ms tick.
    const juce::ScopedTryLock sl (controlUndoLock);

    if (sl.isLocked())
        controlUndoManager.beginNewTransaction();
}

void MainController::stopWorkerThreads()
{
    if (scriptThread != nullptr)
        scriptThread->stopScriptThread();
    sampleManager->stopThread (sampleThreadStopTimeoutMs);
    // Set after both stop calls have returned, because the flag answers for the two threads
    // together.
    workerThreadsStopped.store (true);
}

Processor* MainController::getTreeRoot() { return getMainSynthChain(); }

juce::CriticalSection& MainController::getLock() const noexcept
{
    if (faultRecorder != nullptr && faultRecorder->isLogging() && juce::MessageManager::existsAndIsCurrentThread())
    {
        // The lock is re-entrant, so the try also succeeds when the message thread already holds
        // it; the exit below then undoes only this one entry.
        if (audioLock.tryEnter())
        {
            audioLock.exit();

            // Taken after the lock is released again: the audio thread is never kept waiting
            // while the text is formed.
            auto trace = juce::SystemStats::getStackBacktrace();
            const juce::SpinLock::ScopedLockType sl (lockBacktraceLock);
            // The swap exchanges only the strings' pointers. As trace is declared before the
            // scoped lock, the old text is released after the spin lock has been given back.
            lastLockBacktrace.swapWith (trace);
        }
    }

    return audioLock;
}

juce::String MainController::getLastLockBacktrace() const
{
    const juce::SpinLock::ScopedLockType sl (lockBacktraceLock);
    // The returned copy is made before the scoped lock ends, so the text cannot be swapped while
    // it is being copied.
    return lastLockBacktrace;
}


// The first three tests allow the call on any thread. After them the message thread is refused
// even when the audio stands still, and any other thread is allowed only while no audio runs.
bool MainController::isSafeCall() const
{
    if (isBeingDeleted())
        return true;

    if (sampleManager->isNonRealtime())
        return true;

    const auto& ksh = getKillStateHandler();

    if (! ksh.isActive())
        return true;

    // Asking without creating keeps this check from making a message manager as a side effect;
    // where there is none, the audio state alone decides.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
    {
        // A thread that holds the message manager's lock acts in the message thread's place, so it
        // is refused as well.
        if (! mm->isThisTheMessageThread() && mm->currentThreadHasLockedMessageManager())
            return false;

        if (mm->isThisTheMessageThread())
            return false;
    }

    return ! ksh.isAudioRunning();
}

void MainController::loadUserPresetFromValueTree (const juce::ValueTree& preset)
{
    if (userPresetLoader != nullptr)
        userPresetLoader->applyUserPreset (preset);
    else
        writeToConsole ("A user preset was not loaded: this engine has no user-preset handler.");
}

void MainController::restoreModuleStates (const juce::ValueTree& v)
{
    static const juce::Identifier modulesId ("Modules"), idId ("ID"), typeId ("Type");

    // Without a "Modules" child this is an invalid tree, which has no children, so the loop does
    // not run.
    for (const auto& child : v.getChildWithName (modulesId))
    {
        auto* p = ProcessorTreeOperations::findProcessorWithId (getTreeRoot(), child[idId].toString());

        // The null test must come first. A processor that kept the id but has another type is
        // skipped silently, since the stored state belongs to a different kind of module.
        if (p == nullptr || p->getType().toString() != child[typeId].toString())
            continue;

        if (! mayRestoreModuleState (p->getId()))
        {
            writeToConsole ("The module state of \"" + p->getId() + "\" was not restored: the interface script did not register it for user presets");
            continue;
        }

        p->restoreFromValueTree (child);
    }
}

bool MainController::mayRestoreModuleState (const juce::String&) const
{
    return false;
}

bool MainController::killAndCallOnLoadingThread (const SafeFunctionCall::Function& f)
{
    return getKillStateHandler().killVoicesAndCall (getMainSynthChain(), f, KillStateHandler::SampleLoadingThread);
}

// The safe pointer turns null by itself when its component is deleted, so the getters need no
// notice from the editor or viewer.
struct MainController::FocusedCodeEditor
{
    juce::Component::SafePointer<juce::Component> editor;
};

void MainController::setLastFocusedCodeEditor (juce::Component* editor)
{
    // The holder is made on first use and then kept; passing null later only empties its pointer.
    if (lastFocusedCodeEditor == nullptr)
        lastFocusedCodeEditor = std::make_unique<FocusedCodeEditor>();

    lastFocusedCodeEditor->editor = editor;
}

juce::Component* MainController::getLastFocusedCodeEditor() const
{
    return lastFocusedCodeEditor != nullptr ? lastFocusedCodeEditor->editor.getComponent() : nullptr;
}

void MainController::setCurrentDocumentationViewer (juce::Component* viewer)
{
    if (currentDocumentationViewer == nullptr)
        currentDocumentationViewer = std::make_unique<FocusedCodeEditor>();

    currentDocumentationViewer->editor = viewer;
}

juce::Component* MainController::getCurrentDocumentationViewer() const
{
    return currentDocumentationViewer != nullptr ? currentDocumentationViewer->editor.getComponent() : nullptr;
}

void MainController::writeToConsole (const juce::String& message)
{
    DBG (message);

    // Null until the constructor has made the console and after the destructor has reset it, so
    // messages from those phases skip it.
    if (console != nullptr)
        console->writeToConsole (message);

    if (faultRecorder != nullptr)
        faultRecorder->logMessage (message);
}

void MainController::writeToDebugLog (const juce::String& message)
{
    if (faultRecorder != nullptr)
        faultRecorder->logMessage (message);
}

bool MainController::isMpeEnabled() const noexcept
{
    return macroAutomation != nullptr && macroAutomation->getMpeConnections().isMpeEnabled();
}

MpeConnections* MainController::getMpeConnections() noexcept
{
    if (macroAutomation == nullptr)
        return nullptr;

    return &macroAutomation->getMpeConnections();
}

// ------------------------------------------------------------------------------------ preset

void MainController::clearPreset()
{
    auto* root = getMainSynthChain();

    if (root == nullptr)
        return;

    // A rebuild message still pending for a processor that goes with the old preset would
    // reach the interface after the new tree is in place.
    {
        // The extra scope ends the iterator before the tree it walks is reset below.
        Processor::Iterator<Processor> it (root);

        while (auto* p = it.getNextProcessor())
            if (p->isRebuildPending())
                p->clearPendingInAncestors();
    }

    // During deletion the reset runs on the calling thread: the workers may already be stopped,
    // and then a job queued for the loading thread would not be run.
    if (isBeingDeleted())
    {
        resetForPresetLoad (root);
        return;
    }

    getKillStateHandler().killVoicesAndCall (
        root,
        [this] (SuspendableProcessor* p) {
            resetForPresetLoad (dynamic_cast<ModulatorSynthChain*> (p));
            return SafeFunctionCall::Done;
        },
        KillStateHandler::SampleLoadingThread);
}

void MainController::resetForPresetLoad (ModulatorSynthChain* root)
{
    if (macroAutomation != nullptr)
        macroAutomation->clearLearnedControllers();

    // Both histories are emptied before the container is reset, so no undo step outlives the
    // processors it may refer to.
    getEditingUndoManager().clearUndoHistory();
    controlUndoManager.clearUndoHistory();

    ProcessorTreeOperations::resetContainer (root);

    // Only the properties go; the object stays the same, so pointers to it remain valid.
    globalVariableObject->clear();

    keyboardState.resetKeyColours();

    setCurrentScriptLookAndFeel (nullptr);
    clearReferencedObjects();
    // Cleared last, so that a flag raised by the steps above is dropped too.
    controlsChanged.store (false);
}

void MainController::loadPresetFromValueTree (const juce::ValueTree& v)
{
    if (! v.isValid() || v.getProperty ("Type").toString() != "SynthChain")
    {
        showMessageWindow ("No valid container", "This preset is not a container file", 3);
        return;
    }

    // ValueTree handles share their data, so the job needs a deep copy: the caller may change its
    // tree while the job is still waiting.
    const auto copy = v.createCopy();

    getKillStateHandler().killVoicesAndCall (
        getMainSynthChain(),
        [this, copy] (SuspendableProcessor*) { return loadPresetInternal (copy); },
        KillStateHandler::SampleLoadingThread);
}

// The status is Done even when the restore throws a string; the error only reaches the console.
SafeFunctionCall::Status MainController::loadPresetInternal (const juce::ValueTree& v)
{
    auto* root = getMainSynthChain();

    if (root == nullptr)
        return SafeFunctionCall::Done;

    auto& sm = getSampleManager();

    // Outside the preload job (no audio yet, so the load runs at once) nobody else would
    // clear the busy state again.
    const bool markedBusy = ! sm.isPreloading();

    try
    {
        if (markedBusy)
            sm.setPreloading (true);

        sm.setCurrentPreloadMessage ("Closing...");
        clearPreset();
        sm.setPreloadRefreshPending();

        root->setId (v.getProperty ("ID", "MainSynthChain").toString());

        loadingPreset.store (true);
        sm.setCurrentPreloadMessage ("Building modules...");
        root->restoreFromValueTree (v);
        loadingPreset.store (false);

        // Script processors recompile themselves when they are restored; there is no separate
        // pass while no script-hosting processor type exists.
        sm.setCurrentPreloadMessage ("Compiling scripts...");

        // The rate is -1 until the host has prepared the engine; before that there is nothing to
        // prepare again.
        if (getSampleRate() > 0.0)
        {
            sm.setCurrentPreloadMessage ("Initialising audio...");
            // The stored values already contain the oversampling factor, while prepareToPlay
            // expects the host's. At factor 2, a stored 88,200 Hz and 1,024 samples go in as
            // 44,100 and 512; without the division the factor would be applied twice.
            prepareToPlay (getSampleRate() / getOversamplingFactor(), getOriginalBufferSize() / getOversamplingFactor());
        }

        const auto automation = v.getChildWithName ("MidiAutomation");

        if (automation.isValid() && macroAutomation != nullptr)
            macroAutomation->restoreLearnedControllers (automation);

        root->loadMacrosFromValueTree (v);

        if (FullExpansionMode::isEnabled())
        {
            // Queued, because the rebuild belongs to the message thread and this function may run
            // on the loading thread. The callback works on the object it is handed, not on a
            // captured root pointer.
            getLockFreeDispatcher().callOnMessageThreadAfterSuspension (root, [this] (Dispatchable* d) {
                auto& manager = getSampleManager();
                manager.setCurrentPreloadMessage ("Building UI...");

                if (auto* r = dynamic_cast<Processor*> (d))
                    r->sendRebuildMessage();

                manager.setCurrentPreloadMessage ("Done...");
                getLockFreeDispatcher().sendPresetLoadFinished();
                return Dispatchable::Status::Finished;
            });
        }

        allNotesOff (true);
    }
    catch (const juce::String& error)
    {
        // A throw during the restore skips the store that follows it; without this one
        // isLoadingPreset would stay true.
        loadingPreset.store (false);
        writeToConsole ("Preset load failed: " + error);
    }

    // Also reached after a caught error, so a failed load does not leave the sample manager marked
    // as busy.
    if (markedBusy)
        sm.setPreloading (false);

    return SafeFunctionCall::Done;
}

// ------------------------------------------------------------------------------------ tempo

double MainController::getBpm() const noexcept
{
    // Read once, so the test and the result use the same value even if another thread stores a new
    // tempo in between.
    const auto b = bpm.load();
    return b > 0.0 ? b : 120.0;
}

void MainController::setBpm (double newTempo)
{
    if (bpm.load() == newTempo)
        return;

    // Stored before the listeners are told, so one that calls getBpm from its callback already
    // gets the new tempo.
    bpm.store (newTempo);

    for (auto& l : tempoListeners)
        if (auto* listener = l.get())
            listener->tempoChanged (newTempo);
}

void MainController::setHostBpm (double newTempo)
{
    // Also covers the walk over the listeners in setBpm; adding and removing change that list
    // under the same lock.
    const LockHelpers::SafeLock sl (this, LockHelpers::AudioLock);

    if (newTempo > 0.0)
    {
        // The clamped value is read back for setBpm, so the tree never runs at the raw request:
        // 300 becomes 280 and 20 becomes 32.
        tempoSource->store (juce::jlimit (32.0, 280.0, newTempo));
        setBpm (tempoSource->load());
    }
    else
    {
        tempoSource->store (-1.0);
        // Returns to the last known host tempo at once: with 140 fixed and the host at 120,
        // passing 0 tells the listeners 120.
        setBpm (hostBpm.load());
    }
}

void MainController::addTempoListener (TempoListener* l)
{
    const LockHelpers::SafeLock sl (this, LockHelpers::AudioLock);

    tempoListeners.addIfNotAlreadyThere (l);
    // Still under the lock, so a tempo change through setHostBpm cannot slip in between adding and
    // telling. A listener added twice is stored once but told both times.
    l->tempoChanged (getBpm());
}

void MainController::removeTempoListener (TempoListener* l)
{
    const LockHelpers::SafeLock sl (this, LockHelpers::AudioLock);

    for (int i = tempoListeners.size(); --i >= 0;)
    {
        if (tempoListeners.getReference (i).get() == l)
        {
            tempoListeners.remove (i);
            // One match is enough, because adding keeps each listener in the list only once.
            break;
        }
    }

    // Keep a little storage so that listeners coming and going do not reallocate each time.
    if (tempoListeners.size() < 4)
    {
        // Shrinking first gives back storage left from a longer list. With 3 listeners left, it
        // drops to 3 slots and then grows to at least 8, so five more fit without reallocating.
        tempoListeners.minimiseStorageOverheads();
        tempoListeners.ensureStorageAllocated (8);
    }
}

// ------------------------------------------------------------------------------------ adapter

void MainController::AdapterEngine::prepareEngine (double sr, int bs) { mc.prepareToPlay (sr, bs); }

bool MainController::AdapterEngine::isEnginePreparedWith (double sr, int bs) const
{
    // Compares in the engine's units: at factor 2, a host at 48,000 Hz and 256 samples matches a
    // stored 96,000 and 512. The factor is a power of two, so the exact comparison of the rates is
    // not upset by rounding.
    const int factor = mc.getOversamplingFactor();
    return mc.getSampleRate() == sr * factor && mc.getOriginalBufferSize() == bs * factor;
}

void MainController::AdapterEngine::processEngineBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer& midi) noexcept
{
    mc.processBlockCommon (buffer, midi);
}

void MainController::AdapterEngine::setEventPositionLimit (int limit) noexcept { mc.setPaddedBlockSampleCount (limit); }

void MainController::AdapterEngine::setLatencySamples (int latency)
{
    // This class is no AudioProcessor itself; the cast finds one when the derived plug-in class is
    // both. Otherwise the latency is not reported.
    if (auto* ap = dynamic_cast<juce::AudioProcessor*> (&mc))
        ap->setLatencySamples (latency);
}
} // namespace ovra
