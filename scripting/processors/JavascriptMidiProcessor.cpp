/*
 * Feeds MIDI events, timer ticks and script-made events to the interpreter and back into the owner
 * chain. In normal mode processEvent tries the script lock, binds the event to the message object
 * and runs the matching callback on the spot. In deferred mode it pushes a copy into a ring, which
 * handleAsyncUpdate turns into jobs that end in runDeferredEvent. Events that scripts make go the
 * other way through submitEvent, which acts at once on the audio thread or leaves the work for
 * prepareEventBlock. The message and synth objects are replaced by each compile, so they are
 * touched under the script lock.
 */
#include "scripting/processors/JavascriptMidiProcessor.h"

#include "scripting/api/ScriptingApiColours.h"
#include "scripting/api/ScriptingApiConsole.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/ScriptingApiFileSystem.h"
#include "scripting/api/ScriptingApiModuleIds.h"
#include "scripting/api/ScriptingApiSampler.h"
#include "scripting/api/ScriptingApiServer.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptingContent.h"
#include "scripting/dsp/DspFactory.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/processors/JavascriptThreadPool.h"
#include "scripting/processors/ScriptProcessorIcon.h"
#include "vq_core/data/VariantBuffer.h"
#include "vq_core/events/EventIdHandler.h"
#include "sampler/ModulatorSampler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynth.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/threading/ScopedPerformanceCheck.h"

namespace ovra
{
// ---------------------------------------------------------------------------------- base

ScriptBaseMidiProcessor::ScriptBaseMidiProcessor (MainController* mc, const juce::String& id)
    : MidiProcessor (mc, id), ProcessorWithScriptingContent (mc)
{
}

ScriptBaseMidiProcessor::~ScriptBaseMidiProcessor() = default;

// An index without a component, or a processor without content, gives 0.
float ScriptBaseMidiProcessor::getDefaultValue (int index) const
{
    if (auto* content = getContent())
        if (auto* c = content->getComponent (index))
            return (float) (double) c->getScriptObjectProperty (ScriptingApi::Content::ScriptComponent::defaultValue);

    return 0.0f;
}

juce::ValueTree ScriptBaseMidiProcessor::exportAsValueTree() const
{
    auto v = MidiProcessor::exportAsValueTree();
    saveContentValues (v);
    return v;
}

// Reads the content values only after the base state is restored, mirroring the order of the
// export.
void ScriptBaseMidiProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    MidiProcessor::restoreFromValueTree (v);
    restoreContentValues (v);
}

// Without a main controller the answer is false, so submitEvent then takes the ring.
bool ScriptBaseMidiProcessor::isOnAudioThread() const noexcept
{
    auto* mc = getMainController();
    return mc != nullptr && mc->getKillStateHandler().getCurrentThread() == MainController::KillStateHandler::AudioThread;
}

bool ScriptBaseMidiProcessor::submitEvent (EventJob job, const OvraEvent& e, int rawTimestamp) noexcept
{
    const HandOver h { e, rawTimestamp, job };

    // Script code in a normal callback already runs on the audio thread, so its event reaches the
    // owner chain without waiting for the next block.
    if (isOnAudioThread())
    {
        runEventJob (h);
        return true;
    }

    return handOver.push (h);
}

// Drains the ring in the order of submission, so a note-on handed over before its note-off is also
// stored before the note-off looks it up.
void ScriptBaseMidiProcessor::prepareEventBlock() noexcept
{
    HandOver h;

    while (handOver.pop (h))
        runEventJob (h);
}

