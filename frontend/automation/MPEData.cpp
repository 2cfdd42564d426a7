/*
 * Keeps the list of connected MPE modulators and the MPE switch, tells listeners about changes,
 * and saves and restores both. The modulator list is guarded by the data lock, which is released
 * before a modulator is called; the listener list has its own lock, which is held during the
 * calls. Mode switches and amount changes reach listeners directly on the calling thread, while
 * the other events are posted to the message thread. A restore runs as a job on the loading
 * thread: it clears everything, sets the mode, reconnects the stored modulators and reports once
 * at the end.
 */
#include "frontend/automation/MidiControllerAutomationHandler.h"

#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/LockFreeDispatcher.h"
#include "vq_core/tree/ProcessorTreeOperations.h"
#include "vq_modules/modulators/envelopes/MPEModulator.h"

namespace ovra
{

namespace MPEDataKeys
{
const juce::Identifier mpeDataId ("MPEData");
const juce::Identifier enabledId ("Enabled");
const juce::Identifier typeId ("Type");
const juce::Identifier idId ("ID");
const juce::Identifier intensityId ("Intensity");
const juce::Identifier childProcessorsId ("ChildProcessors");

// Switching MPE resets the slide controller and the pitch wheel of the first channel.
constexpr int slideController = 74;
// Middle of a controller's range of 0 to 127.
constexpr int slideCentre = 64;
// Middle of the wheel's 14-bit range of 0 to 16383, which means no bend.
constexpr int wheelCentre = 8192;
} // namespace MPEDataKeys


using MPEData = MidiControllerAutomationHandler::MPEData;

// ------------------------------------------------------------------------------------------ Data

MPEData::Data::~Data()
{
    // A modulator that outlives this list would otherwise call a deleted listener when it is
    // deleted itself.
    for (auto& m : modulators)
        if (auto* p = m.get())
            p->removeDeleteListener (this);
}

void MPEData::Data::processorDeleted (Processor* p)
{
    auto* m = dynamic_cast<MPEModulator*> (p);

    if (m == nullptr)
        return;

    {
        const juce::ScopedLock sl (lock);

        for (int i = modulators.size(); --i >= 0;)
            if (modulators.getReference (i).get() == m)
                modulators.remove (i);
    }

    parent.sendAsyncNotificationMessage (m, MpeModulatorRemoved);
}

void MPEData::Data::clear()
{
    juce::Array<juce::WeakReference<MPEModulator>> gone;

    {
        const juce::ScopedLock sl (lock);
        // Swapping empties the list in one short step, so contains() already answers false for
        // these modulators while they are switched off below without the lock.
        gone.swapWith (modulators);
    }

    for (auto& w : gone)
    {
        if (auto* m = w.get())
        {
            m->removeDeleteListener (this);
            // Bypassed without a notification; the change message that follows informs the
            // modulator's own listeners.
            m->setBypassed (true, juce::dontSendNotification);
            m->sendChangeMessage();
        }
    }
}

// --------------------------------------------------------------------------------- AsyncRestorer

MPEData::AsyncRestorer::~AsyncRestorer()
{
    stopTimer();
    pending = {};
}

void MPEData::AsyncRestorer::restoreLater (const juce::ValueTree& v, int delayMilliseconds)
{
    pending = v;
    // Calling again before the time is up replaces the waiting tree and starts the delay anew, so
    // only the last tree is restored. A delay of 0 or less counts as 1 ms.
    startTimer (juce::jmax (1, delayMilliseconds));
}

void MPEData::AsyncRestorer::timerCallback()
{
    // The timer would repeat if it were not stopped. The waiting tree is taken out before the
    // restore, so a tree handed in during it is not wiped afterwards.
    stopTimer();
    const auto v = pending;
    pending = {};
    data.restoreFromValueTree (v);
}

// --------------------------------------------------------------------------------------- MPEData

MPEData::MPEData (MainController& m) : ControlledObject (&m), mc (m), data (std::make_unique<Data> (*this)) {}

MPEData::~MPEData()
{
    // Cleared first, so that a restore job that has not begun yet finds null and leaves the data
    // alone.
    masterReference.clear();
    data.reset();
}

void MPEData::setMpeMode (bool shouldBeOn)
{
    auto& keyboard = mc.getKeyboardState();
    keyboard.injectMessage (juce::MidiMessage::controllerEvent (1, MPEDataKeys::slideController, MPEDataKeys::slideCentre));
    keyboard.injectMessage (juce::MidiMessage::pitchWheel (1, MPEDataKeys::wheelCentre));
    mc.requestAllNotesOff();

    // Set before the listeners are told, so one that asks isMpeEnabled() in its callback gets the
    // new mode. They run on the calling thread, which is the loading thread during a restore.
    mpeEnabled.store (shouldBeOn);

    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            l->mpeModeChanged (shouldBeOn);
}

void MPEData::reset()
{
    // Disconnects and bypasses the connected modulators first; the walk below then sets every MPE
    // modulator of the tree to its defaults, connected or not. The MPE mode stays as it is.
    data->clear();

    Processor::Iterator<MPEModulator> it (mc.getMainSynthChain());

    while (auto* m = it.getNextProcessor())
        m->resetToDefault();
}

void MPEData::resetAndSwitchOff()
{
    reset();
    // Only the flag changes here: the controller, pitch wheel and note-off steps of setMpeMode are
    // not run, and the listeners hear of it later on the message thread.
    mpeEnabled.store (false);
    sendAsyncNotificationMessage (nullptr, MpeModeChanged);
}

bool MPEData::contains (const MPEModulator* m) const
{
    if (m == nullptr)
        return false;

    const juce::ScopedLock sl (data->lock);

    for (auto& w : data->modulators)
        if (w.get() == m)
            return true;

    return false;
}

void MPEData::addConnection (MPEModulator* m, juce::NotificationType n)
{
    if (m == nullptr || contains (m))
        return;

    // Registered before the modulator enters the list, so that no entry stands there without word
    // of its deletion reaching processorDeleted.
    m->addDeleteListener (data.get());

    {
        const juce::ScopedLock sl (data->lock);
        data->modulators.add (m);
    }

    // The gesture itself first, so that it switches itself on.
    m->mpeModulatorAssigned (m, true);

    // A restore connects with dontSendNotification, because its single MpeDataReloaded covers all
    // the connections at once.
    if (n == juce::sendNotification)
        sendAsyncNotificationMessage (m, MpeModulatorAdded);
}

void MPEData::removeConnection (MPEModulator* m)
{
    if (m == nullptr)
        return;

    bool wasConnected = false;

    {
        const juce::ScopedLock sl (data->lock);

        for (int i = data->modulators.size(); --i >= 0;)
        {
            if (data->modulators.getReference (i).get() == m)
            {
                data->modulators.remove (i);
                wasConnected = true;
            }
        }
    }

    if (! wasConnected)
    {
        // Nothing was removed, so no removal is reported; the listeners are only asked to look at
        // the amounts again.
        sendAmountChangeMessage();
        return;
    }

    m->removeDeleteListener (data.get());

    // The modulator has to be told here, since the posted message leaves out the modulator it is
    // about.
    if (m->isOnAir())
        m->mpeModulatorAssigned (m, false);

    sendAsyncNotificationMessage (m, MpeModulatorRemoved);
}

int MPEData::getNumConnected() const
{
    const juce::ScopedLock sl (data->lock);
    return data->modulators.size();
}

MPEModulator* MPEData::getModulator (int index) const
{
    const juce::ScopedLock sl (data->lock);
    // Null stands for an index out of range as well as for a modulator that has gone, so a null
    // does not mark the end of the list.
    return juce::isPositiveAndBelow (index, data->modulators.size()) ? data->modulators.getReference (index).get() : nullptr;
}

MPEModulator* MPEData::findMPEModulator (const juce::String& id) const
{
    // Null both when no processor has this id and when the one that has it is not an MPE
    // modulator.
    return dynamic_cast<MPEModulator*> (ProcessorTreeOperations::findProcessorWithId (mc.getMainSynthChain(), id));
}

juce::StringArray MPEData::getListOfUnconnectedModulators (bool prettyNames) const
{
    juce::StringArray ids;
    Processor::Iterator<MPEModulator> it (mc.getMainSynthChain());

    while (auto* m = it.getNextProcessor())
        if (! contains (m))
            ids.add (prettyNames ? getPrettyName (m->getId()) : m->getId());

    return ids;
}

// Removes "MPE" and puts a space before each capital that follows a character other than a
// capital: "MPEFilterCutoff" becomes "Filter Cutoff". Runs of capitals stay together, so "LFOGain"
// is left unchanged.
juce::String MPEData::getPrettyName (const juce::String& id)
{
    const auto name = id.replace ("MPE", "");
    juce::String pretty;
    juce::juce_wchar previous = 0;

    for (auto t = name.getCharPointer(); ! t.isEmpty(); ++t)
    {
        const auto c = *t;

        if (previous != 0 && juce::CharacterFunctions::isUpperCase (c) && ! juce::CharacterFunctions::isUpperCase (previous))
            pretty << ' ';

        pretty << juce::String::charToString (c);
        previous = c;
    }

    return pretty;
}

void MPEData::addListener (Listener* l)
{
    if (l == nullptr)
        return;

    const juce::ScopedLock sl (listenerLock);
    bool known = false;

    for (auto& w : listeners)
        known = known || w.get() == l;

    if (! known)
        listeners.add (l);

    // Tells the listener the current mode at once, even if it was registered already, so it need
    // not wait for the next switch.
    l->mpeModeChanged (isMpeEnabled());
}

void MPEData::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    // Entries whose listener has gone are cleared out on the same pass.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l || listeners.getReference (i).get() == nullptr)
            listeners.remove (i);
}

