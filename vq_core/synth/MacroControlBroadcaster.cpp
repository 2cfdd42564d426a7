/*
 * Drives processor parameters from a fixed set of macro slots. Each slot owns a list of
 * connections; setting its value scales 0 to 127 down to 0 to 1, and each connection maps that
 * through its own range onto one attribute of its processor. Connection lists are changed under
 * the audio lock, while allocation, listener calls and the freeing of removed connections happen
 * outside it. A static registry links broadcasters to their main controller, so that a processor
 * being destroyed can be taken out of the slots. Saving and loading go through XML inside a value
 * tree, with slots matched by position.
 */
#include "vq_core/synth/MacroControlBroadcaster.h"

#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/tree/ProcessorTreeOperations.h"

#include <vector>

namespace ovra
{

namespace
{
// Names count from one while indices count from zero: slot 0 is "Macro 1".
juce::String defaultMacroName (int index) { return "Macro " + juce::String (index + 1); }

const juce::Identifier macroControlsId ("macro_controls");

juce::String macroNumberText (double v) { return juce::String (v); }

/** The index of the attribute named name, or fallback when p has none of that name. */
int attributeIndexForName (const Processor& p, const juce::String& name, int fallback)
{
    // The stored index is tried first, so it wins when several attributes share the name. If
    // "Gain" was stored with index 3 but now sits at 5, the search returns 5; if no attribute has
    // that name, 3 is kept.
    if (p.getIdentifierForParameterIndex (fallback).toString() == name)
        return fallback;

    for (int i = 0; i < p.getNumParameters(); ++i)
        if (p.getIdentifierForParameterIndex (i).toString() == name)
            return i;

    return fallback;
}

// Null when the broadcaster has no root chain. The registry then holds a null controller, which
// processorIsBeingDestroyed never matches.
MainController* controllerOfBroadcaster (const MacroControlBroadcaster& b)
{
    auto* root = b.getRootChain();
    return root != nullptr ? root->getMainController() : nullptr;
}

/** Every live broadcaster with its main controller, so that a processor that goes can be removed
    from the macros of its own controller without asking the controller (which may be halfway
    through its own destruction then). */
struct MacroBroadcasterRegistry
{
    // Guards entries. It is held while broadcasters are called from processorIsBeingDestroyed, so
    // the audio lock is taken inside it there; keep that order when adding code that needs both.
    juce::CriticalSection lock;
    juce::Array<std::pair<MainController*, MacroControlBroadcaster*>> entries;

