#pragma once

#include "vq_modules/nodes/containers/BypassSwitchedContainer.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace vennet
{
/** "container.oversample<N>x" (N = 2, 4, 8, 16): runs its children at N times the rate. Each
    block is up-sampled by JUCE's oversampler (log2 N half-band polyphase IIR stages, maximum
    quality off), the children process the long block one after another, and the result is
    filtered and decimated back into the block in place. The long block carries no events (they
    reach the children through handleEvent). The filters' latency is neither reported nor
    compensated. At most 16 channels; further channels pass unchanged.

    Bypassed, the children are prepared at the enclosing rate and block size and process whole
    blocks with their events; the oversampler is neither built nor destroyed.

    The oversampler is built for the channel count and block size of the last prepare that ran
    un-bypassed, outside the network lock where the caller does not hold it already, and swapped
    in under it, so a renderer sees the old one or the new one, never a half-built one; the old
    one is destroyed after the lock is released. A block longer than the prepared block size runs
    in pieces of that size (the oversampler's buffers hold no more); one with more channels than
    it was built for passes unchanged and is counted.

    Owned by the network. prepare: message or script thread; process, frames, events and resets:
    rendering thread, without allocation. */
template <int N>
class OversampleNode : public BypassSwitchedContainer
{
public:
    static_assert (N == 2 || N == 4 || N == 8 || N == 16, "a factor of 2, 4, 8 or 16");

    using Oversampler = juce::dsp::Oversampling<float>;

    /** log2 N: the number of 2x stages. */
    static constexpr int numStages = N == 2 ? 1 : N == 4 ? 2 : N == 8 ? 3 : 4;

    OversampleNode (DspNetwork* network, const juce::ValueTree& data);
    ~OversampleNode() override;

    /** "oversample<N>x". */
    static juce::Identifier getStaticId() { return juce::String ("oversample") + juce::String (N) + "x"; }

    /** Prepares and resets the children (at N times the rate and block size unless bypassed);
        un-bypassed, puts a new oversampler for the specs in place of the old one. */
    void prepare (PrepareSpecs specs) override;

    /** Rendering thread, no allocation. */
    void process (ProcessBlockData& d) override;

    /** The frame as a one-sample block, up-sampled to N samples. */
    void processFrame (float* frame, int numChannels) override { NodeBase::processFrame (frame, numChannels); }

    /** The oversampler's filter state (when it is ready), then every child. */
    void reset() override;

    /** N times the enclosing block size, or that size while bypassed. */
    int getPreparedBlockSize() const override;

    /** N times the enclosing rate, or that rate while bypassed. */
    double getPreparedSampleRate() const override;

    /** The oversampler in use (null before the first un-bypassed prepare). */
    const Oversampler* getOversampler() const noexcept { return oversampler.get(); }

    /** The block size the oversampler was made ready for (0: not ready, blocks pass untouched). */
    int getOversamplerBlockSize() const noexcept { return readyBlockSize; }

    /** Blocks that passed unchanged because they had more channels than the oversampler. */
    int getNumUnfitBlocks() const noexcept { return numUnfitBlocks.load(); }

private:
    bool canPrepareAgain() const override { return getStoredBlockSize() != 0 && getStoredSampleRate() != 0.0; }

    /** Up-samples numSamples samples of the channels from start, runs the children on the long
        block and writes the down-sampled result back. */
    void processPiece (float* const* channels, int numChannels, int start, int numSamples) noexcept;

    juce::CriticalSection* const lock;
    std::unique_ptr<Oversampler> oversampler;
    int readyBlockSize = 0, readyChannels = 0;
    std::atomic<int> numUnfitBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE (OversampleNode)
};

extern template class OversampleNode<2>;
extern template class OversampleNode<4>;
extern template class OversampleNode<8>;
extern template class OversampleNode<16>;
} // namespace vennet
