/*
 * Implements the state and messaging shared by the processor tree. Attribute writes pass through
 * one range check before the subclass stores them, while bypass and tree changes reach weakly held
 * listeners. Deletion and on-air flags spread down through the children; rebuild flags are looked
 * up along the parent links, so setParentProcessor must have linked a subtree before its requests
 * can fold into an ancestor's. A rebuild request sets its flag, is handed over for delivery,
 * informs the topmost pending processor's listeners and then clears the flag.
 */
#include "vq_core/processor/Processor.h"

#include "vq_core/main/MainController.h"
#include "vq_core/processor/ProcessorNotifications.h"
#include "vq_core/threading/KillStateHandler.h"

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

namespace
{
const juce::Identifier editorStateNames[Processor::numEditorStates] = {
    juce::Identifier ("Folded"), juce::Identifier ("BodyShown"), juce::Identifier ("Visible"), juce::Identifier ("Solo")
};

template <class ListenerType>
void addOnce (juce::Array<juce::WeakReference<ListenerType>>& list, ListenerType* l)
{
    // Registering the same listener twice leaves one entry, so it is called once per change.
    for (auto& r : list)
        if (r.get() == l)
            return;

    list.add (l);
}

template <class ListenerType>
void removeAll (juce::Array<juce::WeakReference<ListenerType>>& list, ListenerType* l)
{
    for (int i = list.size(); --i >= 0;)
        if (list.getReference (i).get() == l)
            list.remove (i);
}
} // namespace

Processor::Processor (MainController* mc, const juce::String& id_, int numVoices_)
    : SafeChangeBroadcaster (juce::String()), ControlledObject (mc), numVoices (numVoices_), id (id_)
{
    // Before C++20 a default-constructed std::atomic holds no defined value, so each level needs
    // this store before it can be read.
    for (auto& l : levels)
        l.store (0.0f);

    applyIdentifierRule();

    // The names must be registered before the calls below, because setEditorState ignores an index
    // outside this list.
    for (auto& name : editorStateNames)
        editorStateIdentifiers.add (name);

    // Folded gets no value here and therefore reads as false.
    setEditorState (BodyShown, true);
    setEditorState (Visible, true);
    setEditorState (Solo, false);

    if (mc != nullptr)
        setHandler (ProcessorNotifications::getUIUpdater (*mc));
}

Processor::~Processor()
{
    // Macro connections to this processor are removed by the root container's macro slots, which
    // listen for the deletion (see ProcessorNotifications::processorIsBeingDestroyed).
    if (auto* mc = getMainController())
        ProcessorNotifications::processorIsBeingDestroyed (*mc, *this);

    removeAllChangeListeners();
    // Makes weak references to this processor read null before its members are destroyed.
    masterReference.clear();
}

juce::Colour Processor::getColour() const
{
    return juce::Colour (0xff808080);
}

juce::Path Processor::getSymbol() const
{
    return {};
}

void Processor::applyIdentifierRule()
{
    static const juce::String allowed ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-:#@$%");

    // "Gain_1" becomes an identifier, while "Gain 1" yields the null identifier because of its
    // space. The empty check comes first since containsOnly accepts an empty string.
    if (id.isNotEmpty() && id.containsOnly (allowed))
        idAsIdentifier = juce::Identifier (id);
    else
        idAsIdentifier = juce::Identifier();
}

void Processor::setId (const juce::String& newId)
{
    id = newId;
    applyIdentifierRule();
    sendChangeMessage();
}

float Processor::getDefaultValue (int) const
{
    return 1.0f;
}

juce::Identifier Processor::getIdentifierForParameterIndex (int attributeIndex) const
{
    if (juce::isPositiveAndBelow (attributeIndex, parameterNames.size()))
        return parameterNames.getUnchecked (attributeIndex);

    return {};
}

AttributeRange Processor::getAttributeRange (int) const
{
    return AttributeRange::any();
}