void ScriptBaseMidiProcessor::runEventJob (const HandOver& h) noexcept
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    auto& ids = mc->getEventHandler();
    // A copy, because the job may change the id while the handed-over event is const.
    auto e = h.event;

    switch (h.job)
    {
        case EventJob::Add:
            addEventToOwnerChain (e);
            break;

        case EventJob::AddNoteOn:
            // Stored before it is queued, so that a later note-off job can find the note-on by its
            // id.
            ids.storeArtificialNoteOn (e);
            addEventToOwnerChain (e);
            break;

        case EventJob::NoteOffForLast:
            // The id is looked up when the job runs, not when it was submitted, so note-ons handed
            // over earlier in the ring count as well.
            e.setEventId (ids.getLastArtificialId (e.getChannel(), e.getNoteNumber()));
            addEventToOwnerChain (e);
            break;

        case EventJob::NoteOffById:
        case EventJob::FadeNoteOff:
        {
            const auto id = e.getEventId();
            // Popping removes the stored note-on, so only the first note-off for an id finds one.
            // For a note-on with note 60 on channel 2 the result is a note-off for note 60, value
            // 1, channel 2, with the same id and the timestamp of the submitted event.
            const auto on = ids.popNoteOnFromEventId (id);

            if (! on.isEmpty())
            {
                OvraEvent off (OvraEvent::Type::NoteOff, on.getNoteNumber(), 1, on.getChannel());
                off.setEventId (id);
                off.setTimestamp (e.getTimestamp());

                // A note-off for a real note-on stays real unless it ends a fade, which makes it
                // artificial in either case.
                if (on.isArtificial() || h.job == EventJob::FadeNoteOff)
                    off.setArtificial();

                addEventToOwnerChain (off);
            }
            else if (h.job == EventJob::NoteOffById)
            {
                // The note-off was made already: a second call moves it to the given time.
                setPendingEventTimestamp (id, h.rawTimestamp);
            }

            break;
        }
    }
}

// ---------------------------------------------------------------------------------- script processor

JavascriptMidiProcessor::JavascriptMidiProcessor (MainController* mc, const juce::String& id)
    : ScriptBaseMidiProcessor (mc, id), JavascriptProcessor (mc), deferredExecutioner (*this)
{
    // The order must match the Callback enum, because snippets are fetched by its values:
    // onControl is entry 5, the number getControlCallbackIndex returns.
    snippets.add (new SnippetDocument ("onInit"));
    snippets.add (new SnippetDocument ("onNoteOn"));
    snippets.add (new SnippetDocument ("onNoteOff"));
    snippets.add (new SnippetDocument ("onController"));
    snippets.add (new SnippetDocument ("onTimer"));
    snippets.add (new SnippetDocument ("onControl", "number value"));
    createContent();

    // Appended in the order of EditorStates, whose first value continues the processor's own
    // states; a name out of place would save one state under another's name.
    for (const char* state : { "contentShown", "onInitOpen", "onNoteOnOpen", "onNoteOffOpen", "onControllerOpen",
                               "onTimerOpen", "onControlOpen", "externalPopupShown" })
        editorStateIdentifiers.add (state);

    setEditorState (contentShown, true);
    setEditorState (onInitOpen, true);
}

juce::Path JavascriptMidiProcessor::getSymbol() const
{
    return ScriptProcessorIcon::create();
}

JavascriptMidiProcessor::~JavascriptMidiProcessor()
{
    juce::Timer::stopTimer();
    // Goes before the members are cleared: it takes the script lock when worker threads run and
    // cuts the weak links, so a queued job finds no processor instead of a half-destroyed one.
    releaseEngine();
    synthObject = nullptr;
    synthHolder = nullptr;
    currentMessage = nullptr;
    masterReference.clear();
}

juce::ValueTree JavascriptMidiProcessor::exportAsValueTree() const
{
    auto v = ScriptBaseMidiProcessor::exportAsValueTree();
    saveScriptState (v);
    return v;
}

void JavascriptMidiProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    // The script state goes first, so that the snippets and interface data are in place before the
    // base class restores the content values.
    restoreScriptState (v);
    ScriptBaseMidiProcessor::restoreFromValueTree (v);
}

