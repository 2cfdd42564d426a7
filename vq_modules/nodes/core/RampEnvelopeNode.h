#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "nodegraph/parameters/ParameterData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace vennet::core
{
/** The DSP object of the node "ramp_envelope": a gate envelope that multiplies every channel by a
    gain moving linearly between 0 and 1 over "Ramp Time" ms. The gate follows "Gate" (above 0.5
    opens) or, with the property "UseMidi" on, note-on and note-off. After each block it reports
    in the block's isSilent whether its gain rests at 0. Frames pass unchanged. NV is 1 (mono) or
    256 (one gain per voice of a polyphonic network).

    Owned by value by its node. Threads: the setters run where the node delivers its parameter
    values (the renderer, or the building thread before the first prepare), prepare under the
    network lock, block, frame, event and reset on the rendering thread. Nothing allocates. */
template <int NV>
class ramp_envelope_impl : public OvraDspBase
{
public:
    using Gain = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    ramp_envelope_impl();
    ~ramp_envelope_impl() override;

    static juce::Identifier getStaticId() { return "ramp_envelope"; }

    void initialise (NodeBase* n) override;
    void addParameters (ParameterDataArray& data) override;
    void prepare (PrepareSpecs specs) override;
    void handleEvent (ovra::OvraEvent& e) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** The setter of "Gate": above 0.5 opens, anything else (NaN too) closes; only the gain of
        the voice being rendered (the first one outside voice rendering). */
    void setGate (double v) noexcept;

    /** The setter of "Ramp Time" in ms: once prepared, the addressed gains get the new ramp
        length and a running ramp jumps to its target. Negative counts as 0, NaN changes nothing. */
    void setRampTime (double milliseconds) noexcept;

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float*, int) noexcept {}
    void reset() noexcept;

    /** The gain of the voice being rendered (the first outside voice rendering), or of a voice. */
    Gain& getGain() noexcept { return gains.get(); }
    Gain& getGain (int voice) noexcept { return gains[voice]; }

private:
    int getRampLength() const noexcept;

    NodePropertyT<bool> useMidi { PropertyIds::UseMidi, true };
    double rampTime = 0.01; // seconds
    /** "Gate" as last set (above 0.5): a reset leaves such a gate open. */
    std::atomic<bool> gateParameterOpen { false };
    double sampleRate = 0.0;
    PerVoiceData<Gain, NV> gains;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ramp_envelope_impl)
};

extern template class ramp_envelope_impl<1>;
extern template class ramp_envelope_impl<256>;
} // namespace vennet::core
