#pragma once

#include "nodegraph/export/HardcodedBase.h"
#include "vq_modules/nodes/core/GainNode.h"
#include "vq_modules/nodes/core/OscillatorNode.h"
#include "vq_modules/nodes/core/PeakNode.h"
#include "vq_modules/nodes/math/OpNode.h"
#include "vq_modules/nodes/meta/CompiledWrappers.h"

namespace vennet::meta::tremolo_impl
{
/** The compiled tremolo "tremolo": an input gain ("mul", 4.04), then a sine at one eighth of the
    rate whose value, through two peak sources, drives a gain on both channels ("Mono Amount") and
    an opposed pair on the left and right channel ("Stereo Amount", an auto-panner). Raising the
    stereo amount fades the mono modulation out: the mono depth is "Mono Amount" x (1 - "Stereo
    Amount").

    Blocks run the oscillator on a control block of block size / 8 samples and send each peak's
    largest value of that block; a block shorter than 8 samples keeps the values sent last. Frames
    update the modulation every eighth frame (at once after a reset). The left and right stage
    works on two channels: a missing second channel is read as 0 and never written.

    Threads: built on the thread that builds the node; parameter callbacks run where the node
    hands values on and only set atomics of the inner objects. Nothing allocates after prepare. */
class instance : public hardcoded_pimpl
{
public:
    using Mul = math::OpNode<math::Operations::mul, 1>;
    using Sig2Mod = math::OpNode<math::Operations::sig2mod, 1>;
    using Oscillator = core::oscillator_impl<1>;
    using Peak = wrap::mod<core::peak>;
    using Gain = core::gain_impl<1>;

    /** Control samples per audio sample of the modulation chain. */
    static constexpr int controlRateDivider = 8;

    static juce::Identifier getStaticId() { return "tremolo"; }

    instance();

    void addParameters (ParameterDataArray& data) override;
    void initialise (NodeBase* node) override;
    void prepare (PrepareSpecs specs) override;
    void handleEvent (ovra::OvraEvent& e) override;

    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    juce::String getSnippetText() const override;

    /** The inner objects (tests, benchmarks). */
    Mul& getInput() noexcept;
    Oscillator& getOscillator() noexcept;
    Mul& getStereoDepth() noexcept;
    Peak& getStereoPeak() noexcept;
    Mul& getMonoDepth() noexcept;
    Peak& getMonoPeak() noexcept;
    Gain& getMonoGain() noexcept;
    Gain& getLeftGain() noexcept;
    Gain& getRightGain() noexcept;

    /** Frames left before the frame path updates the modulation again. */
    int getFrameCounter() const noexcept;

private:
    struct Objects;
    Objects& objects() const noexcept;

    /** The oscillator and both peak branches on n control samples. */
    void runModulation (int n) noexcept;

    /** The same for one control value, as the frame path does every eighth frame. */
    void runModulationFrame() noexcept;

    /** The input factor and the three gains on a block of two channels, in one pass. */
    void processStereo (ProcessBlockData& d) noexcept;
};
} // namespace vennet::meta::tremolo_impl