    static MacroBroadcasterRegistry& get()
    {
        // Created on first use, which C++ makes thread-safe, so it exists before the first
        // broadcaster registers.
        static MacroBroadcasterRegistry r;
        return r;
    }
};
} // namespace

// Must run while weak references to p still resolve, because the slots find their connections by
// comparing the live pointer with p. Holding the registry lock keeps a broadcaster from
// unregistering, and so from finishing its destruction, during the loop.
void MacroControlBroadcaster::processorIsBeingDestroyed (MainController& mc, Processor& p)
{
    auto& r = MacroBroadcasterRegistry::get();
    const juce::ScopedLock sl (r.lock);

    for (auto& e : r.entries)
        if (e.first == &mc)
            e.second->processorWasDeleted (&p);
}

MacroControlBroadcaster::MacroConnectionListener::~MacroConnectionListener() { masterReference.clear(); }

//=================================================================================== connection data

MacroControlBroadcaster::MacroControlledParameterData::MacroControlledParameterData (Processor* p, int index, const juce::String& name,
                                                                                     juce::NormalisableRange<double> range, bool ro)
    : processorId (p != nullptr ? p->getId() : juce::String()),
      parameterIndex (index),
      parameterName (name),
      processor (p),
      parameterRange (range),
      macroRange (range),
      readOnly (ro)
{
}

// Reads a stored connection and looks up its processor below root. If none is found, the
// connection keeps its stored id, index and name with a null processor, which isDanglingParameter
// reports.
MacroControlBroadcaster::MacroControlledParameterData::MacroControlledParameterData (const juce::XmlElement& e, Processor* root)
    : processorId (e.getStringAttribute ("id")),
      parameterIndex (e.getIntAttribute ("parameter", -1)),
      parameterName (e.getStringAttribute ("parameter_name")),
      parameterRange (e.getDoubleAttribute ("min", 0.0), e.getDoubleAttribute ("max", 1.0)),
      macroRange (e.getDoubleAttribute ("low", 0.0), e.getDoubleAttribute ("high", 1.0)),
      inverted (e.getBoolAttribute ("inverted", false)),
      readOnly (e.getBoolAttribute ("readonly", true))
{
    if (root == nullptr)
        return;

    if (auto* p = ProcessorTreeOperations::findProcessorWithId (root, processorId))
    {
        processor = p;
        // The name decides over the stored index, so a connection follows its parameter when the
        // attribute order has changed.
        parameterIndex = attributeIndexForName (*p, parameterName, parameterIndex);
    }
}

Processor* MacroControlBroadcaster::MacroControlledParameterData::getProcessor() const noexcept
{
    return processor.get();
}

namespace
{
// Gives the setters below the controller whose audio lock they need; null once the connected
// processor is gone.
MainController* controllerOfConnection (const juce::WeakReference<Processor>& p)
{
    auto* processor = p.get();
    return processor != nullptr ? processor->getMainController() : nullptr;
}
} // namespace

void MacroControlBroadcaster::MacroControlledParameterData::setRangeStart (double v)
{
    const LockHelpers::SafeLock sl (controllerOfConnection (processor), LockHelpers::AudioLock);
    macroRange.start = v;
}

void MacroControlBroadcaster::MacroControlledParameterData::setRangeEnd (double v)
{
    const LockHelpers::SafeLock sl (controllerOfConnection (processor), LockHelpers::AudioLock);
    macroRange.end = v;
}

void MacroControlBroadcaster::MacroControlledParameterData::setRange (double start, double end)
{
    // One lock covers both ends, so that code holding the audio lock never maps a value with the
    // new start and the old end. Two separate calls to setRangeStart and setRangeEnd would leave
    // such a gap.
    const LockHelpers::SafeLock sl (controllerOfConnection (processor), LockHelpers::AudioLock);
    macroRange.start = start;
    macroRange.end = end;
}

void MacroControlBroadcaster::MacroControlledParameterData::setInverted (bool v)
{
    const LockHelpers::SafeLock sl (controllerOfConnection (processor), LockHelpers::AudioLock);
    inverted = v;
}

void MacroControlBroadcaster::MacroControlledParameterData::setReadOnly (bool v)
{
    const LockHelpers::SafeLock sl (controllerOfConnection (processor), LockHelpers::AudioLock);
    readOnly = v;
}

float MacroControlBroadcaster::MacroControlledParameterData::getParameterValue (double normalizedMacroValue) const noexcept
{
    // Inversion flips the input, not the range. With an unskewed range of 20 to 220, an input of
    // 0.25 gives 70; inverted it becomes 0.75 and gives 170.
    const double p = inverted ? 1.0 - normalizedMacroValue : normalizedMacroValue;
    return (float) macroRange.convertFrom0to1 (p);
}

void MacroControlBroadcaster::MacroControlledParameterData::setAttribute (double normalizedMacroValue) const noexcept
{
    // A connection whose processor is gone is passed over here, so setValue can walk its list
    // without checking.
    auto* p = processor.get();

    if (p == nullptr)
        return;

    p->setInternalAttribute (parameterIndex, getParameterValue (normalizedMacroValue));

    // The pooled message: this may run on the audio thread, where posting to the system queue
    // would allocate.
    if (readOnly)
        p->sendPooledChangeMessage();
}

std::unique_ptr<juce::XmlElement> MacroControlBroadcaster::MacroControlledParameterData::exportAsXml() const
{
    auto e = std::make_unique<juce::XmlElement> ("controlled_parameter");
    auto* p = processor.get();
    // A live processor supplies its present id; the stored id is used only when the processor is
    // gone.
    e->setAttribute ("id", p != nullptr ? p->getId() : processorId);
    e->setAttribute ("parameter", parameterIndex);
    e->setAttribute ("parameter_name", parameterName);
    e->setAttribute ("min", macroNumberText (parameterRange.start));
    e->setAttribute ("max", macroNumberText (parameterRange.end));
    e->setAttribute ("low", macroNumberText (macroRange.start));
    e->setAttribute ("high", macroNumberText (macroRange.end));
    e->setAttribute ("inverted", inverted ? 1 : 0);
    e->setAttribute ("readonly", readOnly ? 1 : 0);
    return e;
}

//========================================================================================== macro slot

MacroControlBroadcaster::MacroControlData::MacroControlData (int index, MacroControlBroadcaster* p)
    : parent (p), macroIndex (index), macroName (defaultMacroName (index))
{
    // Connections are added on the message thread under the audio lock; room for a typical
    // number keeps most additions from reallocating while the lock is held.
    parameters.ensureStorageAllocated (16);
}

MacroControlBroadcaster::MacroControlData::~MacroControlData()
{
    // Weak references to the slot read as null from here on, before its members are destroyed.
    masterReference.clear();
}

void MacroControlBroadcaster::MacroControlData::setValue (float newValue) noexcept
{
    // Stored even when the slot has no connections, so the number is still there for display and
    // saving. Relaxed order is enough for a lone number that publishes no other data.
    currentValue.store (newValue, std::memory_order_relaxed);

    const int num = parameters.size();

    if (num == 0)
        return;

    // 127 gives 1.0, 63.5 gives 0.5 and 0 gives 0. The value is not clamped here, so callers
    // should stay within 0 to 127.
    const double x = (double) (newValue / 127.0f);

    for (int i = 0; i < num; ++i)
        parameters.getUnchecked (i)->setAttribute (x);
}

void MacroControlBroadcaster::MacroControlData::addParameter (Processor* p, int parameterIndex, const juce::String& parameterName,
                                                             juce::NormalisableRange<double> range, bool readOnly)
{
    // Allocated before the lock is taken, to keep the locked section short; the slot's array owns
    // it from the add onwards.
    auto* c = new MacroControlledParameterData (p, parameterIndex, parameterName, range, readOnly);

    {
        const LockHelpers::SafeLock sl (controllerOfBroadcaster (*parent), LockHelpers::AudioLock);
        parameters.add (c);
    }

    // Sent after the lock is released, so that listeners do not run under it. Adding does not
    // apply the slot's current value: the target first moves at the next setValue.
    parent->sendMacroConnectionChangeMessage (macroIndex, p, parameterIndex, true);
}

void MacroControlBroadcaster::MacroControlData::removeAt (int index, bool postProcessorMessage)
{
    // Callers rely on this check: addControlledParameter passes on the -1 that indexOfParameter
    // returns when nothing matches.
    if (! juce::isPositiveAndBelow (index, parameters.size()))
        return;

    // Declared outside the locked block so that the connection is freed only when the method
    // returns, after the lock is gone. It also still supplies the processor and index for the
    // messages below.
    std::unique_ptr<MacroControlledParameterData> removed;

    {
        const LockHelpers::SafeLock sl (controllerOfBroadcaster (*parent), LockHelpers::AudioLock);
        removed.reset (parameters.removeAndReturn (index));
    }

    auto* p = removed->getProcessor();

    if (postProcessorMessage && p != nullptr)
        p->sendPooledChangeMessage();

    // p is null here when the connection was dangling, so listeners must accept a null processor.
    parent->sendMacroConnectionChangeMessage (macroIndex, p, removed->getParameter(), false);
}

void MacroControlBroadcaster::MacroControlData::removeParameter (int index)
{
    removeAt (index, true);
}

void MacroControlBroadcaster::MacroControlData::removeParameter (const juce::String& parameterName, const Processor* p)
{
    // Removes the first match only, then returns, since the indices have shifted. A null p matches
    // the name on any processor.
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* c = parameters.getUnchecked (i);

        if (c->getParameterName() == parameterName && (p == nullptr || c->getProcessor() == p))
        {
            removeAt (i, true);
            return;
        }
    }
}

