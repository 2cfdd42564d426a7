#include "nodegraph/parameters/NodeParameter.h"

#include "nodegraph/parameters/MacroParameter.h"
#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/nodes/ModulationSourceNode.h"

#include <cmath>
#include <thread>

namespace vennet
{
namespace
{
constexpr int numParameterConstants = 4;

ovra::ScriptObjectOwner* ownerOfParameter (NodeBase* node)
{
    if (node != nullptr)
        if (auto* n = node->getRootNetwork())
            return dynamic_cast<ovra::ScriptObjectOwner*> (n->getParentHolder());

    return nullptr;
}

ovra::PooledUIUpdater* updaterOfParameter (NodeBase* node)
{
    if (node != nullptr)
        if (auto* n = node->getRootNetwork())
            return n->getUIUpdater();

    return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------- script methods

struct NodeBase::Parameter::Wrapper
{
    static Parameter& self (ApiClass* a) { return *static_cast<Parameter*> (a); }

    static juce::var getValue (ApiClass* a) { return self (a).getValue(); }
    static juce::var getModValue (ApiClass* a) { return self (a).getModValue(); }
    static juce::var addConnectionFrom (ApiClass* a, juce::var d) { return self (a).addConnectionFrom (d); }

    static juce::var setValueAndStoreAsync (ApiClass* a, juce::var v)
    {
        self (a).setValueAndStoreAsync ((double) v);
        return {};
    }
};

// ---------------------------------------------------------------------------------- construction

NodeBase::Parameter::Parameter (NodeBase* p, const juce::ValueTree& d, juce::Range<double> declaredRange)
    : ovra::ConstScriptingObject (ownerOfParameter (p), numParameterConstants),
      parent (p),
      data (d),
      network (p != nullptr ? p->getRootNetwork() : nullptr),
      lockingNetwork (const_cast<DspNetwork*> (network)),
      declared (declaredRange),
      storeUpdater (updaterOfParameter (p))
{
    // No setter until the owner installs one: a call finds none and does nothing, as the empty
    // setter did, without a block per parameter that the owner replaces at once.
    storeUpdater.callback = [this]
    {
        reportHeldValue();
        writeStoredValue();
    };

    // The range first: the stored value below is held to it.
    updateRange();

    const double initial = (double) data.getProperty (PropertyIds::Value, 0.0);
    values[0].value.store (holdToRange (std::isfinite (initial) ? initial : 0.0), std::memory_order_relaxed);

    // One listener for the range, "Value" and "ModulationTarget" (a restore makes thousands of
    // parameters, and each listener costs its own registration on the tree). It reports the
    // stored state at once, in this order: the range again, "Value" to record 0 (no setter is
    // installed yet, so none is called), then "ModulationTarget", which arms or disarms the deferred store.
    treeListener.setCallback (data, { PropertyIds::MinValue, PropertyIds::MaxValue, PropertyIds::Value, PropertyIds::ModulationTarget },
                              ovra::valuetree::AsyncMode::Synchronously,
                              [this] (const juce::Identifier& id, const juce::var& v)
                              {
                                  if (id == PropertyIds::Value)
                                      storeVoiceValue ((double) v);
                                  else if (id == PropertyIds::ModulationTarget)
                                      storeArmed.store (! (bool) v);
                                  else
                                      updateRange();
                              });

    // Made once: a restore makes thousands of parameters, and each name looked up in the string
    // pool per parameter was a measurable part of it.
    static const juce::Identifier getValueId ("getValue"), getModValueId ("getModValue"), addConnectionFromId ("addConnectionFrom"),
        setValueAndStoreAsyncId ("setValueAndStoreAsync");
    static const juce::Identifier constantIds[] = { "MinValue", "MaxValue", "MidPoint", "StepSize" };

    addFunction (getValueId, Wrapper::getValue);
    addFunction (getModValueId, Wrapper::getModValue);
    addFunction1 (addConnectionFromId, Wrapper::addConnectionFrom);
    addFunction1 (setValueAndStoreAsyncId, Wrapper::setValueAndStoreAsync);

    for (const auto& c : constantIds)
        addConstant (c, c.toString());
}

NodeBase::Parameter::~Parameter()
{
    masterReference.clear();
    storeUpdater.callback = nullptr;

    // Nobody can call a setter of a parameter that is going: no caller holds a reference.
    delete callback.exchange (nullptr);
}

// ---------------------------------------------------------------------------------- values

double NodeBase::Parameter::getValue() const noexcept
{
    return values.get().value.load (std::memory_order_relaxed);
}

double NodeBase::Parameter::getModValue() const noexcept
{
    return holdToRange (values.get().computeModValue());
}

void NodeBase::Parameter::writeVoices (Field field, double x) noexcept
{
    // A voice rendering writes its own record, as the parameter of one record does.
    if (values.isMonophonicOrInsideVoiceRendering())
    {
        auto& r = values.get();

        if (writeRecord (r, field, x))
            values.markWritten (r);

        return;
    }

    // Every record, voice 0 first; the setter only where the resulting value changed, addressed
    // to that record's voice: a setter reached from here writes every voice of its object
    // otherwise, 256 times over, and leaves each voice with the last record's value.
    int voice = 0;

    values.forEachSlot ([&] (ParameterValue& r)
                        {
                            const ScopedVoiceAddress address (voice++);

                            const double m = resultWith (r, field, x);

                            if (! std::isfinite (m))
                                return;

                            (r.*field).store (x, std::memory_order_relaxed);
                            const double held = handOver (m);
                            const double old = r.modValue.exchange (held, std::memory_order_relaxed);
                            values.markWritten (r);

                            if (old != held)
                                callSetter (held);
                        });
}

void NodeBase::Parameter::noteHeldValue (double v) noexcept
{
    // A modulation that runs out of range holds every value it sends: only the first is named.
    // A plain load first, so that the values after it cost no locked instruction.
    if (holdNoted.load (std::memory_order_relaxed) || holdNoted.exchange (true, std::memory_order_relaxed))
        return;

    heldValue.store (v, std::memory_order_relaxed);

    if (juce::MessageManager::existsAndIsCurrentThread())
        reportHeldValue();
    else if (storeUpdater.callback)
        storeUpdater.sendPooledChangeMessage();
}

void NodeBase::Parameter::resetModulation() noexcept
{
    values.forEachSlot ([] (ParameterValue& r)
                        {
                            r.offset.store (0.0, std::memory_order_relaxed);
                            r.multiplier.store (1.0, std::memory_order_relaxed);
                        });

    holdNoted.store (false, std::memory_order_relaxed);
}

void NodeBase::Parameter::writeStoredValue()
{
    if (! storeArmed.load())
        return;

    // The records already hold the value: the parameter's own listener is left out, so writing
    // it back does not spread record 0 over voices that hold values of their own.
    auto* node = parent.get();
    data.setPropertyExcludingListener (&treeListener, PropertyIds::Value, getValue(), node != nullptr ? node->getUndoManager() : nullptr);
}

void NodeBase::Parameter::updateRange()
{
    const auto bound = [this] (const juce::Identifier& id, double otherwise)
    {
        const double d = data.hasProperty (id) ? (double) data.getProperty (id) : otherwise;
        return std::isfinite (d) ? d : otherwise;
    };

    // A stored range narrows the declared one, never widens it: a preset that stores 1e30 for a
    // delay time or a filter radius would otherwise hand the object a value it never expected.
    const double a = bound (PropertyIds::MinValue, declared.getStart());
    const double b = bound (PropertyIds::MaxValue, declared.getEnd());
    const auto inDeclared = [this] (double x) { return juce::jlimit (declared.getStart(), declared.getEnd(), x); };
    lowest.store (inDeclared (juce::jmin (a, b)), std::memory_order_relaxed);
    highest.store (inDeclared (juce::jmax (a, b)), std::memory_order_relaxed);
    holdNoted.store (false, std::memory_order_relaxed);
}

void NodeBase::Parameter::reportHeldValue()
{
    const double v = heldValue.exchange (std::numeric_limits<double>::quiet_NaN(), std::memory_order_relaxed);

    if (std::isnan (v))
        return;

    auto* node = parent.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return;

    network->log ((node != nullptr ? node->readId() : juce::String()) + "." + getId() + ": " + juce::String (v) + " is outside "
                  + juce::String (getLowest()) + " to " + juce::String (getHighest()) + ", held at " + juce::String (holdToRange (v)));
}

// ---------------------------------------------------------------------------------- setter

void NodeBase::Parameter::replaceCallback (const Setter& f)
{
    install (new SetterOf<Setter> (f ? f : Setter ([] (double) {})));
}

void NodeBase::Parameter::install (SetterHolder* fresh)
{
    SetterHolder* old = nullptr;

    // The network the setter's callers compare against, also when the node is going.
    if (auto* n = lockingNetwork.get())
    {
        const juce::ScopedLock sl (n->getNetworkLock());
        old = callback.exchange (fresh);
    }
    else
    {
        old = callback.exchange (fresh);
    }

    // A caller that loaded the old setter before the exchange has raised the counter first; once
    // it is back to 0 nobody holds the old one. Setter calls are short and never wait.
    while (activeCalls.load() != 0)
        std::this_thread::yield();

    delete old;
}

void NodeBase::Parameter::callSetterWithCurrentValue() noexcept
{
    callSetter (getModValue());
}

// ---------------------------------------------------------------------------------- preparing

void NodeBase::Parameter::prepare (const PrepareSpecs& specs) noexcept
{
    // A network of one voice renders record 0 only (its voice index stays 0): its parameters
    // keep that one record.
    auto* node = parent.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    const bool oneVoice = network != nullptr && ! network->isPolyphonic() && specs.voiceIndex == network->getVoiceIndexSource();

    try
    {
        values.prepare (oneVoice ? nullptr : specs.voiceIndex);
    }
    catch (const std::bad_alloc&)
    {
        values.prepare (nullptr);
    }

    if (! hasVoiceIndex())
        return;

    const auto& first = values[0];

    for (int i = 1; i < Records::numVoices; ++i)
    {
        if (values.wasWritten (i))
            continue;

        auto& r = values[i];
        r.value.store (first.get (first.value), std::memory_order_relaxed);
        r.offset.store (first.get (first.offset), std::memory_order_relaxed);
        r.multiplier.store (first.get (first.multiplier), std::memory_order_relaxed);
        r.modValue.store (first.get (first.modValue), std::memory_order_relaxed);
    }
}

// ---------------------------------------------------------------------------------- records

void NodeBase::Parameter::Records::prepare (const std::atomic<int>* source)
{
    // The records exist before the source points at them, so a reader that sees the source
    // finds them.
    if (source != nullptr && others.load (std::memory_order_acquire) == nullptr)
        others.store (new Others(), std::memory_order_release);

    voiceIndex.store (source, std::memory_order_release);
}

bool NodeBase::Parameter::Records::isMonophonicOrInsideVoiceRendering() const noexcept
{
    const auto* source = getVoiceIndexSource();

    if (source == nullptr)
        return true;

    if (source->load (std::memory_order_relaxed) != -1 && ! juce::MessageManager::existsAndIsLockedByCurrentThread())
        return true;

    return ScopedVoiceAddress::get() >= 0;
}

int NodeBase::Parameter::Records::currentSlot() const noexcept
{
    const auto* source = getVoiceIndexSource();

    if (source == nullptr)
        return 0;

    if (const int index = source->load (std::memory_order_relaxed); index != -1 && ! juce::MessageManager::existsAndIsLockedByCurrentThread())
        return index & (numVoices - 1);

    const int addressed = ScopedVoiceAddress::get();
    return addressed >= 0 ? (addressed & (numVoices - 1)) : 0;
}

NodeBase::Parameter::ParameterValue& NodeBase::Parameter::Records::operator[] (int index) noexcept
{
    const int i = index & (numVoices - 1);
    auto* o = others.load (std::memory_order_acquire);
    return (i == 0 || o == nullptr) ? first : o->records[(size_t) (i - 1)];
}

const NodeBase::Parameter::ParameterValue& NodeBase::Parameter::Records::read (int index) const noexcept
{
    static const ParameterValue fresh;
    const int i = index & (numVoices - 1);
    auto* o = others.load (std::memory_order_acquire);

    if (i == 0)
        return first;

    return o != nullptr ? o->records[(size_t) (i - 1)] : fresh;
}

bool NodeBase::Parameter::Records::wasWritten (int index) const noexcept
{
    const int i = index & (numVoices - 1);
    auto* o = others.load (std::memory_order_acquire);
    return i != 0 && o != nullptr && o->written[(size_t) (i - 1)].load (std::memory_order_relaxed);
}

void NodeBase::Parameter::Records::markWritten (const ParameterValue& r) noexcept
{
    if (auto* o = others.load (std::memory_order_acquire))
        if (&r != &first)
            o->written[(size_t) (&r - o->records.data())].store (true, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------- connections

juce::var NodeBase::Parameter::addConnectionFrom (const juce::var& description)
{
    const auto nodeId = getNodeIdFromDescription (description);
    const auto parameterId = getParameterIdFromDescription (description);
    auto* node = parent.get();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return {};

    const auto target = node->readId() + "." + getId();

    // A node that emits nothing would give a target that never acts (and an export that does not
    // compile): refused, and said.
    if (auto* source = findModulationSourceForDescription (node, description))
    {
        if (source->isModulationSource())
            return source->addModulationTarget (this);

        network->log (source->readId() + " is not a modulation source: no connection to " + target);
        return {};
    }

    if (nodeId == node->readId() && parameterId == getId())
        return {};

    if (auto* sourceNode = network->findNode (nodeId))
    {
        if (auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (sourceNode->findParameter (parameterId)))
            return macro->addTargetConnection (this);

        network->log (nodeId + (parameterId.isEmpty() ? juce::String() : "." + parameterId)
                      + " is neither a modulation source nor a macro parameter: no connection to " + target);
    }

    return {};
}

juce::Array<NodeContainer::MacroParameter*> NodeBase::Parameter::getConnectedMacroParameters() const
{
    juce::Array<NodeContainer::MacroParameter*> found;
    auto* node = parent.get();

    // Bounded by the depth of the tree: one container up per step.
    for (auto* c = node != nullptr ? node->findParentNode() : nullptr; c != nullptr; c = c->findParentNode())
        for (int i = 0; i < c->getNumParameters(); ++i)
            if (auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (c->getParameter (i)))
                if (macro->hasConnectionTo (this))
                    found.addIfNotAlreadyThere (macro);

    return found;
}

// ---------------------------------------------------------------------------------- descriptions

bool connectionMatchesTarget (NodeBase::Parameter* p, const juce::ValueTree& connectionTree)
{
    auto* node = p != nullptr ? p->parent.get() : nullptr;

    if (node == nullptr)
        return false;

    return connectionTree.getProperty (PropertyIds::NodeId).toString() == node->readId()
           && connectionTree.getProperty (PropertyIds::ParameterId).toString() == p->getId();
}

juce::var createConnectionDragDescription (const juce::String& nodeId, const juce::String& parameterId, bool isModulationSource)
{
    auto* o = new juce::DynamicObject();
    o->setProperty (PropertyIds::ModulationTarget, isModulationSource);
    o->setProperty (PropertyIds::ID, nodeId);
    o->setProperty (PropertyIds::ParameterId, parameterId);
    return juce::var (o);
}

juce::String getNodeIdFromDescription (const juce::var& description)
{
    if (auto* o = description.getDynamicObject())
        return o->getProperty (PropertyIds::ID).toString();

    return description.toString().upToFirstOccurrenceOf (".", false, false);
}

juce::String getParameterIdFromDescription (const juce::var& description)
{
    if (auto* o = description.getDynamicObject())
        return o->getProperty (PropertyIds::ParameterId).toString();

    return description.toString().fromFirstOccurrenceOf (".", false, false);
}

juce::ValueTree findMacroParameterTreeForDescription (NodeBase* node, const juce::var& description)
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;
    auto* container = network != nullptr ? dynamic_cast<NodeContainer*> (network->findNode (getNodeIdFromDescription (description))) : nullptr;

    if (container == nullptr)
        return {};

    auto& c = container->asNode();
    const auto parameterId = getParameterIdFromDescription (description);
    const auto parameters = c.getValueTree().getOrCreateChildWithName (PropertyIds::Parameters, c.getUndoManager());

    for (const auto& p : parameters)
        if (p.getProperty (PropertyIds::ID).toString() == parameterId)
            return p;

    return {};
}
} // namespace vennet
