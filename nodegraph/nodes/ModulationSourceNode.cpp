#include "nodegraph/nodes/ModulationSourceNode.h"

#include "jit/compiler/NodeCallbacks.h"
#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/parameters/ParameterData.h"

#include <cmath>
#include <memory>
#include <thread>

namespace vennet
{
namespace
{
using History = ModulationSourceNode::SignalHistory;

/** Takes the history for the editing thread (prepare), waiting out a write or a copy: both are
    short and neither waits for anything. */
void acquireForClearing (History& h) noexcept
{
    for (;;)
    {
        auto expected = (juce::uint8) History::free;

        if (h.busy.compare_exchange_weak (expected, (juce::uint8) History::writing, std::memory_order_acquire))
            return;

        std::this_thread::yield();
    }
}

bool tryAcquire (History& h, History::Access who) noexcept
{
    auto expected = (juce::uint8) History::free;
    return h.busy.compare_exchange_strong (expected, (juce::uint8) who, std::memory_order_acquire);
}

void release (History& h) noexcept
{
    h.busy.store ((juce::uint8) History::free, std::memory_order_release);
}

int opTypeFromText (const juce::String& t)
{
    if (t == PropertyIds::Multiply.toString())
        return ConnectionBase::Multiply;

    if (t == PropertyIds::Add.toString())
        return ConnectionBase::Add;

    return ConnectionBase::SetValue;
}
} // namespace

// ---------------------------------------------------------------------------------- source node

ModulationSourceNode::ModulationSourceNode (DspNetwork* network, const juce::ValueTree& d)
    : NodeBase (network, d),
      polyphonicNetwork (network != nullptr && network->isPolyphonic())
{
    targetListener.setCallback (getOrCreateModulationTargetTree(), ovra::valuetree::AsyncMode::Synchronously,
                                [this] (juce::ValueTree child, bool wasAdded) { targetAddedOrRemoved (child, wasAdded); });
}

ModulationSourceNode::~ModulationSourceNode()
{
    masterReference.clear();
    targets.clear();
    targetListener.setCallback ({}, ovra::valuetree::AsyncMode::Unregistered, {});
    delete history.exchange (nullptr);
}

juce::ValueTree ModulationSourceNode::getOrCreateModulationTargetTree()
{
    return data.getOrCreateChildWithName (PropertyIds::ModulationTargets, getUndoManager());
}

ModulationSourceNode::ModulationTarget* ModulationSourceNode::getModulationTarget (int index) const noexcept
{
    return targets[index].get();
}

ModulationSourceNode::ScopedHistoryRead::ScopedHistoryRead (const ModulationSourceNode& source) noexcept
{
    if (auto* h = source.history.load (std::memory_order_acquire); h != nullptr && tryAcquire (*h, History::reading))
        history = h;
}

ModulationSourceNode::ScopedHistoryRead::~ScopedHistoryRead()
{
    if (history != nullptr)
        release (*history);
}

int ModulationSourceNode::ScopedHistoryRead::takeNumNew() noexcept
{
    if (history == nullptr)
        return 0;

    return std::exchange (history->numNew, 0);
}

int ModulationSourceNode::getHistoryWriteIndex() const noexcept
{
    const ScopedHistoryRead read (*this);
    return read.isValid() ? read->writeIndex : -1;
}

void ModulationSourceNode::prepare (PrepareSpecs specs)
{
    // Made once, when a display asked: a reader on the message thread may hold the pointer at
    // any time, so the history is only ever cleared in place afterwards.
    if (auto* h = history.load (std::memory_order_acquire))
    {
        acquireForClearing (*h);
        juce::FloatVectorOperations::clear (h->data.get(), h->size);
        h->numNew = 0;
        h->writeIndex = 0;
        release (*h);
    }

    if (specs.sampleRate > 0.0 && std::isfinite (specs.sampleRate))
        historyRate.store (historyValuesPerSecond / specs.sampleRate);

    voiceIndex.store (specs.voiceIndex);
    prepared.store (true);
    checkTargets();
}

juce::String ModulationSourceNode::getCppClass (bool isOuterClass)
{
    const auto t = NodeBase::getCppClass (isOuterClass);

    if (getOrCreateModulationTargetTree().getNumChildren() > 0)
        return "wrap::mod<" + t + ">";

    return t;
}

bool ModulationSourceNode::shouldRecordHistory() const noexcept
{
    if (! polyphonicNetwork)
        return true;

    const auto* source = voiceIndex.load (std::memory_order_relaxed);
    return source != nullptr && source->load (std::memory_order_relaxed) == 0;
}

void ModulationSourceNode::writeHistory (SignalHistory& h, float v, int numSamples) noexcept
{
    const double wanted = juce::jmax ((double) numSamples * historyRate.load (std::memory_order_relaxed), 1.0);
    const int size = h.size;
    // More than the whole ring overwrites all of it: only the position needs the full count.
    const int n = wanted >= (double) size ? size : (int) wanted;
    const int advance = wanted >= (double) size ? (int) std::fmod (wanted, (double) size) : n;

    const int first = juce::jmin (n, size - h.writeIndex);
    juce::FloatVectorOperations::fill (h.data.get() + h.writeIndex, v, first);

    if (n > first)
        juce::FloatVectorOperations::fill (h.data.get(), v, n - first);

    h.writeIndex = (h.writeIndex + advance) % size;
    h.numNew = (int) juce::jmin ((juce::int64) h.numNew + (juce::int64) n, (juce::int64) std::numeric_limits<int>::max());
}

void ModulationSourceNode::emitModulationValue (double v, int numSamples) noexcept
{
    if (! std::isfinite (v))
        return;

    if (numSamples >= 1 && shouldRecordHistory())
    {
        if (auto* h = history.load (std::memory_order_acquire))
        {
            // A reader copying now: this block's history is skipped, the targets are not.
            if (tryAcquire (*h, History::writing))
            {
                writeHistory (*h, (float) v, numSamples);
                release (*h);
            }
        }
    }

    const bool scaled = scaleModulationValue.load (std::memory_order_relaxed);
    const double x = scaled ? juce::jlimit (0.0, 1.0, v) : v;

    for (auto* t : targets)
        t->processValue (x, scaled);
}

void ModulationSourceNode::requestHistory (int numValues)
{
    // Only a source emits into a history, and only its display reads one.
    if (history.load (std::memory_order_acquire) != nullptr || ! isModulationSource())
        return;

    // A script's "writeModulationSignal" and the plotter may ask at once: one of them installs.
    auto fresh = std::make_unique<SignalHistory> (juce::jlimit (1, maximumHistorySize, numValues));
    SignalHistory* expected = nullptr;

    if (history.compare_exchange_strong (expected, fresh.get(), std::memory_order_acq_rel))
        fresh.release();
}

int ModulationSourceNode::fillAnalysisBuffer (juce::AudioBuffer<float>& b)
{
    if (b.getNumChannels() < 1 || b.getNumSamples() < 1)
        return 0;

    requestHistory (b.getNumSamples());
    ScopedHistoryRead read (*this);

    if (! read.isValid() || b.getNumSamples() < read->size)
        return 0;

    auto* out = b.getWritePointer (0);
    const int tail = read->size - read->writeIndex;
    juce::FloatVectorOperations::copy (out, read->data.get() + read->writeIndex, tail);
    juce::FloatVectorOperations::copy (out + tail, read->data.get(), read->writeIndex);
    return read.takeNumNew();
}

juce::var ModulationSourceNode::addModulationTarget (NodeBase::Parameter* p)
{
    if (p == nullptr)
        return {};

    // A restored tree that names p is p's target even before a prepare has bound it: a script
    // that connects in its onInit finds the target its stored network already holds, with the
    // range the user gave it, instead of appending one more at every reload.
    for (auto* t : targets)
    {
        if (t->getTargetParameter() == p)
            return juce::var (t);

        if (t->getTargetParameter() == nullptr && connectionMatchesTarget (p, t->getConnectionTree()))
        {
            t->findTarget();
            return juce::var (t);
        }
    }

    auto* targetNode = p->parent.get();

    if (targetNode == nullptr)
        return {};

    juce::ValueTree t (PropertyIds::ModulationTarget);
    t.setProperty (PropertyIds::NodeId, targetNode->readId(), nullptr);
    t.setProperty (PropertyIds::ParameterId, p->data.getProperty (PropertyIds::ID), nullptr);
    t.setProperty (PropertyIds::OpType, PropertyIds::SetValue.toString(), nullptr);
    t.setProperty (PropertyIds::Enabled, true, nullptr);

    p->data.setProperty (PropertyIds::ModulationTarget, true, getUndoManager());

    storeRangeInTree (t, createRangeFromTree (p->data), nullptr);
    t.setProperty (PropertyIds::Expression, "", nullptr);

    getOrCreateModulationTargetTree().appendChild (t, getUndoManager());

    if (targets.isEmpty())
        return {};

    return juce::var (targets.getLast().get());
}

void ModulationSourceNode::removeTarget (int index)
{
    ModulationTarget::Ptr gone;

    if (auto* network = getRootNetwork())
    {
        const juce::ScopedLock sl (network->getNetworkLock());
        gone = targets.removeAndReturn (index);
    }
    else
    {
        gone = targets.removeAndReturn (index);
    }

    // Released here, outside the lock the renderer waits for.
    gone = nullptr;
}

void ModulationSourceNode::checkTargets()
{
    if (! prepared.load())
        return;

    for (int i = 0; i < targets.size();)
    {
        if (targets.getUnchecked (i)->findTarget())
            ++i;
        else
            removeTarget (i);
    }
}

void ModulationSourceNode::targetAddedOrRemoved (juce::ValueTree child, bool wasAdded)
{
    if (wasAdded)
    {
        ModulationTarget::Ptr t (new ModulationTarget (this, child));

        if (auto* network = getRootNetwork())
        {
            const juce::ScopedLock sl (network->getNetworkLock());
            targets.add (t);
        }
        else
        {
            targets.add (t);
        }
    }
    else
    {
        for (int i = 0; i < targets.size(); ++i)
        {
            auto* t = targets.getUnchecked (i).get();

            if (t->getConnectionTree() != child)
                continue;

            if (auto* p = t->getTargetParameter())
            {
                auto* network = getRootNetwork();
                p->data.removeProperty (PropertyIds::ModulationTarget, network != nullptr ? network->getUndoManager() : nullptr);
            }

            removeTarget (i);
            break;
        }
    }

    checkTargets();
}

// ---------------------------------------------------------------------------------- target

ModulationSourceNode::ModulationTarget::ModulationTarget (ModulationSourceNode* p, const juce::ValueTree& d)
    : ConnectionBase (p != nullptr ? p->getScriptProcessor() : nullptr, d),
      parent (p)
{
    using Mode = ovra::valuetree::AsyncMode;

    active.referTo (data, PropertyIds::Enabled, p != nullptr ? p->getUndoManager() : nullptr, true);

    rangeListener.setCallback (data, getValueTransformIds(), Mode::Coallescated,
                               [this] (const juce::Identifier&, const juce::var&) { readRange(); });

    // At once as well: a source that emits before the message loop has run (a prepare and a
    // block right after a script connects) must already map its 0..1 value into the range.
    readRange();

    watchTargetRemoval (p);

    stateListener.setCallback (data, { PropertyIds::OpType, PropertyIds::Enabled }, Mode::Synchronously,
                               [this] (const juce::Identifier&, const juce::var&) { refreshState(); });

    expressionListener.setCallback (data, { PropertyIds::Expression }, Mode::Synchronously,
                                    [this] (const juce::Identifier&, const juce::var& v) { updateExpression (v.toString()); });
}

ModulationSourceNode::ModulationTarget::~ModulationTarget()
{
    {
        const juce::SpinLock::ScopedLockType sl (expressionLock);
        state.parameter = nullptr;
    }

    expression = nullptr;
}

void ModulationSourceNode::ModulationTarget::readRange()
{
    auto* source = parent.get();
    auto* network = source != nullptr ? source->getRootNetwork() : nullptr;
    const bool newInverted = updateInvertedFlag (data, &rangeListener, network != nullptr ? network->getUndoManager() : nullptr);
    const auto newRange = createRangeFromTree (data);

    // Under the lock: an edit on the script thread may copy them meanwhile.
    {
        const juce::SpinLock::ScopedLockType sl (expressionLock);
        inverted = newInverted;
        range = newRange;
    }

    refreshState();
}

void ModulationSourceNode::ModulationTarget::refreshState()
{
    const int opTypeNow = opTypeFromText (data.getProperty (PropertyIds::OpType).toString());
    const bool enabledNow = (bool) data.getProperty (PropertyIds::Enabled, true);
    auto* parameterNow = targetParameter.get();

    const juce::SpinLock::ScopedLockType sl (expressionLock);
    state.range = range;
    state.inverted = inverted;
    state.opType = opTypeNow;
    state.enabled = enabledNow;
    state.parameter = parameterNow;
}

bool ModulationSourceNode::ModulationTarget::hasExpression() const
{
    const juce::SpinLock::ScopedLockType sl (expressionLock);
    return expression != nullptr;
}

bool ModulationSourceNode::ModulationTarget::findTarget()
{
    auto* source = parent.get();
    auto* network = source != nullptr ? source->getRootNetwork() : nullptr;

    if (network == nullptr)
        return false;

    const auto nodeId = data.getProperty (PropertyIds::NodeId).toString();
    const auto parameterId = data.getProperty (PropertyIds::ParameterId).toString();

    for (int i = 0; i < network->getNumNodes(); ++i)
    {
        auto* node = network->getNode (i);

        if (node == nullptr || node->readId() != nodeId)
            continue;

        if (! network->isInSignalPath (node) && ! node->isBeingMoved())
            data.setProperty (PropertyIds::Enabled, false, network->getUndoManager());

        for (int j = 0; j < node->getNumParameters(); ++j)
        {
            auto* p = node->getParameter (j);

            if (p->data.getProperty (PropertyIds::ID).toString() != parameterId)
                continue;

            // The old parameter is released only once the audio copy no longer names it.
            NodeBase::Parameter::Ptr old (targetParameter);
            targetParameter = p;
            refreshState();
            return true;
        }
    }

    return false;
}

void ModulationSourceNode::ModulationTarget::updateExpression (const juce::String& text)
{
    juce::ReferenceCountedObjectPtr<tumo::JitExpression> fresh;

    if (text.isNotEmpty())
    {
        fresh = new tumo::JitExpression (text, parent.get());

        if (! fresh->isValid())
            return;
    }

    {
        const juce::SpinLock::ScopedLockType sl (expressionLock);
        std::swap (expression, fresh);
    }

    // fresh now holds the old expression: released here, outside the lock.
}

void ModulationSourceNode::ModulationTarget::applyLocked (double v) noexcept
{
    auto* p = state.parameter;

    if (! state.enabled || p == nullptr)
        return;

    switch (state.opType)
    {
        case Multiply: p->setMultiplier (v); break;
        case Add: p->setOffset (v); break;
        default: p->storeVoiceValue (v); break;
    }
}

void ModulationSourceNode::ModulationTarget::applyValue (double v) noexcept
{
    const juce::SpinLock::ScopedLockType sl (expressionLock);
    applyLocked (v);
}

void ModulationSourceNode::ModulationTarget::processValue (double v, bool scaled) noexcept
{
    const juce::SpinLock::ScopedLockType sl (expressionLock);
    double d = v;

    if (expression != nullptr)
    {
        d = expression->getValue (v);
    }
    else if (scaled)
    {
        d = juce::jlimit (0.0, 1.0, state.inverted ? 1.0 - v : v);
        d = state.range.convertFrom0to1 (d);
    }

    applyLocked (d);
}

// ---------------------------------------------------------------------------------- descriptions

ModulationSourceNode* findModulationSourceForDescription (NodeBase* node, const juce::var& description)
{
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (network == nullptr)
        return nullptr;

    if (auto* o = description.getDynamicObject())
    {
        if (! (bool) o->getProperty (PropertyIds::ModulationTarget))
            return nullptr;

        const auto id = getNodeIdFromDescription (description);

        for (int i = 0; i < network->getNumNodes(); ++i)
            if (auto* n = network->getNode (i); n != nullptr && n->readId() == id)
                return dynamic_cast<ModulationSourceNode*> (n);

        return nullptr;
    }

    if (description.isObject() || description.isVoid() || description.isUndefined())
        return nullptr;

    return dynamic_cast<ModulationSourceNode*> (network->findNode (description.toString()));
}
} // namespace vennet