void MacroControlBroadcaster::MacroControlData::removeAllParametersWithProcessor (Processor* p)
{
    if (p == nullptr)
        return;

    // The index stays put after a removal, because the next connection slides into its place. Two
    // neighbouring connections to p are therefore both found.
    for (int i = 0; i < parameters.size();)
    {
        if (parameters.getUnchecked (i)->getProcessor() == p)
            removeAt (i, false);
        else
            ++i;
    }
}

int MacroControlBroadcaster::MacroControlData::indexOfParameter (const Processor* p, int parameterIndex) const
{
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* c = parameters.getUnchecked (i);

        // A null p matches a connection whose processor is gone, provided that the index agrees.
        if (c->getProcessor() == p && c->getParameter() == parameterIndex)
            return i;
    }

    return -1;
}

bool MacroControlBroadcaster::MacroControlData::hasParameter (const Processor* p, int parameterIndex) const
{
    return indexOfParameter (p, parameterIndex) >= 0;
}

bool MacroControlBroadcaster::MacroControlData::isDanglingParameter (int index) const
{
    auto* c = parameters[index];
    // An index outside the list gives a null connection and so counts as not dangling.
    return c != nullptr && c->getProcessor() == nullptr;
}

void MacroControlBroadcaster::MacroControlData::clearData()
{
    // The count is taken once and index 0 is removed that many times, so listeners hear of the
    // connections in list order.
    for (int n = parameters.size(); --n >= 0;)
        removeAt (0, true);

    macroName = defaultMacroName (macroIndex);
    // Set after the connections are removed, so the zero is only stored and the parameters that
    // were connected keep their last values.
    setValue (0.0f);
    midiController = -1;
    parent->postRootChangeMessage();
}

