/*
 * Edits the list of picked components under one lock, leaves that scope and then announces the
 * change. An announcement runs at once on the message thread, or queues itself and comes back
 * through the async update. Selection and property messages both end in callListeners, which takes
 * the lock again and filters by the current processor. A listener may still use the getters from
 * inside its callback, because juce::CriticalSection is re-entrant.
 */
#include "scripting/components/ScriptComponentSelection.h"

#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{
ScriptComponentSelection::Listener::Listener (Processor* shownProcessor) : processor (shownProcessor) {}

ScriptComponentSelection::Listener::~Listener()
{
    // From here on weak references to this listener resolve to null, so callListeners drops its
    // entry even if removeListener was not called.
    masterReference.clear();
}

Processor* ScriptComponentSelection::Listener::getProcessorShown() const
{
    return processor.get();
}

void ScriptComponentSelection::registerEditSelection() noexcept
{
    EditSelection::setCreator ([]() -> std::unique_ptr<EditSelection> { return std::make_unique<ScriptComponentSelection>(); });
}

ScriptComponentSelection& MainController::getScriptComponentSelection() noexcept
{
    // The cast below is unchecked in release builds, so registerEditSelection has to run before
    // the main controller is built.
    jassert (dynamic_cast<ScriptComponentSelection*> (getEditSelection()) != nullptr);
    return static_cast<ScriptComponentSelection&> (*getEditSelection());
}

ScriptComponentSelection::~ScriptComponentSelection()
{
    // A queued update must not call back into an object that is being destroyed.
    cancelPendingUpdate();
    const juce::ScopedLock sl (lock);
    selection.clear();
    listeners.clear();
}

void ScriptComponentSelection::addToSelection (ScriptComponent* component)
{
    if (component == nullptr)
        return;

    {
        const juce::ScopedLock sl (lock);
        auto* parentOfNew = component->getParentScriptComponent();

        // The index advances only when an entry stays. With A and B selected, both children of P,
        // adding P removes slot 0 twice and leaves P alone.
        for (int i = 0; i < selection.size();)
        {
            auto* selected = selection.getUnchecked (i).get();

            if (selected == component || selected == parentOfNew)
                return;

            if (selected->getParentScriptComponent() == component)
            {
                selection.remove (i);
                continue;
            }

            ++i;
        }

        selection.add (component);
        // The message below goes to the views of this processor, so it has to be set first.
        processor = component->getProcessor();
    }

    sendSelectionChangeMessage();
}

void ScriptComponentSelection::setSelection (ScriptComponent* component)
{
    if (component == nullptr)
    {
        clearSelection (true);
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        selection.clear();
    }

    addToSelection (component);
}

void ScriptComponentSelection::clearSelection (bool sendMessage)
{
    {
        // Released outside the lock: the last reference to a component may go here.
        juce::ReferenceCountedArray<ScriptComponent> old;

        {
            const juce::ScopedLock sl (lock);
            // The swap leaves the selection empty and the processor as it was, so the message
            // still reaches the views that showed the old components.
            old.swapWith (selection);
        }
    }

    if (sendMessage)
        sendSelectionChangeMessage();
}

void ScriptComponentSelection::setSelectionList (const juce::ReferenceCountedArray<ScriptComponent>& newSelection)
{
    {
        // This copy brings in the new components and, after the swap, holds the previous ones.
        // They are released at the end of the outer block, when the lock is free again.
        auto old = newSelection;

        {
            const juce::ScopedLock sl (lock);
            old.swapWith (selection);
        }
    }

    sendSelectionChangeMessage();
}

template <typename Function>
void ScriptComponentSelection::callListeners (Function&& f)
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < listeners.size();)
    {
        auto* l = listeners.getReference (i).get();

        if (l == nullptr)
        {
            listeners.remove (i);
            continue;
        }

        if (l->getProcessorShown() == processor.get())
            f (*l);

        ++i;
    }
}

void ScriptComponentSelection::sendSelectionChangeMessage()
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm == nullptr || ! mm->isThisTheMessageThread())
    {
        // Several changes before the message thread gets round to it collapse into one message.
        // This path is also taken when no message manager exists.
        triggerAsyncUpdate();
        return;
    }

    callListeners ([] (Listener& l) { l.selectionChanged(); });
}

void ScriptComponentSelection::setComponentProperty (ScriptComponent* component, const juce::Identifier& id, const juce::var& value,
                                                     bool sendMessage)
{
    if (component == nullptr)
        return;

    // The notification here concerns the component's own property tree and is sent whatever
    // sendMessage says; that flag governs just the listeners of this selection.
    component->applyScriptObjectProperty (id, value, juce::sendNotification);

    if (sendMessage)
        sendPropertyChangeMessage (id, value);
}

void ScriptComponentSelection::sendPropertyChangeMessage (const juce::Identifier& id, const juce::var& value)
{
    callListeners ([this, &id, &value] (Listener& l)
                   {
                       // Iterating without a lock of its own is fine here, because callListeners
                       // holds it around each call.
                       for (auto* c : selection)
                           l.selectedPropertyChanged (c, id, value);
                   });
}

void ScriptComponentSelection::addListener (Listener* l)
{
    const juce::ScopedLock sl (lock);

    if (l != nullptr && ! listeners.contains (l))
        listeners.add (l);
}

void ScriptComponentSelection::removeListener (Listener* l)
{
    const juce::ScopedLock sl (lock);
    listeners.removeAllInstancesOf (l);
}

int ScriptComponentSelection::getNumListeners() const
{
    const juce::ScopedLock sl (lock);
    return listeners.size();
}

juce::ReferenceCountedArray<ScriptComponentSelection::ScriptComponent> ScriptComponentSelection::getSelection() const
{
    const juce::ScopedLock sl (lock);
    // The returned copy holds its own references, so its components stay alive when the selection
    // changes afterwards.
    return selection;
}

int ScriptComponentSelection::getNumSelected() const
{
    const juce::ScopedLock sl (lock);
    return selection.size();
}

bool ScriptComponentSelection::isSelected (const ScriptComponent* c) const
{
    const juce::ScopedLock sl (lock);
    return selection.contains (c);
}

Processor* ScriptComponentSelection::getProcessor() const
{
    const juce::ScopedLock sl (lock);
    return processor.get();
}
} // namespace ovra
