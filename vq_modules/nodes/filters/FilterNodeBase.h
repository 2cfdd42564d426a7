#pragma once

#include "dsp/filters/LadderSubType.h"
#include "dsp/filters/LinkwitzRiley.h"
#include "dsp/filters/MoogFilterSubType.h"
#include "dsp/filters/MultiChannelFilter.h"
#include "dsp/filters/PhaseAllpassSubType.h"
#include "dsp/filters/RingmodFilterSubType.h"
#include "dsp/filters/SimpleOnePoleSubType.h"
#include "dsp/filters/StateVariableEqSubType.h"
#include "dsp/filters/StateVariableFilterSubType.h"
#include "dsp/filters/StaticBiquadSubType.h"
#include "nodegraph/core/ProcessData.h"
#include "nodegraph/nodes/OvraDspBase.h"
#include "vq_modules/nodes/filters/CoefficientProvider.h"

namespace vennet::filters
{
/** The DSP object of a filter node: one ovra::MultiChannelFilter per voice (NV = 1 for the mono
    node, 256 for the polyphonic one, all stored inside the object), driven by the five parameters
    "Frequency" (Hz), "Q", "Gain" (dB), "Smoothing" (s) and "Mode" (the filter's mode list), and
    shown by a FilterNodeGraph that polls its coefficients.

    Blocks and frames use the filter of the voice being rendered. A parameter change or reset
    made inside voice rendering changes that voice's filter; one made outside it (the message
    thread, or a voice index of -1) changes every voice's filter.

    Owned by value by its node (through the node's bypass crossfade) or by a compiled network.
    Threads: the node hands parameter values and resets to the object only on the rendering
    thread (or while nothing renders), so the filters are only ever written by one thread at a
    time (the filter leaves that serialisation to its owner). getCoefficients is for the message
    thread. Nothing here allocates after construction. */
template <class FilterType, int NV>
class FilterNodeBase : public OvraDspBase,
                       public CoefficientProvider
{
public:
    static_assert (NV == 1 || NV == 256, "one voice or the 256 of a polyphonic network");

    using FilterObject = FilterType;
    static constexpr int NumVoices = NV;

    /** The display strip every filter node shows its response in. */
    static constexpr int displayHeight = 60;

    FilterNodeBase();
    ~FilterNodeBase() override;

    /** The node id: the filter kernel's type id ("svf", "biquad", ...). */
    static juce::Identifier getStaticId() { return FilterType::getFilterTypeId(); }

    void addParameters (ParameterDataArray& data) override;
    void prepare (PrepareSpecs specs) override;
    int getDisplayHeight() const override { return displayHeight; }
    juce::Component* createDisplay (ovra::PooledUIUpdater* updater) override;
    bool isPolyphonic() const override { return NV > 1; }

    /** Rendering thread: filters the block (at most 16 channels) in place with the current
        voice's filter. */
    void process (ProcessBlockData& d) noexcept;

    /** Rendering thread: filters one frame; the coefficients follow every 64 frames. */
    void processFrame (float* frame, int numChannels) noexcept;

    /** Rendering thread: snaps the ramps and clears the filter state of the current voice, or
        of every voice outside voice rendering. */
    void reset() noexcept;

    /** The parameter setters (rendering thread, or before anything renders). */
    void setFrequency (double hz) noexcept;
    void setQ (double q) noexcept;
    /** Decibels; -100 and below (and NaN) is a factor of 0. */
    void setGain (double decibels) noexcept;
    /** The index truncated toward zero (2.9 selects 2, -0.7 selects 0). */
    void setMode (double mode) noexcept;
    /** Seconds of the parameter ramps; clears the filter state. */
    void setSmoothing (double seconds) noexcept;

    /** The first voice's response as set (message thread). */
    juce::IIRCoefficients getCoefficients() const override;

    /** The filter of the voice being rendered (the first outside voice rendering), and any voice's
        filter by index (tests, benchmarks). */
    FilterType& getFilter() noexcept { return filters.get(); }
    FilterType& getFilter (int voice) noexcept { return filters[voice]; }
    const FilterType& getFilter (int voice) const noexcept { return filters[voice]; }

    /** The gain factor of a level in decibels: 10 ^ (dB / 20) above -100 dB, else 0. */
    static double decibelsToFactor (double decibels) noexcept;

    /** The mode index of a parameter value: truncated toward zero, held inside the int range. */
    static int toModeIndex (double value) noexcept;

private:
    /** Never owns samples: pointed at each block's channels before the filter renders it. */
    juce::AudioBuffer<float> buffer;
    PerVoiceData<FilterType, NV> filters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterNodeBase)
};

template <int NV>
using one_pole = FilterNodeBase<ovra::MultiChannelFilter<ovra::SimpleOnePoleSubType>, NV>;
template <int NV>
using svf = FilterNodeBase<ovra::MultiChannelFilter<ovra::StateVariableFilterSubType>, NV>;
template <int NV>
using svf_eq = FilterNodeBase<ovra::MultiChannelFilter<ovra::StateVariableEqSubType>, NV>;
template <int NV>
using biquad = FilterNodeBase<ovra::MultiChannelFilter<ovra::StaticBiquadSubType>, NV>;
template <int NV>
using ladder = FilterNodeBase<ovra::MultiChannelFilter<ovra::LadderSubType>, NV>;
template <int NV>
using ring_mod = FilterNodeBase<ovra::MultiChannelFilter<ovra::RingmodFilterSubType>, NV>;
template <int NV>
using moog = FilterNodeBase<ovra::MultiChannelFilter<ovra::MoogFilterSubType>, NV>;
template <int NV>
using allpass = FilterNodeBase<ovra::MultiChannelFilter<ovra::PhaseAllpassSubType>, NV>;
template <int NV>
using linkwitzriley = FilterNodeBase<ovra::MultiChannelFilter<ovra::LinkwitzRiley>, NV>;

#define OVRA_FILTER_NODE_INSTANCES(X)                                                                                                    \
    X (ovra::SimpleOnePoleSubType)                                                                                                       \
    X (ovra::StateVariableFilterSubType)                                                                                                 \
    X (ovra::StateVariableEqSubType)                                                                                                     \
    X (ovra::StaticBiquadSubType)                                                                                                        \
    X (ovra::LadderSubType)                                                                                                              \
    X (ovra::RingmodFilterSubType)                                                                                                       \
    X (ovra::MoogFilterSubType)                                                                                                          \
    X (ovra::PhaseAllpassSubType)                                                                                                        \
    X (ovra::LinkwitzRiley)

#define OVRA_DECLARE_FILTER_NODE(SubType)                                                                                                \
    extern template class FilterNodeBase<ovra::MultiChannelFilter<SubType>, 1>;                                                          \
    extern template class FilterNodeBase<ovra::MultiChannelFilter<SubType>, 256>;

OVRA_FILTER_NODE_INSTANCES (OVRA_DECLARE_FILTER_NODE)
#undef OVRA_DECLARE_FILTER_NODE
} // namespace vennet::filters