void MPEData::sendAmountChangeMessage()
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            l->mpeModulatorAmountChanged();
}

void MPEData::sendAsyncNotificationMessage (MPEModulator* m, EventType type)
{
    // The modulator may be deleted before the message is delivered. An added or removed message is
    // then dropped, while the mode and reload messages carry no modulator and go out regardless.
    const juce::WeakReference<MPEModulator> weakModulator (m);

    mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (this, [weakModulator, type] (Dispatchable* d) {
        auto* self = static_cast<MPEData*> (d);
        auto* modulator = weakModulator.get();

        if ((type == MpeModulatorAdded || type == MpeModulatorRemoved) && modulator == nullptr)
            return Dispatchable::Status::Finished;

        // The gesture was told itself when it happened.
        const MpeListener* own = modulator;
        const juce::ScopedLock sl (self->listenerLock);

        for (int i = 0; i < self->listeners.size(); ++i)
        {
            auto* l = self->listeners.getReference (i).get();

            if (l == nullptr || l == own)
                continue;

            switch (type)
            {
                // The mode is read on delivery, not when the message was posted, so listeners hear
                // the mode that holds by then.
                case MpeModeChanged: l->mpeModeChanged (self->isMpeEnabled()); break;
                case MpeModulatorAdded: l->mpeModulatorAssigned (modulator, true); break;
                case MpeModulatorRemoved: l->mpeModulatorAssigned (modulator, false); break;
                case MpeDataReloaded: l->mpeDataReloaded(); break;
                default: break;
            }
        }

        return Dispatchable::Status::Finished;
    });
}

