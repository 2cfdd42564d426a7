#pragma once

#include "vq_modules/nodes/containers/BypassSwitchedContainer.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vennet
{
/** "container.frame<N>_block" (N = 1, 2): runs its children one sample at a time on a frame of
    exactly N values, so that they are prepared for blocks of one sample. Each frame is read from
    the block's first N channels, passed through every child's frame path in order and written
    back; further channels pass unchanged. A block with fewer than N channels gets the missing
    elements from spare channels that start at zero in every block and whose results are thrown
    away. The children receive no events through this path (only through handleEvent).

    Bypassed, the children are prepared with the enclosing block size and process whole blocks
    with their events. */
template <int N>
class SingleSampleBlock : public BypassSwitchedContainer
{
public:
    static_assert (N == 1 || N == 2, "a frame of one or two channels");

    SingleSampleBlock (DspNetwork* network, const juce::ValueTree& data);
    ~SingleSampleBlock() override;

    /** "frame<N>_block". */
    static juce::Identifier getStaticId() { return juce::String ("frame") + juce::String (N) + "_block"; }

    /** Prepares the children, then sizes the spare channels: N minus the specs' channels, of the
        enclosing block size; none (memory released) when the specs have N channels or more.
        Takes the network lock. */
    void prepare (PrepareSpecs specs) override;

    /** Rendering thread, no allocation. A block longer than the spare channels is run in pieces
        of their length; one that needs more spare channels than the last prepare made (fewer
        channels than prepared, or no prepared block size) passes unchanged and is counted. */
    void process (ProcessBlockData& d) override;

    /** Hands the children a frame of N values whatever the count given: a shorter frame is run
        through a copy whose missing values are 0, and only the given values are written back. */
    void processFrame (float* frame, int numChannels) override;

    /** 1, or the enclosing block size while bypassed. */
    int getPreparedBlockSize() const override { return isSwitchedOff() ? getStoredBlockSize() : 1; }

    /** The class text ends its identity lines saying that it is no modulation source. */
    juce::String emitCppClass (CppSection section) override { return emitCppClassOfSignalContainer (section); }

    int getNumSpareChannels() const noexcept { return spareChannels.getNumChannels(); }
    int getSpareLength() const noexcept { return spareChannels.getNumSamples(); }

    /** Blocks that passed unchanged for want of spare channels. */
    int getNumUnfitBlocks() const noexcept { return numUnfitBlocks.load(); }

private:
    /** The frame loop over numSamples samples of the channel table. */
    void processFrames (float* const* table, int numSamples) noexcept;

    juce::AudioBuffer<float> spareChannels;
    std::atomic<int> numUnfitBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE (SingleSampleBlock)
};

extern template class SingleSampleBlock<1>;
extern template class SingleSampleBlock<2>;
} // namespace vennet
