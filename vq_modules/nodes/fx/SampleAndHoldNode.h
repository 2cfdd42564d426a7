#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"

namespace vennet::fx
{
/** The DSP object of the node "sampleandhold": takes the current sample of every channel and
    holds it for "Counter" further samples (1 to 44100), lowering the effective sample rate.
    Sampling points fall at the same samples whatever the block size, and frames give what blocks
    give. At most 16 channels are held; further channels pass unchanged. NV is 1 (mono) or 256
    (a hold per voice of a polyphonic network).

    Owned by value by its node. Threads: the setter runs where the node delivers its parameter
    values, prepare under the network lock, block, frame and reset on the rendering thread.
    Nothing allocates. */
template <int NV>
class sampleandhold_impl : public OvraDspBase
{
public:
    static constexpr int maxChannels = 16;

    /** The hold state of one voice. */
    struct Data
    {
        int holdFactor = 1;
        int countdown = 0; // samples left until the next sampling point
        float values[maxChannels] {};
    };

    sampleandhold_impl() = default;
    ~sampleandhold_impl() override = default;

    static juce::Identifier getStaticId() { return "sampleandhold"; }

    void addParameters (ParameterDataArray& data) override;
    void prepare (PrepareSpecs specs) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** The setter of "Counter": rounded (halves to even) and held at 1 to 44100; takes effect at
        the next sampling point. NaN changes nothing. */
    void setCounter (double v) noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    Data& getData (int voice) noexcept { return holds[voice]; }

private:
    PerVoiceData<Data, NV> holds;
    int channelCount = maxChannels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (sampleandhold_impl)
};

extern template class sampleandhold_impl<1>;
extern template class sampleandhold_impl<256>;
} // namespace vennet::fx
