#pragma once

#include "dsp/blocks/DownsampledSmoother.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/core/ModValue.h"

namespace vennet
{
namespace core
{
/** The DSP object of the node "smoother", a modulation source: a one-pole low-pass over the
    first channel ("SmoothingTime" ms) whose value the node sends to its targets. Blocks leave
    the audio as it is; frames replace the first channel's sample by the smoothed value. A reset,
    and a note-on with "UseMidi" on, snap the voice's smoother to "DefaultValue". NV is 1 (mono)
    or 256 (one smoother per voice).

    A new "DefaultValue" only arms the smoother's reset ramp while smoothing is on, so the sent
    value does not move until the next reset or note-on.

    Owned by value by its node. Threads: setters where the node delivers values (they take the
    smoothers' spin locks); prepare under the network lock; block, frame, event and reset on the
    rendering thread. Nothing allocates. */
template <int NV>
class smoother_impl : public OvraDspBase
{
public:
    static constexpr int NumVoices = NV;
    static constexpr bool emitsModulation = true;

    using Smoother = ovra::DownsampledSmoother<1>;

    smoother_impl() = default;

    static juce::Identifier getStaticId() { return "smoother"; }

    void initialise (NodeBase* n) override { useMidi.initialise (n, this); }
    void addParameters (ParameterDataArray& data) override;
    int getDisplayHeight() const override { return 25; }

    /** The drag handle (ModulationSourceDisplays.h). Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

    void prepare (PrepareSpecs specs) override;
    void handleEvent (ovra::OvraEvent& e) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** NaN changes nothing. */
    void setDefaultValue (double v);

    /** Milliseconds; NaN changes nothing, negative times switch smoothing off. */
    void setSmoothingTime (double milliseconds);

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    /** The voice's value once after each block or frame, and after a reset or note-on only if
        a block or frame left one waiting. */
    bool handleModulation (double& v) noexcept { return output.get().getChangedValue (v); }

    Smoother& getSmoother (int voice) noexcept { return smoothers[voice]; }

private:
    NodePropertyT<bool> useMidi { "UseMidi", true };
    double smoothingTime = 100.0;
    float defaultValue = 0.0f;
    PerVoiceData<Smoother, NV> smoothers;
    PerVoiceData<ModValue, NV> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (smoother_impl)
};

extern template class smoother_impl<1>;
extern template class smoother_impl<256>;
} // namespace core
} // namespace vennet
