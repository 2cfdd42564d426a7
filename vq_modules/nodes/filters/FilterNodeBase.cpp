#include "vq_modules/nodes/filters/FilterNodeBase.h"

#include "nodegraph/parameters/ParameterData.h"
#include "vq_modules/nodes/filters/FilterNodeGraph.h"

#include <climits>
#include <cmath>

namespace vennet::filters
{
namespace
{
juce::NormalisableRange<double> centredRange (double start, double end, double interval, double centre)
{
    juce::NormalisableRange<double> r (start, end, interval);
    r.setSkewForCentre (centre);
    return r;
}
} // namespace

template <class FilterType, int NV>
FilterNodeBase<FilterType, NV>::FilterNodeBase() = default;

template <class FilterType, int NV>
FilterNodeBase<FilterType, NV>::~FilterNodeBase() = default;

template <class FilterType, int NV>
void FilterNodeBase<FilterType, NV>::addParameters (ParameterDataArray& data)
{
    using Setter = void (FilterNodeBase::*) (double) noexcept;

    auto add = [&] (const char* id, juce::NormalisableRange<double> range, double defaultValue, Setter setter)
    {
        ParameterData p (id, range);
        p.setDefaultValue (defaultValue);
        p.setCallback ([this, setter] (double v) { (this->*setter) (v); });
        return data.add (std::move (p));
    };

    add ("Frequency", centredRange (20.0, 20000.0, 0.1, 1000.0), 1000.0, &FilterNodeBase::setFrequency);
    add ("Q", centredRange (0.3, 9.9, 0.1, 1.0), 1.0, &FilterNodeBase::setQ);
    add ("Gain", centredRange (-18.0, 18.0, 0.1, 0.0), 0.0, &FilterNodeBase::setGain);
    add ("Smoothing", centredRange (0.0, 1.0, 0.01, 0.1), 0.01, &FilterNodeBase::setSmoothing);

    // A kernel with one mode keeps the plain 0 to 1 range; several make it their index range.
    ParameterData mode ("Mode", { 0.0, 1.0, 0.0, 1.0 });
    mode.setValueNames (FilterType::getModes());
    mode.setCallback ([this] (double v) { setMode (v); });
    data.add (std::move (mode));
}

template <class FilterType, int NV>
void FilterNodeBase<FilterType, NV>::prepare (PrepareSpecs specs)
{
    // A rate that is no positive number would make every coefficient NaN: the filters keep the
    // rate they have.
    const bool usableRate = std::isfinite (specs.sampleRate) && specs.sampleRate > 0.0;

    if (usableRate)
        sampleRate.store (specs.sampleRate);

    filters.prepare (specs.voiceIndex);

    const int numChannels = specs.numChannels;
    const double rate = sampleRate.load();

    filters.forEachSlot ([numChannels, rate] (FilterType& f)
                         {
                             f.setNumChannels (numChannels);
                             f.setSampleRate (rate);
                         });
}

template <class FilterType, int NV>
juce::Component* FilterNodeBase<FilterType, NV>::createDisplay (ovra::PooledUIUpdater* updater)
{
    return new FilterNodeGraph (this, updater);
}

template <class FilterType, int NV>
void FilterNodeBase<FilterType, NV>::process (ProcessBlockData& d) noexcept
{
    if (d.data == nullptr || d.numChannels <= 0)
        return;

    // More than 16 channels would make the buffer allocate its channel list; the filter keeps no
    // state beyond 16 anyway.
    buffer.setDataToReferTo (d.data, juce::jmin (d.numChannels, ovra::FilterLimits::maxChannels), d.numSamples);

    // Neutral modulation: the node modulates its filter only through its parameters.
    ovra::FilterRenderBlock block (buffer, 0, d.numSamples);
    auto& f = filters.get();
    f.render (block);

    // A recursive filter that met a non-finite value (a peak at a factor of 0 divides by zero)
    // keeps it in its state for good, and its last output shows it: the state starts again from
    // silence and this block is silent, so the filter sounds again once its settings allow.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        if (! std::isfinite (d.data[c][d.numSamples - 1]))
        {
            f.reset();

            for (int k = 0; k < buffer.getNumChannels(); ++k)
                juce::FloatVectorOperations::clear (d.data[k], d.numSamples);

            break;
        }
    }
}

template <class FilterType, int NV>
void FilterNodeBase<FilterType, NV>::processFrame (float* frame, int numChannels) noexcept
{
    filters.get().processFrame (frame, juce::jlimit (0, ovra::FilterLimits::maxChannels, numChannels));
}

template <class FilterType, int NV>
void FilterNodeBase<FilterType, NV>::reset() noexcept
{
    filters.forCurrentOrAll ([] (FilterType& f) { f.reset(); });
}

template <class FilterType, int NV>
double FilterNodeBase<FilterType, NV>::decibelsToFactor (double decibels) noexcept
{
    return decibels > -100.0 ? std::pow (10.0, decibels * 0.05) : 0.0;
}

template <class FilterType, int NV>
int FilterNodeBase<FilterType, NV>::toModeIndex (double value) noexcept
{
    if (std::isnan (value))
        return 0;

    // A value beyond the int range would make the conversion undefined; such an index lies
    // outside every mode list anyway.
    return (int) std::trunc (juce::jlimit ((double) INT_MIN, (double) INT_MAX, value));
}

template <class FilterType, int NV>
void FilterNodeBase<FilterType, NV>::setFrequency (double hz) noexcept
{
    filters.forCurrentOrAll ([hz] (FilterType& f) { f.setFrequency (hz); });
}

template <class FilterType, int NV>
void FilterNodeBase<FilterType, NV>::setQ (double q) noexcept
{
    filters.forCurrentOrAll ([q] (FilterType& f) { f.setQ (q); });
}

template <class FilterType, int NV>
void FilterNodeBase<FilterType, NV>::setGain (double decibels) noexcept
{
    // Converted once: every voice gets the same factor.
    const double factor = decibelsToFactor (decibels);
    filters.forCurrentOrAll ([factor] (FilterType& f) { f.setGain (factor); });
}

template <class FilterType, int NV>
void FilterNodeBase<FilterType, NV>::setMode (double mode) noexcept
{
    const int index = toModeIndex (mode);
    filters.forCurrentOrAll ([index] (FilterType& f) { f.setType (index); });
}

template <class FilterType, int NV>
void FilterNodeBase<FilterType, NV>::setSmoothing (double seconds) noexcept
{
    if (std::isnan (seconds))
        return;

    filters.forCurrentOrAll ([seconds] (FilterType& f) { f.setSmoothingTime (seconds); });
}

template <class FilterType, int NV>
juce::IIRCoefficients FilterNodeBase<FilterType, NV>::getCoefficients() const
{
    return filters.get().getApproximateCoefficients();
}

#define OVRA_DEFINE_FILTER_NODE(SubType)                                                                                                 \
    template class FilterNodeBase<ovra::MultiChannelFilter<SubType>, 1>;                                                                 \
    template class FilterNodeBase<ovra::MultiChannelFilter<SubType>, 256>;

OVRA_FILTER_NODE_INSTANCES (OVRA_DEFINE_FILTER_NODE)
#undef OVRA_DEFINE_FILTER_NODE
} // namespace vennet::filters