std::unique_ptr<juce::XmlElement> MacroControlBroadcaster::MacroControlData::exportAsXml() const
{
    auto e = std::make_unique<juce::XmlElement> ("macro");
    e->setAttribute ("name", macroName);
    e->setAttribute ("value", juce::String (getCurrentValue()));
    e->setAttribute ("midi_cc", midiController);

    // Connections without a live processor are left out, so a saved slot can hold fewer children
    // than its list has entries.
    for (auto* c : parameters)
        if (c->getProcessor() != nullptr)
            e->addChildElement (c->exportAsXml().release());

    return e;
}

void MacroControlBroadcaster::MacroControlData::restoreFromXml (const juce::XmlElement& e, Processor* root)
{
    // The new connections are read first, so that the audio lock is held only for the swap.
    juce::OwnedArray<MacroControlledParameterData> loaded;
    // The swap hands over the storage along with the contents, so this reserve replaces the one
    // made in the constructor and keeps later additions from reallocating under the lock.
    loaded.ensureStorageAllocated (juce::jmax (16, e.getNumChildElements()));

    for (auto* child : e.getChildIterator())
        loaded.add (new MacroControlledParameterData (*child, root));

    {
        const LockHelpers::SafeLock sl (controllerOfBroadcaster (*parent), LockHelpers::AudioLock);
        // The old connections move into loaded and are freed when the method returns, outside the
        // lock.
        parameters.swapWith (loaded);
    }

    macroName = e.getStringAttribute ("name");
    midiController = e.getIntAttribute ("midi_cc", -1);
    // Only stored, not applied: loadMacrosFromValueTree calls setValue once all slots have their
    // new connections.
    currentValue.store ((float) e.getDoubleAttribute ("value", 0.0), std::memory_order_relaxed);
}

//========================================================================================= broadcaster

MacroControlBroadcaster::MacroControlBroadcaster (ModulatorSynthChain* root) : rootChain (root)
{
    // Slots keep a plain pointer to this broadcaster, which owns them, so they cannot outlive it.
    for (int i = 0; i < numMacros; ++i)
        macros[(size_t) i] = std::make_unique<MacroControlData> (i, this);

    auto& r = MacroBroadcasterRegistry::get();
    const juce::ScopedLock sl (r.lock);
    // The controller is read once here and kept, so the root chain must already be able to return
    // its controller when the broadcaster is constructed.
    r.entries.add ({ controllerOfBroadcaster (*this), this });
}

