#pragma once

#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "scripting/processors/SnippetDocument.h"
#include "vq_core/midi/MidiProcessor.h"
#include "vq_core/notification/queues/LockfreeQueue.h"
#include "vq_core/notification/updaters/LockfreeAsyncUpdater.h"

#include <atomic>

namespace ovra
{
namespace ScriptingApi
{
class Synth;
}

/** A MIDI processor with a scripted interface: its attributes are its interface components.
    It also owns the current event (null outside an event callback) and the hand-over through which
    events made off the audio thread reach the owner chain at the next block. */
class ScriptBaseMidiProcessor : public MidiProcessor,
                                public ProcessorWithScriptingContent
{
public:
    ScriptBaseMidiProcessor (MainController* mc, const juce::String& id);
    ~ScriptBaseMidiProcessor() override;

    float getAttribute (int index) const override { return getControlValue (index); }
    float getDefaultValue (int index) const override;
    juce::Identifier getIdentifierForParameterIndex (int index) const override { return getParameterIdForIndex (index); }
    void applyInternalAttribute (int index, float value) override { setControlValue (index, value); }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    int getControlCallbackIndex() const override { return 5; }
    Processor* getOwnerAsProcessor() override { return this; }

    /** The event being processed (audio thread or the deferred job), else null. */
    const OvraEvent* getCurrentEvent() const noexcept { return currentEvent; }

    /** What an event made by a script needs of the audio thread's tables. */
    enum class EventJob : juce::uint8
    {
        Add,             ///< queue the event as it is
        AddNoteOn,       ///< store the note-on (its id is taken) in the event-id handler, then queue it
        NoteOffForLast,  ///< a note-off with the id of the last artificial note-on of its channel and note
        NoteOffById,     ///< the note-off of the stored note-on with the event's id (value 1, the
                         ///< event's timestamp), else move the pending event with that id to rawTimestamp
        FadeNoteOff      ///< the note-off of the stored note-on with the event's id at the event's
                         ///< timestamp, nothing when none is stored
    };

    /** Carries out the job now on the audio thread; on any other thread hands it to the audio
        thread through a lock-free ring that the next block drains (one producer at a time: script
        code off the audio thread runs under the script lock). False when the ring is full. */
    bool submitEvent (EventJob job, const OvraEvent& e, int rawTimestamp = 0) noexcept;

    void prepareEventBlock() noexcept override;

    /** Whether the calling thread is the audio thread. */
    bool isOnAudioThread() const noexcept;

protected:
    struct ScopedCurrentEvent
    {
        ScopedCurrentEvent (ScriptBaseMidiProcessor& p, const OvraEvent* e) : parent (p), previous (p.currentEvent)
        {
            p.currentEvent = e;
        }

        ~ScopedCurrentEvent() { parent.currentEvent = previous; }

        ScriptBaseMidiProcessor& parent;
        const OvraEvent* previous;
    };

private:
    struct HandOver
    {
        OvraEvent event;
        int rawTimestamp = 0;
        EventJob job = EventJob::Add;
    };

    void runEventJob (const HandOver& h) noexcept;

    const OvraEvent* currentEvent = nullptr;
    LockfreeQueue<HandOver> handOver { 512 };
};

/** "ScriptProcessor": runs the script's onNoteOn, onNoteOff, onController, onTimer and onControl
    callbacks for the events of its chain, its timer and its interface. The audio thread enters the
    interpreter by try-lock only: while another thread runs script code, events pass unchanged
    and the skip is counted. In deferred mode the audio thread only copies events into a ring of
    1,023 and the callbacks run on the "Javascript Thread" on read-only copies. */
class JavascriptMidiProcessor : public ScriptBaseMidiProcessor,
                                public JavascriptProcessor,
                                public juce::Timer
{
public:
    enum Callback
    {
        onInit = 0,
        onNoteOn,
        onNoteOff,
        onController,
        onTimer,
        onControl,
        numCallbacks
    };

    static constexpr double eventCallbackTimeLimit = 0.03;
    static constexpr double timerCallbackTimeLimit = 0.002;
    static constexpr double deferredCallbackTimeLimit = 0.5;

    JavascriptMidiProcessor (MainController* mc, const juce::String& id);
    ~JavascriptMidiProcessor() override;

    static juce::Identifier getClassType() { return "ScriptProcessor"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Script Processor"; }
    juce::String getDescription() const override { return "MIDI Processor that allows scripting."; }
    juce::Path getSymbol() const override;

    /** The editor states this kind appends to the processor's own: the interface, then the open
        state of each callback's editor, then the external popup. */
    enum EditorStates
    {
        contentShown = Processor::numEditorStates,
        onInitOpen,
        onNoteOnOpen,
        onNoteOffOpen,
        onControllerOpen,
        onTimerOpen,
        onControlOpen,
        externalPopupShown,
        numScriptEditorStates
    };

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void processEvent (OvraEvent& e) override;

    /** Runs the callback for the current event (key state first). */
    void runScriptCallbacks (OvraEvent& e);

    /** Runs onTimer unless bypassed, inactive or after an error. */
    void runTimerCallback();

    void setDeferred (bool shouldBeDeferred);
    bool isDeferred() const noexcept { return deferred.load(); }

    void registerApiObjects() override;
    void setTimersSuspended (bool shouldBeSuspended) override;
    bool addToFront (bool shouldBeFront) override;

    /** Timer objects tick only in a MIDI script processor. */
    bool isMidiScriptProcessor() const override { return true; }
    bool isFront() const noexcept { return front; }

    SnippetDocument* snippetAt (int index) override { return snippets[index]; }
    const SnippetDocument* snippetAt (int index) const override { return snippets[index]; }
    int getSnippetCount() const override { return numCallbacks; }

    ScriptingApi::Message* getMessageObject() const noexcept { return currentMessage.get(); }
    ScriptingApi::Synth* getSynthObject() const noexcept { return synthObject; }

    /** Events that passed unchanged because another thread was inside the interpreter. */
    int getNumSkippedEvents() const noexcept { return skippedEvents.load(); }

    /** Events pending for the deferred callbacks. */
    int getNumPendingDeferredEvents() const noexcept { return deferredExecutioner.pending.size(); }

    /** Makes the deferred executioner hand out its pending events now (message thread). */
    void handleDeferredEventsNow() { deferredExecutioner.handleUpdateNowIfNeeded(); }

    /** The own timer of deferred mode (message thread). */
    void timerCallback() override { runTimerCallback(); }

    /** Called by the code that compiled into this processor's slot of the script lock. */
    juce::Result runDeferredEvent (const OvraEvent& e);

    juce::StringArray moduleStateIds;

private:
    struct DeferredExecutioner : public LockfreeAsyncUpdater
    {
        explicit DeferredExecutioner (JavascriptMidiProcessor& p) : parent (p) {}
        void handleAsyncUpdate() override;

        LockfreeQueue<OvraEvent> pending { 512 };
        JavascriptMidiProcessor& parent;
    };

    /** Executes callback c with the limit (executeRenderCallback: the result goes into
        lastCompileResult, a failing callback is suspended until the next compile). */
    void execute (int callback, double limit);

    DeferredExecutioner deferredExecutioner;
    juce::OwnedArray<SnippetDocument> snippets;
    ScriptingApi::Message::Ptr currentMessage;
    ScriptingApi::Synth* synthObject = nullptr;
    juce::ReferenceCountedObjectPtr<ApiClass> synthHolder;
    bool front = false;
    std::atomic<bool> deferred { false };
    std::atomic<int> skippedEvents { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptMidiProcessor)
};
} // namespace ovra
