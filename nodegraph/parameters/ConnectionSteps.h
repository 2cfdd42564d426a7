#pragma once

#include "nodegraph/parameters/ConnectionBase.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace tumo
{
class JitExpression;
}

namespace vennet::connection
{
/** One of the small functions a macro connection or a modulation target chains into the value
    path of its target. Each step does one thing with the value and hands the result to the next;
    the chain is built on the thread that edits the trees and holds copies of what it needs
    (ranges, flags, the next step, the target), never a pointer into a tree or to the connection
    object. Calling a chain allocates nothing and takes no lock, so it may run on the audio thread.

    A step holds any callable of one double (shared by its copies) and calls it through one
    function pointer with the value itself: std::function hands its argument on by reference,
    which puts every value through memory on its way into the chain. An empty step does nothing. */
class Step
{
public:
    Step() = default;
    Step (std::nullptr_t) noexcept {}

    /** Holds f; an empty std::function or a null function pointer makes an empty step. */
    template <typename F,
              typename = std::enable_if_t<! std::is_same_v<std::decay_t<F>, Step> && ! std::is_same_v<std::decay_t<F>, std::nullptr_t>
                                          && std::is_invocable_v<const std::decay_t<F>&, double>>>
    Step (F&& f)
    {
        using T = std::decay_t<F>;

        if constexpr (std::is_pointer_v<T> || IsFunction<T>::value)
            if (! static_cast<bool> (f))
                return;

        object = std::make_shared<const T> (std::forward<F> (f));
        call = &invoke<T>;
        type = &typeTag<T>;
    }

    void operator() (double v) const
    {
        if (call != nullptr)
            call (object.get(), v);
    }

    explicit operator bool() const noexcept { return call != nullptr; }

    /** The held callable when it is a T, else null. */
    template <typename T>
    const T* target() const noexcept
    {
        return type == &typeTag<T> ? static_cast<const T*> (object.get()) : nullptr;
    }

private:
    template <typename T>
    struct IsFunction : std::false_type
    {
    };

    template <typename R, typename... Args>
    struct IsFunction<std::function<R (Args...)>> : std::true_type
    {
    };

    template <typename T>
    static void invoke (const void* f, double v)
    {
        (*static_cast<const T*> (f)) (v);
    }

    // One address per held type, for target (functions of equal code may share one).
    template <typename T>
    static inline const char typeTag = 0;

    std::shared_ptr<const void> object;
    void (*call) (const void*, double) = nullptr;
    const void* type = nullptr;
};

/** The operation code of an "OpType" text: "SetValue" 0, "Multiply" 1, "Add" 2; any other text
    keeps current. */
int selectOperation (const juce::String& opTypeText, int current) noexcept;

/** The per-voice operation of a code on the target: SetValue (and any unknown code) the base
    value, Multiply the multiplier, Add the offset, each of the current voice's record or of every
    record outside voice rendering. The setter hears a changed result (SetValue in a single record:
    every value); a value or result that is not finite is refused and the record keeps its last
    result. Any thread; no allocation, no lock. */
void applyOperation (NodeBase::Parameter& target, int operation, double v) noexcept;

/** The last step: the target's per-voice operation; SetValue also stores the value into the
    parameter's "Value" at the next pooled update unless the parameter is a modulation target. */
Step makeOperationStep (NodeBase::Parameter::Ptr target, int operation);

/** The converter, range and inversion steps before next ("Identity" or none: the range and the
    inversion, no step at all for 0..1 skew 1 not inverted; "SubtractFromOne": 1 - v clamped to
    0..1, then the range; the other converters alone; an unknown converter: next itself). The
    range maps by its numbers (a connection's range has no mapping functions of its own). With an
    operation step as next, the conversion and the operation are one function object, and the
    target's record is updated inside its call. */
Step makeConversionSteps (const juce::Identifier& converter, const juce::NormalisableRange<double>& range,
                          bool inverted, Step next);

/** The expression step: next of the expression's value of v (v itself while the expression has
    no compiled function); next alone without an expression. */
Step makeExpressionStep (juce::ReferenceCountedObjectPtr<tumo::JitExpression> expression, Step next);

/** The macro's setter: v normalised through the macro's range (unless that is 0..1 skew 1,
    clamped to 0..1) to every connection's chain in order. Empty (nothing to call) without
    connections. */
std::function<void (double)> makeFanOut (const juce::NormalisableRange<double>& macroRange, std::vector<Step> connections);

/** The decision of a connection that switches a node's bypass instead of driving a parameter. */
struct BypassDecision
{
    /** min = range start, max = the larger of range end and start, scale = the macro's range end
        held within 1 … 9000. */
    static BypassDecision fromRanges (const juce::NormalisableRange<double>& connectionRange, double macroRangeEnd, bool inverted) noexcept;

    /** Inside is min <= v * scale < max (a NaN is outside); bypassed when outside, or when
        inside for an inverted connection. */
    bool shouldBypass (double v) const noexcept;

    double min = 0.0;
    double max = 1.0;
    double scale = 1.0;
    bool inverted = false;
};

/** The bypass step: decides for the node while it exists and hands a changed decision to it
    (the tree is written later on the message thread). */
Step makeBypassStep (juce::WeakReference<NodeBase> node, BypassDecision decision);

/** The rename step of one tree of a walk: a "Connection" whose "NodeId" is oldId names newId
    afterwards (through um). Never ends the walk. */
void renameConnectionTarget (juce::ValueTree& tree, const juce::String& oldId, const juce::String& newId, juce::UndoManager* um);
} // namespace vennet::connection