MacroControlBroadcaster::~MacroControlBroadcaster()
{
    {
        // Unregistering comes first: a processor destroyed on another thread either finishes its
        // walk before this lock is granted or no longer finds this broadcaster.
        auto& r = MacroBroadcasterRegistry::get();
        const juce::ScopedLock sl (r.lock);

        for (int i = r.entries.size(); --i >= 0;)
            if (r.entries.getReference (i).second == this)
                r.entries.remove (i);
    }

    masterReference.clear();
}

Processor* MacroControlBroadcaster::getRootProcessor() const noexcept
{
    return rootChain;
}

void MacroControlBroadcaster::postRootChangeMessage() const noexcept
{
    if (rootChain != nullptr)
        rootChain->sendPooledChangeMessage();
}

MacroControlBroadcaster::MacroControlData* MacroControlBroadcaster::getMacroControlData (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numMacros) ? macros[(size_t) index].get() : nullptr;
}

const MacroControlBroadcaster::MacroControlData* MacroControlBroadcaster::getMacroControlData (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numMacros) ? macros[(size_t) index].get() : nullptr;
}

int MacroControlBroadcaster::getMacroControlIndexForProcessorParameter (const Processor* p, int parameterIndex) const
{
    // The lowest slot wins if several hold the parameter; -1 means that none does.
    for (int i = 0; i < numMacros; ++i)
        if (macros[(size_t) i]->hasParameter (p, parameterIndex))
            return i;

    return -1;
}

void MacroControlBroadcaster::addControlledParameter (int macroIndex, const juce::String& processorId, int parameterIndex,
                                                      const juce::String& parameterName, juce::NormalisableRange<double> range,
                                                      bool readOnly)
{
    // An id that matches no processor changes nothing, not even an existing connection.
    auto* p = ProcessorTreeOperations::findProcessorWithId (getRootProcessor(), processorId);

    if (p == nullptr)
        return;

    // The connection that was found goes, not the first one that happens to share its name.
    for (auto& m : macros)
        m->removeParameter (m->indexOfParameter (p, parameterIndex));

    // By now the parameter has been taken out of the slots, so moving it from slot 2 to slot 5
    // leaves it only in slot 5. A macroIndex out of range therefore just disconnects it.
    if (auto* m = getMacroControlData (macroIndex))
        m->addParameter (p, parameterIndex, parameterName, range, readOnly);

    p->sendPooledChangeMessage();
    postRootChangeMessage();
}

void MacroControlBroadcaster::setMacroControl (int index, float value, juce::NotificationType n) noexcept
{
    auto* m = getMacroControlData (index);

    if (m == nullptr)
        return;

    m->setValue (value);

    // Other notification types, including sendNotificationSync, set the value without posting a
    // message.
    if (n == juce::sendNotification || n == juce::sendNotificationAsync)
        postRootChangeMessage();
}

void MacroControlBroadcaster::saveMacrosToValueTree (juce::ValueTree& parentTree) const
{
    juce::XmlElement controls ("macro_controls");

    // Slots are written in index order and carry no index of their own; both loaders depend on
    // that order.
    for (auto& m : macros)
        controls.addChildElement (m->exportAsXml().release());

    parentTree.appendChild (juce::ValueTree::fromXml (controls), nullptr);
}

void MacroControlBroadcaster::loadMacrosFromValueTree (const juce::ValueTree& parentTree, bool loadMacroValues)
{
    const auto controls = parentTree.getChildWithName (macroControlsId);
    const auto xml = controls.isValid() ? controls.createXml() : nullptr;

    // Connections are replaced only when the tree has exactly one child per slot. With any other
    // count the present connections stay, though the values may still be loaded at the end.
    if (xml != nullptr && xml->getNumChildElements() == numMacros)
    {
        // The removals have to be recorded before the restore, which swaps out and frees the old
        // connections. Both rounds are posted, so listeners hear of them after this method has
        // returned, removals first.
        sendMacroConnectionChangeMessageForAll (false);

        for (int i = 0; i < numMacros; ++i)
            macros[(size_t) i]->restoreFromXml (*xml->getChildElement (i), getRootProcessor());

        sendMacroConnectionChangeMessageForAll (true);

        for (auto& m : macros)
        {
            // restoreFromXml only stored the number; setting it again pushes it through the new
            // connections. A restored 127 drives each target to the end of its range, or to the
            // start if inverted.
            m->setValue (m->getCurrentValue());
            postRootChangeMessage();
        }
    }

    if (loadMacroValues)
        loadMacroValuesFromValueTree (parentTree);
}

