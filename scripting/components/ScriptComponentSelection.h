#pragma once

#include "scripting/components/ScriptComponent.h"
#include "vq_core/main/EditSelection.h"

namespace ovra
{
class Processor;

/** The edit selection of interface components: the script components an editing tool has picked,
    the script processor they belong to and the editing views that show them. One per main
    controller. A component is selected at most once, and never together with its parent
    component.

    Message thread (editing views, the debugger, the content's teardown and rebuild). The lists
    are kept under a lock of their own all the same, so that a content torn down or recompiled on
    another thread does not meet an editing view half-way; listeners are called with that lock
    held, and a selection change made on another thread reaches them later on the message thread.
    The selection holds its components strongly: whoever tears an interface down empties it. */
class ScriptComponentSelection : private juce::AsyncUpdater,
                                 public EditSelection
{
public:
    /** Makes every main controller built from now on with an edit selection. Idempotent; called
        once at start-up (registerAllModules). */
    static void registerEditSelection() noexcept;

    using ScriptComponent = ScriptingApi::Content::ScriptComponent;

    /** An editing view that shows the selection of one processor. Registered by weak reference;
        a listener that has gone is dropped on the next message. */
    class Listener
    {
    public:
        explicit Listener (Processor* shownProcessor);
        virtual ~Listener();

        Processor* getProcessorShown() const;

        virtual void selectionChanged() = 0;
        virtual void selectedPropertyChanged (ScriptComponent* component, const juce::Identifier& id, const juce::var& newValue) = 0;

    private:
        juce::WeakReference<Processor> processor;
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    ScriptComponentSelection() = default;
    ~ScriptComponentSelection() override;

    /** Adds one component unless it or its parent component is selected; selected children of it
        leave the selection. One selection-change message when it was added. */
    void addToSelection (ScriptComponent* component);

    /** Null empties the selection with a message; otherwise the component alone is selected. */
    void setSelection (ScriptComponent* component);

    void clearSelection (bool sendMessage);

    /** Takes the components over as the selection and sends the selection-change message. */
    void setSelectionList (const juce::ReferenceCountedArray<ScriptComponent>& newSelection);

    /** Tells every live listener of the selection's processor that the selection changed: at
        once on the message thread, from other threads on the message thread's next turn. */
    void sendSelectionChangeMessage();

    /** Applies a property to one component (with its side effects) and, with sendMessage, tells
        the listeners. */
    void setComponentProperty (ScriptComponent* component, const juce::Identifier& id, const juce::var& value, bool sendMessage);

    /** Tells every live listener of the selection's processor, for each selected component. */
    void sendPropertyChangeMessage (const juce::Identifier& id, const juce::var& value);

    void addListener (Listener* l);
    void removeListener (Listener* l);
    int getNumListeners() const;

    juce::ReferenceCountedArray<ScriptComponent> getSelection() const;
    int getNumSelected() const;
    bool isSelected (const ScriptComponent* c) const;
    Processor* getProcessor() const;

private:
    void handleAsyncUpdate() override { sendSelectionChangeMessage(); }

    /** Drops listeners that have gone and calls f for each live one of the selection's processor. */
    template <typename Function>
    void callListeners (Function&& f);

    juce::CriticalSection lock;
    juce::WeakReference<Processor> processor;
    juce::Array<juce::WeakReference<Listener>> listeners;
    juce::ReferenceCountedArray<ScriptComponent> selection;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptComponentSelection)
};
} // namespace ovra
