/*
 * Sets up a maths node's parameter, stores its operand and reports results that are not finite.
 * addParameters publishes the parameter whose callback leads to setValue, which writes the atomic
 * slots that processing reads. initialise gives the operations that can yield non-finite results a
 * reporter, which processing triggers after zeroing such samples.
 */
#include "vq_modules/nodes/math/OpNode.h"

#include "nodegraph/core/DspNetwork.h"

#include <cmath>
#include <limits>

namespace vennet::math
{
template <class Op, int NV>
void OpNode<Op, NV>::addParameters (ParameterDataArray& data)
{
    // One definition for every operation, also those that never read the operand.
    ParameterData p ("Value", juce::NormalisableRange<double> (0.0, 1.0, 0.01));
    p.setDefaultValue (Op::defaultValue);
    // Stored networks invert (-1) and amplify (8) with it; +-16, the span audio is held to,
    // keeps every operation's result finite.
    p.setAcceptedRange (-16.0, 16.0);
    // The callback holds a bare this pointer, so it must not be called once this object is gone.
    p.setCallback ([this] (double v) { setValue (v); });
    data.add (std::move (p));
}

template <class Op, int NV>
void OpNode<Op, NV>::initialise (NodeBase* n)
{
    // Set before the early return below, so a repeated call still redirects the existing
    // reporter's message to the new node.
    node = n;

    // For the other operations reporter stays null and this block is not compiled in.
    if constexpr (mayGiveNonFinite)
    {
        auto* network = n != nullptr ? n->getRootNetwork() : nullptr;

        if (network == nullptr || reporter != nullptr)
            return;

        reporter = std::make_unique<ovra::LockFreeUpdater> (network->getUIUpdater());
        // The text is built here, so the processing code only has to send a notification. The
        // count is a running total that prepare does not clear.
        reporter->callback = [this]
        {
            auto* owner = node.get();
            auto* net = owner != nullptr ? owner->getRootNetwork() : nullptr;

            if (net != nullptr)
                net->log (owner->readId() + ": " + Op::name + " gave " + juce::String (numNonFinite.load())
                          + " samples that are no finite number (no real or finite result); they play as 0");
        };
    }
}

template <class Op, int NV>
void OpNode<Op, NV>::setValue (double v) noexcept
{
    // Checked before the conversion: a double beyond the float range has no float value.
    if (! std::isfinite (v) || std::abs (v) > (double) std::numeric_limits<float>::max())
        return;

    // Converted once, so every slot written gets the identical float.
    const float f = (float) v;
    operand.forCurrentOrAll ([f] (std::atomic<float>& slot) { slot.store (f, std::memory_order_relaxed); });
}

// The member functions defined above are compiled only for the forms listed here; a new operation
// needs its line here and a matching extern line in the header.
template class OpNode<Operations::mul, 1>;
template class OpNode<Operations::add, 1>;
template class OpNode<Operations::sub, 1>;
template class OpNode<Operations::div, 1>;
template class OpNode<Operations::tanh, 1>;
template class OpNode<Operations::clip, 1>;
template class OpNode<Operations::clear, 1>;
template class OpNode<Operations::sin, 1>;
template class OpNode<Operations::pi, 1>;
template class OpNode<Operations::sig2mod, 1>;
template class OpNode<Operations::abs, 1>;
template class OpNode<Operations::square, 1>;
template class OpNode<Operations::sqrt, 1>;
template class OpNode<Operations::pow, 1>;
// Per-voice forms exist only for operations that read the operand; pow reads it too but has just
// the one-voice form.
template class OpNode<Operations::mul, 256>;
template class OpNode<Operations::add, 256>;
template class OpNode<Operations::sub, 256>;
template class OpNode<Operations::div, 256>;
template class OpNode<Operations::tanh, 256>;
template class OpNode<Operations::clip, 256>;
} // namespace vennet::math