// ----------------------------------------------------------------------------------------- state

juce::ValueTree MPEData::exportAsValueTree() const
{
    juce::ValueTree v (MPEDataKeys::mpeDataId);
    v.setProperty (MPEDataKeys::enabledId, isMpeEnabled(), nullptr);

    juce::Array<juce::WeakReference<MPEModulator>> connected;

    {
        const juce::ScopedLock sl (data->lock);
        // Copied so that the modulators are exported without holding the lock; one deleted
        // meanwhile reads as null and is left out.
        connected = data->modulators;
    }

    for (auto& w : connected)
    {
        auto* m = w.get();

        if (m == nullptr)
            continue;

        // "ID", "Bypassed" and the gesture's own properties: no editor states, no children.
        auto child = m->exportAsValueTree();
        // Both calls name index 0 because the second child moves up once the first is gone. This
        // relies on the two unwanted children coming first in the exported state.
        child.removeChild (0, nullptr);
        child.removeChild (0, nullptr);
        // runRestoreJob puts back what is taken out from here on, so the two lists of names must
        // be changed together.
        child.removeProperty (MPEDataKeys::typeId, nullptr);
        child.removeProperty (MPEDataKeys::intensityId, nullptr);
        v.appendChild (child, nullptr);
    }

    return v;
}

void MPEData::restoreFromValueTree (const juce::ValueTree& v)
{
    {
        // A copy: the job changes its children, and the caller's tree may be read elsewhere meanwhile.
        const juce::ScopedLock sl (pendingLock);
        pendingTree = v.createCopy();
    }

    // This object may be gone by the time the job runs. The job takes the pending tree only then,
    // so of two restores in quick succession the later tree wins.
    const juce::WeakReference<MPEData> weakThis (this);

    mc.killAndCallOnLoadingThread ([weakThis] (SuspendableProcessor*) {
        if (auto* self = weakThis.get())
            self->runRestoreJob();

        return SafeFunctionCall::Done;
    });
}

void MPEData::runRestoreJob()
{
    juce::ValueTree tree;

    {
        const juce::ScopedLock sl (pendingLock);
        tree = pendingTree;
    }

    // The order matters: a reset after the loop would disconnect what was just restored. A tree
    // without "Enabled" switches MPE off, and one without children leaves no modulator connected.
    reset();
    setMpeMode ((bool) tree.getProperty (MPEDataKeys::enabledId, false));

    for (auto child : tree)
    {
        // Completes the shortened child to a processor state again: the type, an intensity of 1
        // and an empty list of child processors.
        child.setProperty (MPEDataKeys::typeId, MPEModulator::getClassType().toString(), nullptr);
        child.setProperty (MPEDataKeys::intensityId, 1.0, nullptr);
        child.appendChild (juce::ValueTree (MPEDataKeys::childProcessorsId), nullptr);

        if (auto* m = findMPEModulator (child.getProperty (MPEDataKeys::idId).toString()))
        {
            // The state goes in before the connection, so that the modulator switching itself on
            // when assigned has the last word over a stored bypass. A child whose id matches no
            // MPE modulator is passed over.
            m->restoreFromValueTree (child);
            addConnection (m, juce::dontSendNotification);
        }
    }

    sendAsyncNotificationMessage (nullptr, MpeDataReloaded);
}

} // namespace ovra
