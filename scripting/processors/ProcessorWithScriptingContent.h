#pragma once

#include "scripting/components/ScriptComponent.h"
#include "vq_core/processor/ControlAttributes.h"
#include "vq_core/processor/ProcessorState.h"
#include "vq_core/notification/queues/MultithreadedQueue.h"
#include "vq_core/notification/updaters/SuspendableTimer.h"

#include <atomic>

namespace ovra
{
class JavascriptProcessor;
class MainController;
class Processor;

/** The mix-in that gives a processor a scripted interface. It owns the processor's content (the
    components its script creates), routes every value change of a component (to the host, a macro
    control, a connected processor, or the component's own callback or the onControl callback),
    keeps the control values of a restored state, and shows the components to the engine as the
    processor's parameters.

    Thread rules of the control routing:
    - message thread: the routing runs at once under the script lock; script code is queued as an
      urgent callback of the "Javascript Thread" (run at once while audio does not run);
    - scripting thread: everything runs at once;
    - any other thread (a host parameter or learned controller on the audio thread): everything
      runs at once, under the script lock taken by try-lock, so a host's change takes effect in
      the block it came with; only while another thread holds the script lock does the change
      wait in a lock-free queue, worked off by one urgent callback task on the "Javascript
      Thread" (counted, and the console says so when the task runs).
    Queued work holds its component by weak reference and is dropped when the component has gone.
    Script code never runs while the calling thread holds a lock that comes after the script lock;
    such work is queued again instead. */
class ProcessorWithScriptingContent : public SuspendableTimer::Manager,
                                      public ScriptObjectOwner,
                                      public ContentStateSource,
                                      public ControlAttributes
{
public:
    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    /** The content's components as a parameter handler. */
    class ContentParameterHandler : public ScriptParameterHandler
    {
    public:
        explicit ContentParameterHandler (ProcessorWithScriptingContent& p) : parent (p) {}

        juce::Identifier getParameterId (int index) const override { return parent.getParameterIdForIndex (index); }
        int getNumParameters() const override { return parent.getNumContentParameters(); }
        void setParameter (int index, float newValue) override { parent.setControlValue (index, newValue); }
        float getParameter (int index) const override { return parent.getControlValue (index); }

    private:
        ProcessorWithScriptingContent& parent;
    };

    /** The longest wait of control changes from other threads; more are worked off as they come. */
    static constexpr int pendingControlCapacity = 1024;

    /** Marks the calling thread, for the object's lifetime, as one whose control changes run at
        once under the script lock, as the message thread's do, instead of waiting for the
        "Javascript Thread". For a host thread that restores a state while the audio renders
        nothing: the values (and what their callbacks set) are in place when the call returns. Never
        on the audio thread. */
    struct ScopedControlChangesOnThisThread
    {
        ScopedControlChangesOnThisThread() noexcept { ++depth(); }
        ~ScopedControlChangesOnThisThread() { --depth(); }

        static bool isActive() noexcept { return depth() > 0; }

    private:
        static int& depth() noexcept
        {
            static thread_local int d = 0;
            return d;
        }

        JUCE_DECLARE_NON_COPYABLE (ScopedControlChangesOnThisThread)
    };

    explicit ProcessorWithScriptingContent (MainController* mc);
    ~ProcessorWithScriptingContent() override;

    // ------------------------------------------------------------------------------ virtuals

    /** Suspends or resumes the timers of the content's panels (and a kind's own timers). */
    virtual void setTimersSuspended (bool shouldBeSuspended);

    /** The index of the first editor state of the script part. */
    virtual int getCallbackEditorStateOffset() const { return 4; }

    /** A value change of a component; any thread (see the class). */
    virtual void controlCallback (ScriptComponent* component, const juce::var& value);

    /** A processor without a script (a built-in kind) takes the onControl part of a routed
        change here; called on the routing thread, after the value was set. */
    virtual void nativeControlCallback (ScriptComponent* /*component*/, const juce::var& /*value*/) {}

    /** The attribute index of the first component: kinds whose own attributes come first (the
        script synthesiser's four sound-generator values) answer their count. */
    virtual int getContentAttributeOffset() const { return 0; }

    /** The index of the onControl callback among the kind's callbacks. */
    virtual int getControlCallbackIndex() const = 0;

    /** Every component entry of the property tree, however deeply nested; 0 without content. */
    virtual int getNumContentParameters() const;

    /** The processor's own attributes and then the controls. */
    int getNumControlAttributes() const override { return getContentAttributeOffset() + getNumContentParameters(); }
    std::optional<juce::Range<double>> getControlRange (int attribute) const override;

    /** Makes this processor the front interface; false for kinds that cannot be it (only the
        MIDI script processor can). */
    virtual bool addToFront (bool /*shouldBeFront*/) { return false; }

    // ------------------------------------------------------------------------------ content

    /** Creates the content (once, from the kind's constructor). */
    void createContent();
    ScriptingApi::Content* getContent() const noexcept { return content.get(); }

    /** Releases the content (message thread, under the script lock). */
    void releaseContent();

    MainController* getMainControllerForContent() const noexcept { return mainController; }

    /** The same object as a script processor (null for built-in processors). */
    JavascriptProcessor* getScriptSide() const;

    Processor* getOwnerAsProcessor() override;

    // ------------------------------------------------------------------------------ parameters

    /** Sets component index (or the component it is linked to) and routes the change. Any thread
        (see the class). */
    void setControlValue (int index, float newValue);

    /** The value of component index as a number; 1.0 when there is none. Any thread. */
    float getControlValue (int index) const;

    juce::Identifier getParameterIdForIndex (int index) const;
    ScriptParameterHandler& getContentParameterHandler() noexcept { return parameterHandler; }

    // ------------------------------------------------------------------------------ saved values

    juce::ValueTree exportContentState() const override;
    void restoreContentState (const juce::ValueTree& contentState) override;

    /** Appends the content's exported control values. */
    void saveContentValues (juce::ValueTree& state) const;

    /** Takes the "Content" child of a state as the restored values and restores the content. */
    void restoreContentValues (const juce::ValueTree& state);

    /** The saved "value" of a component, or undefined. */
    juce::var getSavedValue (const juce::Identifier& componentName) const;

    juce::ValueTree getRestoredContentValues() const { return restoredContentValues; }
    void setRestoredContentValues (const juce::ValueTree& v) { restoredContentValues = v; }

    /** Set while onInit or a control callback runs; module look-ups refuse their work otherwise. */
    bool areObjectsAllowed() const noexcept { return objectsAllowed.load(); }
    void setObjectsAllowed (bool allowed) noexcept { objectsAllowed.store (allowed); }

    /** How many script callbacks control changes have handed to the "Javascript Thread" so far. */
    int getNumQueuedScriptCallbacks() const noexcept { return queuedScriptCallbacks.load(); }

    /** Control changes from threads other than the message and scripting threads that found the
        script lock held and waited for the "Javascript Thread", since the processor was made. */
    int getNumDeferredControlChanges() const noexcept { return deferredControlChanges.load(); }

    /** Control changes that wait for the "Javascript Thread" (an estimate). */
    size_t getNumPendingControlChanges() const noexcept { return pendingControls.size(); }

    /** Works off the control changes that wait for the "Javascript Thread" on the calling thread,
        under the script lock, in the order they came. A state restore calls this first: a change
        queued before the restore (one the construction or an earlier host change made) would
        otherwise land after it, whenever that thread is next scheduled, and overwrite a restored
        value. Never on the audio thread. */
    void workOffQueuedControlChanges();

    /** Called before stored values are restored into the content (a host state): script
        callbacks queued for the "Javascript Thread" before it then run with the value their
        component holds when they run, not the older one they were queued with, so that a
        callback the thread had not reached yet cannot set the sound back after the restore.
        Any thread. */
    void beginValueRestore() noexcept { valueRestoreGeneration.fetch_add (1); }

private:
    class ScriptLockAttempt;

    struct PendingControl
    {
        ScriptComponent::WeakPtr component; ///< set for a routed change
        int index = -1;                     ///< set for a parameter change by index
        juce::var value;
        bool fromAudioThread = false;
        bool fromHost = false; ///< the host made it: applied without a report back to the host
    };

    void suspendStateChanged (bool shouldBeSuspended) override { setTimersSuspended (shouldBeSuspended); }

    void routeControlChange (ScriptComponent* component, const juce::var& value, bool fromAudioThread);
    void applyControlValue (int index, float newValue, bool fromAudioThread);
    void queueControlChange (const PendingControl& change);
    void workOffPendingControls();
    void sendHostParameterChange (ScriptComponent* component, float value, bool fromAudioThread);

    /** Whether the calling thread holds a lock that comes after the script lock. */
    bool holdsLaterLock() const noexcept;
    static bool runsControlChangesAtOnce (int threadKind) noexcept;

    enum class ScriptPath
    {
        ComponentCallback,
        OnControl
    };

    /** Runs the component's callback or onControl now, or queues it (see the class). */
    void dispatchScriptCallback (ScriptPath path, ScriptComponent* component, const juce::var& value);
    void queueScriptCallback (ScriptPath path, ScriptComponent* component, const juce::var& value, bool pushDirectly);
    juce::Result runScriptCallback (ScriptPath path, ScriptComponent* component, const juce::var& value);

    MainController* mainController;
    std::atomic<bool> objectsAllowed { false };
    juce::ValueTree restoredContentValues { "Content" };
    ScriptingApi::Content::Ptr content;
    ContentParameterHandler parameterHandler { *this };
    MultithreadedQueue<PendingControl> pendingControls { pendingControlCapacity };
    std::atomic<bool> pendingTaskQueued { false };
    std::atomic<int> queuedScriptCallbacks { 0 };
    std::atomic<juce::uint32> valueRestoreGeneration { 0 };
    std::atomic<int> deferredControlChanges { 0 };
    std::atomic<int> reportedDeferredControlChanges { 0 };

    JUCE_DECLARE_NON_COPYABLE (ProcessorWithScriptingContent)
};
} // namespace ovra
