#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_core/notification/updaters/LockFreeUpdater.h"
#include "vq_modules/nodes/math/MathOperations.h"

#include <atomic>
#include <memory>
#include <type_traits>

namespace vennet::math
{
/** The DSP object of a maths node: applies the operation Op (one of math::Operations) to every
    sample in place, with the node's one parameter "Value" (0 ... 1, step 0.01, default the
    operation's) as the operand. NV is 1 (mono) or 256: one operand per voice, so that a
    modulation inside voice rendering changes only the voice being rendered.

    Owned by value by its node (or by a compiled network). Threads: setValue runs where the node
    delivers its parameter value (the renderer, or the building thread before the first prepare);
    prepare under the network lock; block, frame and reset on the rendering thread. The operand
    is one atomic float per voice (relaxed: a block sees the old or the new operand, and a
    compiled network may set it from the message thread while a block renders). Nothing
    allocates. */
template <class Op, int NV>
class OpNode : public OvraDspBase
{
public:
    using Operation = Op;
    static constexpr int NumVoices = NV;

    /** Every voice starts at the operation's default. */
    OpNode() noexcept
    {
        for (int i = 0; i < NV; ++i)
            operand[i].store ((float) Op::defaultValue, std::memory_order_relaxed);
    }

    static juce::Identifier getStaticId() { return Op::name; }

    void addParameters (ParameterDataArray& data) override;

    /** Attaches the network's voice index: from now on a value set outside voice rendering
        reaches every voice (before, only the first). A later non-finite result is named again. */
    void prepare (PrepareSpecs specs) override
    {
        operand.prepare (specs.voiceIndex);
        reported.store (false, std::memory_order_relaxed);
    }

    /** Remembers the node, whose network's console names results that are no finite number. */
    void initialise (NodeBase* n) override;

    bool isPolyphonic() const override { return NV > 1; }

    /** The setter of "Value": into the current voice inside voice rendering, else into every
        voice (only the first before prepare). A value that is no finite float (NaN, an
        infinity, or beyond the float range) is refused and the operand keeps what it had, so
        a script or a connection cannot turn a finite signal non-finite through it. */
    void setValue (double v) noexcept;

    /** Rendering thread. The square root of a negative sample, or a power that has no real or
        finite value, plays as 0: only that sample, not the block, and the console says so once
        per prepare. */
    void process (ProcessBlockData& d) noexcept
    {
        Op::applyToBlock (d, getCurrentOperand());

        if constexpr (mayGiveNonFinite)
            for (int c = 0; c < d.numChannels; ++c)
                zeroNonFinite (d.data[c], d.numSamples);
    }

    void processFrame (float* frame, int numChannels) noexcept
    {
        Op::applyToFrame (frame, numChannels, getCurrentOperand());

        if constexpr (mayGiveNonFinite)
            zeroNonFinite (frame, numChannels);
    }

    /** Samples played as 0 because the operation gave no finite number (tests). */
    int getNumNonFiniteResults() const noexcept { return numNonFinite.load(); }

    /** The operation keeps nothing between calls. */
    void reset() noexcept {}

    /** The operand processing uses now: the voice at the low eight bits of the network's voice
        index (no voice rendering, -1, reads the last slot), the first before prepare. No thread
        test: the renderer's read is the same wherever it runs. */
    float getCurrentOperand() const noexcept
    {
        const auto* index = operand.getVoiceIndexSource();
        const auto& slot = index == nullptr ? operand[0] : operand[index->load (std::memory_order_relaxed)];
        return slot.load (std::memory_order_relaxed);
    }

    /** The operand of one voice (tests and displays). */
    float getOperand (int voice) const noexcept { return operand[voice].load (std::memory_order_relaxed); }

private:
    static constexpr bool mayGiveNonFinite = std::is_same_v<Op, Operations::sqrt> || std::is_same_v<Op, Operations::pow>;

    void zeroNonFinite (float* x, int n) noexcept
    {
        int found = 0;

        for (int i = 0; i < n; ++i)
        {
            if (! std::isfinite (x[i]))
            {
                x[i] = 0.0f;
                ++found;
            }
        }

        if (found == 0)
            return;

        numNonFinite.fetch_add (found, std::memory_order_relaxed);

        if (reporter != nullptr && ! reported.exchange (true, std::memory_order_relaxed))
            reporter->sendPooledChangeMessage();
    }

    PerVoiceData<std::atomic<float>, NV> operand;
    std::atomic<int> numNonFinite { 0 };
    std::atomic<bool> reported { false };
    std::unique_ptr<ovra::LockFreeUpdater> reporter;
    juce::WeakReference<NodeBase> node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpNode)
};

// The fourteen one-voice forms and the six operations that also have a form per voice.
extern template class OpNode<Operations::mul, 1>;
extern template class OpNode<Operations::add, 1>;
extern template class OpNode<Operations::sub, 1>;
extern template class OpNode<Operations::div, 1>;
extern template class OpNode<Operations::tanh, 1>;
extern template class OpNode<Operations::clip, 1>;
extern template class OpNode<Operations::clear, 1>;
extern template class OpNode<Operations::sin, 1>;
extern template class OpNode<Operations::pi, 1>;
extern template class OpNode<Operations::sig2mod, 1>;
extern template class OpNode<Operations::abs, 1>;
extern template class OpNode<Operations::square, 1>;
extern template class OpNode<Operations::sqrt, 1>;
extern template class OpNode<Operations::pow, 1>;
extern template class OpNode<Operations::mul, 256>;
extern template class OpNode<Operations::add, 256>;
extern template class OpNode<Operations::sub, 256>;
extern template class OpNode<Operations::div, 256>;
extern template class OpNode<Operations::tanh, 256>;
extern template class OpNode<Operations::clip, 256>;
} // namespace vennet::math
