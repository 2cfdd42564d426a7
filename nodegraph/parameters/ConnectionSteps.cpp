#include "nodegraph/parameters/ConnectionSteps.h"

#include "jit/compiler/NodeCallbacks.h"
#include "nodegraph/parameters/ParameterData.h"

#include <cmath>

namespace vennet::connection
{
int selectOperation (const juce::String& t, int current) noexcept
{
    if (t == PropertyIds::SetValue.toString())
        return NodeBase::Parameter::SetValueOperation;

    if (t == PropertyIds::Add.toString())
        return NodeBase::Parameter::AddOperation;

    if (t == PropertyIds::Multiply.toString())
        return NodeBase::Parameter::MultiplyOperation;

    return current;
}

RecordChange applyToRecord (NodeBase::Parameter::ParameterValue& r, int operation, double v) noexcept
{
    double base = r.get (r.value);
    double offset = r.get (r.offset);
    double multiplier = r.get (r.multiplier);

    switch (operation)
    {
        case NodeBase::Parameter::MultiplyOperation: multiplier = v; break;
        case NodeBase::Parameter::AddOperation: offset = v; break;
        default: base = v; break;
    }

    const double result = (base + offset) * multiplier;

    if (! std::isfinite (result))
        return RecordChange::refused;

    switch (operation)
    {
        case NodeBase::Parameter::MultiplyOperation: r.multiplier.store (v, std::memory_order_relaxed); break;
        case NodeBase::Parameter::AddOperation: r.offset.store (v, std::memory_order_relaxed); break;
        default: r.value.store (v, std::memory_order_relaxed); break;
    }

    const double old = r.modValue.exchange (result, std::memory_order_relaxed);

    // Unordered counts as different: a record that once held NaN tells its next finite result.
    return (old == result) ? RecordChange::unchanged : RecordChange::changed;
}

Step makeOperationStep (NodeBase::Parameter::Ptr target, int operation)
{
    if (target == nullptr)
        return {};

    if (operation == NodeBase::Parameter::MultiplyOperation || operation == NodeBase::Parameter::AddOperation)
        return [target, operation] (double v) { target->applyOperation (operation, v); };

    return [target] (double v)
    {
        target->applyOperation (NodeBase::Parameter::SetValueOperation, v);
        target->storeCurrentValueLater();
    };
}

Step makeConversionSteps (const juce::Identifier& converter, const juce::NormalisableRange<double>& range, bool inverted, Step next)
{
    return wrapCallbackWithConversion (converter, next, range, inverted);
}

Step makeExpressionStep (juce::ReferenceCountedObjectPtr<tumo::JitExpression> expression, Step next)
{
    if (expression == nullptr)
        return next;

    // getValue passes v unchanged while there is no compiled function.
    return [expression, next] (double v) { next (expression->getValue (v)); };
}

Step makeFanOut (const juce::NormalisableRange<double>& macroRange, std::vector<Step> connections)
{
    if (connections.empty())
        return {};

    const auto r = macroRange;
    const bool neutral = isNeutralRange (r);

    return [r, neutral, connections = std::move (connections)] (double v)
    {
        const double x = neutral ? v : r.convertTo0to1 (v);

        for (const auto& f : connections)
            if (f)
                f (x);
    };
}

BypassDecision BypassDecision::fromRanges (const juce::NormalisableRange<double>& connectionRange, double macroRangeEnd, bool inverted) noexcept
{
    BypassDecision d;
    d.min = connectionRange.start;
    d.max = juce::jmax (connectionRange.start, connectionRange.end);
    d.scale = std::isfinite (macroRangeEnd) ? juce::jlimit (1.0, 9000.0, macroRangeEnd) : 1.0;
    d.inverted = inverted;
    return d;
}

bool BypassDecision::shouldBypass (double v) const noexcept
{
    const double x = v * scale;
    const bool inside = x >= min && x < max;
    return inverted ? inside : ! inside;
}

Step makeBypassStep (juce::WeakReference<NodeBase> node, BypassDecision decision)
{
    return [node, decision] (double v)
    {
        // The node may go while a macro still holds this chain: then nothing happens.
        if (auto* n = node.get())
            n->requestBypass (decision.shouldBypass (v));
    };
}

void renameConnectionTarget (juce::ValueTree& tree, const juce::String& oldId, const juce::String& newId, juce::UndoManager* um)
{
    if (tree.hasType (PropertyIds::Connection) && tree.getProperty (PropertyIds::NodeId).toString() == oldId)
        tree.setProperty (PropertyIds::NodeId, newId, um);
}
} // namespace vennet::connection
