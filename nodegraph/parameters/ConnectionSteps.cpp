#include "nodegraph/parameters/ConnectionSteps.h"

#include "jit/compiler/NodeCallbacks.h"
#include "nodegraph/parameters/ConversionSteps.h"
#include "nodegraph/parameters/ParameterData.h"

#include <cmath>

namespace vennet::connection
{
int selectOperation (const juce::String& t, int current) noexcept
{
    if (t == PropertyIds::SetValue.toString())
        return ConnectionBase::SetValue;

    if (t == PropertyIds::Add.toString())
        return ConnectionBase::Add;

    if (t == PropertyIds::Multiply.toString())
        return ConnectionBase::Multiply;

    return current;
}

void applyOperation (NodeBase::Parameter& target, int operation, double v) noexcept
{
    switch (operation)
    {
        case ConnectionBase::Multiply: target.setMultiplier (v); break;
        case ConnectionBase::Add: target.setOffset (v); break;
        default: target.storeVoiceValue (v); break;
    }
}

namespace
{
// The operation steps as types of their own, so that the conversion before one composes with it
// into one function object, and the record's update runs inside that object's call. Forced
// inline: left to itself the compiler keeps the record's write out of line, a second call for
// every value on top of the chain's one.
struct MultiplyStep
{
    NodeBase::Parameter::Ptr target;
    forcedinline void operator() (double v) const { target->setMultiplier (v); }
};

struct AddStep
{
    NodeBase::Parameter::Ptr target;
    forcedinline void operator() (double v) const { target->setOffset (v); }
};

// The store is deferred to the message thread and skipped for modulation targets.
struct SetValueStep
{
    NodeBase::Parameter::Ptr target;
    forcedinline void operator() (double v) const { target->setValueAndStoreAsync (v); }
};
} // namespace

Step makeOperationStep (NodeBase::Parameter::Ptr target, int operation)
{
    if (target == nullptr)
        return {};

    // The operation is chosen here, once, not for every value.
    if (operation == ConnectionBase::Multiply)
        return MultiplyStep { target };

    if (operation == ConnectionBase::Add)
        return AddStep { target };

    return SetValueStep { target };
}

Step makeConversionSteps (const juce::Identifier& converter, const juce::NormalisableRange<double>& range, bool inverted, Step next)
{
    // A known operation is composed with the conversion into one function object.
    if (const auto* op = next.target<AddStep>())
        return conversion::wrapWithConversion<Step, conversion::PlainRange> (converter, *op, range, inverted);

    if (const auto* op = next.target<MultiplyStep>())
        return conversion::wrapWithConversion<Step, conversion::PlainRange> (converter, *op, range, inverted);

    if (const auto* op = next.target<SetValueStep>())
        return conversion::wrapWithConversion<Step, conversion::PlainRange> (converter, *op, range, inverted);

    return conversion::wrapWithConversion<Step, conversion::PlainRange> (converter, std::move (next), range, inverted);
}

Step makeExpressionStep (juce::ReferenceCountedObjectPtr<tumo::JitExpression> expression, Step next)
{
    if (expression == nullptr)
        return next;

    // getValue passes v unchanged while there is no compiled function.
    return [expression, next] (double v) { next (expression->getValue (v)); };
}

std::function<void (double)> makeFanOut (const juce::NormalisableRange<double>& macroRange, std::vector<Step> connections)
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
