#pragma once

#include "nodegraph/export/HardcodedBase.h"
#include "vq_modules/nodes/filters/FilterNodeBase.h"

namespace vennet::meta::width_bandpass_impl
{
/** The compiled band-pass "width_bandpass": a high-pass ("hp") and a low-pass ("lp")
    state-variable filter in series. "Frequency" places both cutoffs, "Width" draws them together
    (0: the high-pass at 0 and the low-pass at 16 times the centre, Q 1; 1: both at the centre,
    Q 4), "Smoothing" sets both filters' ramps. Every operation visits "hp" before "lp".

    Threads: the parameters are built on the thread that builds the node; their callbacks run
    where the node hands values on (the renderer once it is prepared) and only set the filters'
    atomics. Nothing allocates after prepare. */
class instance : public hardcoded_pimpl
{
public:
    using Filter = filters::svf<1>;

    static juce::Identifier getStaticId() { return "width_bandpass"; }

    instance();

    void addParameters (ParameterDataArray& data) override;
    void initialise (NodeBase* node) override;
    void prepare (PrepareSpecs specs) override;
    void handleEvent (ovra::OvraEvent& e) override;

    void process (ProcessBlockData& d) noexcept;
    void processFrame (float* frame, int numChannels) noexcept;
    void reset() noexcept;

    juce::String getSnippetText() const override;

    Filter& getHighPass() noexcept;
    Filter& getLowPass() noexcept;

private:
    struct Objects;
    Objects& objects() const noexcept;
};
} // namespace vennet::meta::width_bandpass_impl
