#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace ovra
{
class JavascriptProcessor;

/** Told after a script processor compiled. Held by weak reference; a listener that
    dies without unregistering is removed at the next compile message. */
class GlobalScriptCompileListener
{
public:
    /** Clears the weak-reference master. */
    virtual ~GlobalScriptCompileListener();

    /** processor was just compiled. Called on the thread that sends the compile message (the
        compiling thread); listeners that touch the interface defer to the message thread. */
    virtual void scriptWasCompiled (JavascriptProcessor* processor) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalScriptCompileListener)
};

/** The listener lists for script compilation and the switch for compile messages;
    the first base of the main controller. List A is told before list B.

    The Part's lists have no lock, but compile messages come from the compiling (scripting) thread
    while interface code registers on the message thread, so both lists are guarded by one lock;
    listeners are called outside it (from a snapshot), so a listener may add or remove listeners.

    Fields of the main controller's compile broadcaster that belong to other subsystems (the
    script-visible DSP library loader of the DSP-module code) are added by those subsystems. */
class GlobalScriptCompileBroadcaster
{
public:
    /** Empty lists, compile messages on, no script look-and-feel, an undo manager with JUCE's
        defaults (30,000 units, at least 30 transactions). Message thread. */
    GlobalScriptCompileBroadcaster();
    virtual ~GlobalScriptCompileBroadcaster();

    /** Replaces the held reference to the current script look-and-feel (null drops it); the main
        controller overrides it to install the look-and-feel. Scripts make their look-and-feel
        object on the scripting thread and a preset load drops it on the loading thread, while the
        interface reads it on the message thread: the reference is swapped under a spin lock and
        the old object released outside it. */
    virtual void setCurrentScriptLookAndFeel (juce::ReferenceCountedObject* newLookAndFeel);

    /** The current script look-and-feel object, or null. A caller that uses the object beyond the
        call holds the script lock (under which scripts replace it) or keeps a reference. */
    juce::ReferenceCountedObject* getCurrentScriptLookAndFeel() const noexcept;

    /** true: list A (told first); false: list B. Each listener at most once per list. */
    void addScriptListener (GlobalScriptCompileListener* listener, bool addToFirstList = false);
    /** Removes the listener from both lists; with null, removes every dead entry of both lists. */
    void removeScriptListener (GlobalScriptCompileListener* listener);

    /** Tells list A, then list B, that processor was compiled; dead entries are removed. Nothing
        while compile messages are disabled. Any thread. */
    void sendScriptCompileMessage (JavascriptProcessor* processor);

    /** While on (the default) compile messages are sent and all scripts are recompiled after a
        preset load. */
    void setEnableCompileMessages (bool shouldBeEnabled) noexcept { enableCompileMessages = shouldBeEnabled; }
    bool isCompileMessagesEnabled() const noexcept { return enableCompileMessages; }

    /** The undo manager of the interface tools' editing state. */
    juce::UndoManager& getEditingUndoManager() noexcept { return editingUndoManager; }

    /** A value tree the interface tools keep here (empty after construction). */
    juce::ValueTree& getEditingState() noexcept { return editingState; }

    /** Objects kept alive for the interface; emptied by the destructor and by clearPreset. */
    void addReferencedObject (juce::ReferenceCountedObject* o);
    void clearReferencedObjects();
    int getNumReferencedObjects() const noexcept { return referencedObjects.size(); }

    int getNumScriptListeners (bool firstList) const;

private:
    using ListenerList = juce::Array<juce::WeakReference<GlobalScriptCompileListener>>;

    static void addOnce (ListenerList& list, GlobalScriptCompileListener* l);

    mutable juce::SpinLock scriptLookAndFeelLock;
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> currentScriptLookAndFeel;
    juce::UndoManager editingUndoManager;
    std::atomic<bool> enableCompileMessages { true };
    juce::ValueTree editingState;
    juce::ReferenceCountedArray<juce::ReferenceCountedObject> referencedObjects;

    juce::CriticalSection listenerLock;
    ListenerList listA, listB;

    JUCE_DECLARE_NON_COPYABLE (GlobalScriptCompileBroadcaster)
};
} // namespace ovra