void JavascriptMidiProcessor::processEvent (OvraEvent& e)
{
    if (deferred.load())
    {
        // The audio thread only copies: no lock, no script, no allocation. A full ring loses it.
        deferredExecutioner.pending.push (e);
        deferredExecutioner.triggerAsyncUpdate();
        return;
    }

    // Times the callbacks while the debug logger records (warning when they overrun their share
    // of the block); otherwise two tests and no clock.
    const ScopedPerformanceCheck probe (ScopedPerformanceCheck::scriptMidiEventCallback, this);

    // After a failed compile events pass through unchanged and are not counted as skipped.
    if (! wasLastCompileSuccessful())
        return;

    auto* mc = getMainController();
    auto& scriptLock = LockHelpers::getLockUnchecked (mc, LockHelpers::ScriptLock);

    // Another thread inside the interpreter (a compile, a control callback): the event passes.
    const juce::GenericScopedTryLock<juce::CriticalSection> tl (scriptLock);

    if (! tl.isLocked())
    {
        ++skippedEvents;
        return;
    }

    // The script objects change only under the script lock (a compile registers new ones).
    if (currentMessage == nullptr)
        return;

    auto& ksh = mc->getKillStateHandler();
    // Marks this thread as the lock's owner, which code such as tryEnterScriptLockForInspection
    // asks before it tries the lock itself.
    ksh.setLockOwnerForCurrentThread (LockHelpers::ScriptLock, true);

    {
        // Scoped, so the current event returns to its previous value before the event reference
        // goes out of use.
        ScopedCurrentEvent sce (*this, &e);
        currentMessage->bindEvent (e);
        runScriptCallbacks (e);
        currentMessage->finishCallback();
    }

    // Cleared while the try-lock is still held; a mark that outlived the lock would let this
    // thread enter the interpreter without it.
    ksh.setLockOwnerForCurrentThread (LockHelpers::ScriptLock, false);
}

void JavascriptMidiProcessor::execute (int callback, double limit)
{
    executeRenderCallback (callback, limit);
}

// Expects the script lock to be held and the message object to be bound already. The key counter
// and pedal are updated even when the matching callback is empty, so other callbacks still see the
// right key state.
void JavascriptMidiProcessor::runScriptCallbacks (OvraEvent& e)
{
    if (e.isAllNotesOff())
        return;

    // Deferred callbacks do not hold up the audio thread, so they get 0.5 instead of 0.03.
    const double limit = deferred.load() ? deferredCallbackTimeLimit : eventCallbackTimeLimit;

    switch (e.getType())
    {
        case OvraEvent::Type::NoteOn:
            if (synthObject != nullptr)
                synthObject->handleNoteCounter (e, true);

            if (snippets[onNoteOn]->isSnippetActive())
                execute (onNoteOn, limit);
            break;

        case OvraEvent::Type::NoteOff:
            if (synthObject != nullptr)
                synthObject->handleNoteCounter (e, false);

            if (snippets[onNoteOff]->isSnippetActive())
                execute (onNoteOff, limit);
            break;

        case OvraEvent::Type::Controller:
            if (e.getControllerNumber() == 64 && synthObject != nullptr)
                synthObject->setSustainPedal (e.getControllerValue() > 64);
            // The pedal is also an ordinary controller for the script, so onController runs for it
            // too.
            [[fallthrough]];

        case OvraEvent::Type::PitchBend:
        case OvraEvent::Type::Aftertouch:
        case OvraEvent::Type::ProgramChange:
            if (snippets[onController]->isSnippetActive())
                execute (onController, limit);
            break;

        case OvraEvent::Type::TimerEvent:
            // A timer event carries its slot in the channel. With slot 2 here, an event of channel
            // 1 is left alone for its own processor; one of channel 2 runs onTimer and is then
            // ignored, so later processors do not react to it.
            if (! e.isIgnored() && (int) e.getChannel() == timerSlotIndex)
            {
                runTimerCallback();
                e.ignoreEvent (true);
            }
            break;

        default:
            break;
    }
}

void JavascriptMidiProcessor::runTimerCallback()
{
    if (isBypassed() || ! snippets[onTimer]->isSnippetActive())
        return;

    // This result is also overwritten by each executed render callback, so a failure in onNoteOn
    // holds the timer back too, until a later result is good.
    if (getLastCompileResult().failed())
        return;

    // Read once, so that the locking and the change message below agree even if the mode is
    // switched meanwhile.
    const bool isDeferredNow = deferred.load();

    if (isDeferredNow)
    {
        // The own timer runs on the message thread: the interpreter is entered under the script lock.
        LockHelpers::SafeLock sl (getMainController(), LockHelpers::ScriptLock);
        execute (onTimer, deferredCallbackTimeLimit);
    }
    else
    {
        // Reached from processEvent, which already holds the script lock.
        execute (onTimer, timerCallbackTimeLimit);
    }

    // Sent after the script lock is released, so listeners do not run inside it.
    if (isDeferredNow)
        sendSynchronousChangeMessage();
}

