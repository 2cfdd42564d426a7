#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"

namespace vennet::fx
{
/** Quantises n values in place to steps of 2^-bitDepth, each to the middle of its step:
    ceil (c x) d - d / 2 with c = 2^bitDepth and d = 1 / c, in single precision. Four values at a
    time, then the rest one by one with the same arithmetic, so the result never depends on n. */
void bitcrushSpan (float* data, int numValues, float bitDepth) noexcept;

/** The DSP object of the node "bitcrush": every sample of every channel through bitcrushSpan
    with the bit depth "Bit Depth" (held at 1 to 16). No signal state. NV is 1 (mono) or 256 (a
    bit depth per voice of a polyphonic network).

    Owned by value by its node. Threads: the setter runs where the node delivers its parameter
    values, block and frame on the rendering thread. Nothing allocates. */
template <int NV>
class bitcrush_impl : public OvraDspBase
{
public:
    bitcrush_impl();
    ~bitcrush_impl() override = default;

    static juce::Identifier getStaticId() { return "bitcrush"; }

    void addParameters (ParameterDataArray& data) override;
    void prepare (PrepareSpecs specs) override { bitDepths.prepare (specs.voiceIndex); }
    bool isPolyphonic() const override { return NV > 1; }

    /** The setter of "Bit Depth": held at 1 to 16, fractions kept; NaN changes nothing. */
    void setBitDepth (double v) noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept {}

    float getBitDepth (int voice) const noexcept { return bitDepths[voice]; }

private:
    PerVoiceData<float, NV> bitDepths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (bitcrush_impl)
};

extern template class bitcrush_impl<1>;
extern template class bitcrush_impl<256>;
} // namespace vennet::fx
