#pragma once

#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "nodegraph/parameters/NodeProperty.h"
#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/core/OscData.h"

namespace vennet::core
{
/** The DSP object of the node "ramp", a modulation source: a phase that rises linearly from 0
    past 1 within "PeriodTime" milliseconds and then starts again at "Loop" (0..1). The phase is
    added to every channel, and the last phase is what the node sends to its targets. A note-on
    restarts the phase when "UseMidi" is on. NV is 1 (mono) or 256 (one phase per voice).

    The block path tests the restart before it outputs, the frame path after it advances, so a
    frame chain outputs the loop position twice at each restart while a block does not.

    Owned by value by its node. Threads: setters where the node delivers values (the renderer,
    or the building thread before the first prepare); prepare under the network lock; block,
    frame, event and reset on the rendering thread. Nothing allocates after construction. */
template <int NV>
class ramp_impl : public OvraDspBase
{
public:
    static constexpr int NumVoices = NV;
    static constexpr bool emitsModulation = true;

    ramp_impl() = default;

    static juce::Identifier getStaticId() { return "ramp"; }

    void initialise (NodeBase* n) override { useMidi.initialise (n, this); }
    void addParameters (ParameterDataArray& data) override;
    int getDisplayHeight() const override { return 60; }

    /** The modulation plotter (ModulationSourceDisplays.h). Message thread. */
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;

    void prepare (PrepareSpecs specs) override;
    void handleEvent (ovra::OvraEvent& e) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** Milliseconds; recomputes the increment of the addressed voices for the current rate.
        Times below 0.01 ms count as 0.01 ms; NaN changes nothing. */
    void setPeriodTime (double milliseconds);

    /** The restart position of the addressed voices, clamped to 0..1; NaN changes nothing. */
    void setLoopStart (double position);

    /** Rendering thread. */
    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    /** The phase the next block starts from, every time. */
    bool handleModulation (double& v) noexcept
    {
        v = currentValue.get();
        return true;
    }

    OscData& getState (int voice) noexcept { return state[voice]; }
    double getLoopStart (int voice) const noexcept { return loopStart[voice]; }

private:
    double sampleRate = 44100.0;
    double periodTime = 100.0;

    PerVoiceData<OscData, NV> state;
    PerVoiceData<double, NV> currentValue;
    PerVoiceData<double, NV> loopStart;

    NodePropertyT<bool> useMidi { "UseMidi", true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ramp_impl)
};

extern template class ramp_impl<1>;
extern template class ramp_impl<256>;
} // namespace vennet::core