void MacroControlBroadcaster::loadMacroValuesFromValueTree (const juce::ValueTree& parentTree)
{
    const auto controls = parentTree.getChildWithName (macroControlsId);
    const auto xml = controls.isValid() ? controls.createXml() : nullptr;

    if (xml == nullptr)
        return;

    for (int i = 0; i < numMacros; ++i)
    {
        // Children are matched by position, and missing ones are tolerated: a tree with three
        // children sets slots 0 to 2 and leaves the rest as they are.
        if (auto* e = xml->getChildElement (i))
        {
            macros[(size_t) i]->setValue ((float) e->getDoubleAttribute ("value", 0.0));
            postRootChangeMessage();
        }
    }
}

void MacroControlBroadcaster::clearData (int macroIndex)
{
    if (auto* m = getMacroControlData (macroIndex))
        m->clearData();
}

void MacroControlBroadcaster::clearAllMacroControls()
{
    for (auto& m : macros)
        m->clearData();
}

void MacroControlBroadcaster::processorWasDeleted (Processor* p)
{
    // The root is skipped because the change message below would be sent through that same
    // processor.
    if (p == nullptr || p == getRootProcessor())
        return;

    bool any = false;

    for (auto& m : macros)
    {
        // Counted before the removal, since a slot whose only connection belonged to p is empty
        // afterwards.
        any = any || m->getNumParameters() > 0;
        m->removeAllParametersWithProcessor (p);
    }

    if (any)
        postRootChangeMessage();
}

void MacroControlBroadcaster::addMacroConnectionListener (MacroConnectionListener* l)
{
    // Registering twice has no effect, so one listener is told once per change.
    if (l != nullptr)
        listeners.addIfNotAlreadyThere (l);
}

void MacroControlBroadcaster::removeMacroConnectionListener (MacroConnectionListener* l)
{
    listeners.removeAllInstancesOf (l);
}

void MacroControlBroadcaster::sendMacroConnectionChangeMessage (int macroIndex, Processor* p, int parameterIndex, bool wasAdded)
{
    // A listener may register or unregister others while it is told.
    const auto copy = listeners;

    // The weak reference is checked just before each call, because an earlier listener may have
    // destroyed this one.
    for (auto& l : copy)
        if (auto* live = l.get())
            live->macroConnectionChanged (macroIndex, p, parameterIndex, wasAdded);
}

void MacroControlBroadcaster::sendMacroConnectionChangeMessageForAll (bool wasAdded)
{
    struct Record
    {
        // Holds numbers and a weak reference rather than a pointer to the connection, which a
        // restore may free before the posted call runs.
        int macroIndex;
        juce::WeakReference<Processor> processor;
        int parameterIndex;
    };

    std::vector<Record> records;

    for (auto& m : macros)
        for (int i = 0; i < m->getNumParameters(); ++i)
            if (auto* c = m->getParameter (i))
                records.push_back ({ m->getMacroIndex(), c->getProcessor(), c->getParameter() });

    if (records.empty())
        return;

    // The broadcaster may be destroyed before the message arrives; the call then does nothing.
    juce::WeakReference<MacroControlBroadcaster> self (this);

    // Records whose processor has gone by delivery are skipped, and so are connections that were
    // already dangling, unlike in removeAt, which reports them with a null processor.
    juce::MessageManager::callAsync ([self, records = std::move (records), wasAdded]() {
        if (auto* b = self.get())
            for (const auto& r : records)
                if (auto* p = r.processor.get())
                    b->sendMacroConnectionChangeMessage (r.macroIndex, p, r.parameterIndex, wasAdded);
    });
}

} // namespace ovra
