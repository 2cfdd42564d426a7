#pragma once

#include "vq_modules/nodes/containers/BypassSwitchedContainer.h"

namespace vennet
{
/** "container.fix<N>_block" (N = 8, 16, 32, 64, 128, 256): runs its children on consecutive
    pieces of at most N samples of each block, in place, so that they are prepared for N samples
    and never get more, whatever the enclosing block size. No latency, nothing carried over: a
    block of k * N + r samples gives k pieces of N and one of r. The pieces carry no events (they
    reach the children through handleEvent); a block shorter than N is processed whole with them.
    At most 16 channels.

    Bypassed, the children are prepared with the enclosing block size and process whole blocks
    with their events. A frame is processed as a one-sample block. */
template <int N>
class FixedBlockNode : public BypassSwitchedContainer
{
public:
    static_assert (N == 8 || N == 16 || N == 32 || N == 64 || N == 128 || N == 256, "a fixed block of 8 to 256 samples");

    FixedBlockNode (DspNetwork* network, const juce::ValueTree& data) : BypassSwitchedContainer (network, data) {}

    /** "fix<N>_block". */
    static juce::Identifier getStaticId() { return juce::String ("fix") + juce::String (N) + "_block"; }

    /** Rendering thread. */
    void process (ProcessBlockData& d) override
    {
        if (isSwitchedOff())
            serialProcessor.process (d);
        else
            serialProcessor.processFixedBlocks<N> (d);
    }

    /** The frame as a one-sample block through process (whole, since it is shorter than N). */
    void processFrame (float* frame, int numChannels) override { NodeBase::processFrame (frame, numChannels); }

    /** N, or the enclosing block size while bypassed. */
    int getPreparedBlockSize() const override { return isSwitchedOff() ? getStoredBlockSize() : N; }
};

extern template class FixedBlockNode<8>;
extern template class FixedBlockNode<16>;
extern template class FixedBlockNode<32>;
extern template class FixedBlockNode<64>;
extern template class FixedBlockNode<128>;
extern template class FixedBlockNode<256>;
} // namespace vennet