bool Processor::setInternalAttribute (int attributeIndex, float newValue)
{
    // This has to come before clipping: both comparisons in clip are false for NaN, which would
    // pass through unchanged.
    if (! std::isfinite (newValue))
    {
        // The console allocates: the audio thread (a script callback) refuses silently.
        if (auto* mc = getMainController())
            if (mc->getKillStateHandler().getCurrentThread() != MainController::KillStateHandler::AudioThread)
                mc->writeToConsole ("\"" + getId() + "\": the value " + juce::String (newValue) + " of the attribute \""
                                    + getIdentifierForParameterIndex (attributeIndex).toString() + "\" (" + juce::String (attributeIndex)
                                    + ") is not a finite number and was refused");

        return false;
    }

    // With a range of 0 to 1, a new value of 1.7 is stored as 1.0 and still counts as accepted.
    applyInternalAttribute (attributeIndex, getAttributeRange (attributeIndex).clip (newValue));
    return true;
}

void Processor::setAttribute (int attributeIndex, float newValue, juce::NotificationType notifyEditor)
{
    // A refused value changes nothing, so no change message follows.
    if (! setInternalAttribute (attributeIndex, newValue))
        return;

    if (notifyEditor != juce::dontSendNotification)
        sendChangeMessage();
}

Processor* Processor::getParentProcessor (bool getOwnerSynth)
{
    return const_cast<Processor*> (static_cast<const Processor*> (this)->getParentProcessor (getOwnerSynth));
}

const Processor* Processor::getParentProcessor (bool getOwnerSynth) const
{
    const Processor* p = parentProcessor.get();

    if (! getOwnerSynth)
        return p;

    // The search starts at the direct parent, so a sound generator asking for its owner never gets
    // itself. It ends with nullptr when no ancestor is one.
    while (p != nullptr)
    {
        if (p->isSoundGenerator())
            return p;

        p = p->parentProcessor.get();
    }

    return nullptr;
}

void Processor::setParentProcessor (Processor* newParent)
{
    parentProcessor = newParent;

    // Each child is linked to this processor and repeats the step for its own children. With a
    // null newParent only the link above this processor is cut; the subtree stays linked to it.
    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* c = getChildProcessor (i))
            c->setParentProcessor (this);
}

void Processor::setBypassed (bool shouldBeBypassed, juce::NotificationType notifyChangeHandler)
{
    bypassed.store (shouldBeBypassed);

    // Readers would otherwise keep seeing the last level from before the switch until the next
    // write.
    for (auto& l : levels)
        l.store (0.0f, std::memory_order_relaxed);

    // The size is read again on each pass because a callback may change the list; listeners
    // already deleted read as null and are skipped.
    for (int i = 0; i < bypassListeners.size(); ++i)
        if (auto* l = bypassListeners.getReference (i).get())
            l->bypassStateChanged (this, shouldBeBypassed);

    if (notifyChangeHandler != juce::dontSendNotification)
        if (auto* mc = getMainController())
            ProcessorNotifications::sendBypassChange (*mc, *this);
}

void Processor::sendBypassListenerNotifications()
{
    const bool state = isBypassed();

    for (int i = 0; i < bypassListeners.size(); ++i)
        if (auto* l = bypassListeners.getReference (i).get())
            l->bypassStateChanged (this, state);
}

void Processor::addBypassListener (BypassListener* l)       { addOnce (bypassListeners, l); }
void Processor::removeBypassListener (BypassListener* l)    { removeAll (bypassListeners, l); }
void Processor::addDeleteListener (DeleteListener* l)       { addOnce (deleteListeners, l); }
void Processor::removeDeleteListener (DeleteListener* l)    { removeAll (deleteListeners, l); }

void Processor::setEditorState (int stateIndex, bool isOn)
{
    // With only the four base states registered, index 3 sets Solo and index 4 is ignored.
    if (juce::isPositiveAndBelow (stateIndex, editorStateIdentifiers.size()))
        editorStateValues.set (editorStateIdentifiers.getUnchecked (stateIndex), isOn);
}

void Processor::setEditorState (const juce::Identifier& state, const juce::var& value)
{
    editorStateValues.set (state, value);
}

