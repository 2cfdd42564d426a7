#pragma once

#include "dsp/blocks/DelayLine.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/ParameterData.h"

namespace vennet::fx
{
/** The DSP object of the node "haas": places a stereo signal by delaying one channel by up to
    20 ms ("Position" -1 to 1: above 0 delays the left channel, below 0 the right one), in whole
    samples (at most 2047) and without crossfade, so a change jumps. Only blocks and frames of
    exactly two channels are processed; others pass and the lines do not advance. NV is 1 (mono)
    or 256 (two lines per voice of a polyphonic network, about 4 MB held inline, so they exist
    from the node's creation on).

    Owned by value by its node. Threads: the setter runs where the node delivers its parameter
    values, which is the rendering thread (or under the network lock) once the node renders, so
    the lines take no lock of their own. Prepare under the network lock, block, frame and reset on
    the rendering thread. Nothing allocates. */
template <int NV>
class haas_impl : public OvraDspBase
{
public:
    using Line = ovra::DelayLine<2048, juce::DummyCriticalSection>;

    haas_impl() = default;
    ~haas_impl() override = default;

    static juce::Identifier getStaticId() { return "haas"; }

    void addParameters (ParameterDataArray& data) override;
    void prepare (PrepareSpecs specs) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** The setter of "Position": held at -1 to 1 (an infinite value too), then both delays of
        the addressed voices. NaN changes nothing. */
    void setPosition (double p) noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    double getPosition() const noexcept { return position; }
    Line& getLine (int channel, int voice) noexcept { return (channel == 0 ? left : right)[voice]; }

private:
    /** Both lines' delays from the stored position: the voice being rendered only, or every
        voice outside voice rendering (chosen on the left store). */
    void applyPosition() noexcept;

    double position = 0.0;
    PerVoiceData<Line, NV> left, right;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (haas_impl)
};

extern template class haas_impl<1>;
extern template class haas_impl<256>;
} // namespace vennet::fx