// Stops the timer of the mode being left: the synth's timer slot when deferring, the own
// message-thread timer otherwise. It starts neither.
void JavascriptMidiProcessor::setDeferred (bool shouldBeDeferred)
{
    deferred.store (shouldBeDeferred);

    if (shouldBeDeferred)
    {
        if (timerSlotIndex >= 0)
            if (auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth()))
                owner->stopTimer (timerSlotIndex);
    }
    else
    {
        juce::Timer::stopTimer();
    }
}

juce::Result JavascriptMidiProcessor::runDeferredEvent (const OvraEvent& e)
{
    if (currentMessage == nullptr || ! wasLastCompileSuccessful())
        return getLastCompileResult();

    // The callbacks take a changeable event, and the timer branch marks it ignored, so they work
    // on a local copy that lives until finishCallback.
    auto copy = e;
    ScopedCurrentEvent sce (*this, &copy);
    currentMessage->bindReadOnlyEvent (copy);
    runScriptCallbacks (copy);
    currentMessage->finishCallback();
    return getLastCompileResult();
}

void JavascriptMidiProcessor::DeferredExecutioner::handleAsyncUpdate()
{
    auto* mc = parent.getMainController();
    OvraEvent e;

    while (pending.pop (e))
    {
        // Ignored events and events made by scripts get no deferred callback.
        if (e.isIgnored() || e.isArtificial())
            continue;

        // The task resolves the processor under the script lock (null once it is being destroyed).
        mc->getJavascriptThreadPool().addJob (JavascriptThreadPool::Task::UrgentCallback, &parent,
                                              [e] (SuspendableProcessor* target)
                                              {
                                                  // The cast also gives null for a null target, so a
                                                  // job that outlives its processor ends quietly with
                                                  // ok.
                                                  if (auto* p = dynamic_cast<JavascriptMidiProcessor*> (target))
                                                      return p->runDeferredEvent (e);

                                                  return juce::Result::ok();
                                              });
    }
}

// Runs for each engine rebuild, after the new engine exists, because the old one took its
// registered objects with it.
void JavascriptMidiProcessor::registerApiObjects()
{
    // A recompiled script has to declare itself the front interface again.
    front = false;
    currentMessage = new ScriptingApi::Message (this);
    auto* s = new ScriptingApi::Synth (this, dynamic_cast<ModulatorSynth*> (getOwnerSynth()));
    // The holder keeps the object alive, while the raw pointer gives its full type; both must be
    // replaced together or the pointer would outlast its object.
    synthHolder = s;
    synthObject = s;

    auto* engine = getScriptEngine();
    // The order in which scripts (and the debugger's object list) meet the global objects.
    engine->registerApiClass (new ScriptingApi::ModuleIds (getOwnerSynth()));
    engine->registerApiClass (currentMessage.get());
    engine->registerApiClass (new ScriptingApi::Engine (this));
    engine->registerApiClass (new ScriptingApi::FileSystem (this));
    engine->registerApiClass (new ScriptingApi::Server (this));
    engine->registerApiClass (new ScriptingApi::Console (this));
    engine->registerApiClass (new ScriptingApi::Colours());
    engine->registerApiClass (s);
    engine->registerApiClass (new ScriptingApi::Sampler (this, dynamic_cast<ModulatorSampler*> (getOwnerSynth())));
    engine->setGlobalObject ("Libraries", new DspFactory::LibraryLoader (this));
    engine->setGlobalObject ("Buffer", new juce::VariantBuffer::Factory());
}

// Covers the deferred events as well as the content's timers, so neither keeps calling into the
// script while suspended.
void JavascriptMidiProcessor::setTimersSuspended (bool shouldBeSuspended)
{
    ProcessorWithScriptingContent::setTimersSuspended (shouldBeSuspended);
    deferredExecutioner.suspendUpdates (shouldBeSuspended);
}

// Records the flag that findFrontInterfaceProcessor reads; nothing here clears it on other
// processors, so with several fronts the first in tree order wins.
bool JavascriptMidiProcessor::addToFront (bool shouldBeFront)
{
    front = shouldBeFront;
    return true;
}
} // namespace ovra