bool Processor::getEditorState (int stateIndex) const
{
    if (juce::isPositiveAndBelow (stateIndex, editorStateIdentifiers.size()))
        return static_cast<bool> (editorStateValues[editorStateIdentifiers.getUnchecked (stateIndex)]);

    return false;
}

juce::var Processor::getEditorState (const juce::Identifier& state) const
{
    return editorStateValues[state];
}

juce::Identifier Processor::getEditorStateForIndex (int stateIndex) const
{
    return juce::isPositiveAndBelow (stateIndex, editorStateIdentifiers.size()) ? editorStateIdentifiers.getUnchecked (stateIndex)
                                                                                 : juce::Identifier();
}

bool Processor::isPendingInAncestors() const noexcept
{
    // The walk includes this processor, so its own pending flag counts as well.
    for (auto* p = this; p != nullptr; p = p->parentProcessor.get())
        if (p->rebuildPending.load())
            return true;

    return false;
}

void Processor::clearPendingInAncestors() noexcept
{
    // Clears upwards through an unbroken run of pending processors and stops at the first whose
    // flag was already clear; flags above that gap stay set.
    for (auto* p = this; p != nullptr; p = p->parentProcessor.get())
        if (! p->rebuildPending.exchange (false))
            break;
}

bool Processor::sendRebuildMessage()
{
    // A notification already on its way from here or from above will cover this change, so the
    // request counts as successful.
    if (isPendingInAncestors())
        return true;

    // Set before the hand-over, so that further requests from this subtree fold into this one from
    // now on.
    rebuildPending.store (true);

    auto* mc = getMainController();

    // Without a main controller there is nothing to queue on, so the listeners are called directly
    // on the current thread.
    if (mc == nullptr)
    {
        deliverRebuildMessage();
        return true;
    }

    return ProcessorNotifications::callOnMessageThread (*mc, *this, [] (Processor& p)
    {
        p.deliverRebuildMessage();
    });
}

void Processor::deliverRebuildMessage()
{
    Processor* target = this;

    // Climbs for as long as something above is pending. If C delivers, its parent B is not pending
    // but B's parent A is, the target moves to B and then to A, whose listeners are told.
    while (auto* parent = target->parentProcessor.get())
    {
        if (! parent->isPendingInAncestors())
            break;

        target = parent;
    }

    // A listener may delete this processor during its callback, so its members are touched
    // afterwards only if this reference is still alive.
    juce::WeakReference<Processor> self (this);

    for (int i = 0; i < target->deleteListeners.size(); ++i)
        if (auto* l = target->deleteListeners.getReference (i).get())
            l->childProcessorsChanged (true);

    // The exchange lets only the delivery that finds the flag set go on to clear the parents.
    if (self != nullptr && rebuildPending.exchange (false))
        if (auto* parent = parentProcessor.get())
            parent->clearPendingInAncestors();
}

void Processor::sendDeleteMessage()
{
    // Runs backwards so a listener can remove itself during the call without another being
    // skipped. The array's index operator returns an empty reference when the index is out of
    // range.
    for (int i = deleteListeners.size(); --i >= 0;)
        if (auto* l = deleteListeners[i].get())
            l->processorDeleted (this);
}

void Processor::setIsPendingDelete() noexcept
{
    // The flag is set here before the children are visited, and each child passes it on to its
    // own.
    pendingDeletion.store (true);

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* c = getChildProcessor (i))
            c->setIsPendingDelete();
}

void Processor::setIsOnAir (bool isBeingProcessed) noexcept
{
    onAir.store (isBeingProcessed);

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* c = getChildProcessor (i))
            c->setIsOnAir (isBeingProcessed);
}

void Processor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    // Both values are -1 until the first call, which lets a reader recognise a processor that was
    // never prepared.
    sampleRate = newSampleRate;
    largestBlockSize = samplesPerBlock;
}

int getNumAttributes (const Processor* p)
{
    // Script processors answer their network's or their interface's parameter count once the
    // scripting classes are part of the build; every other processor its parameter identifiers.
    return p != nullptr ? p->getNumParameters() : 0;
}

} // namespace ovra
