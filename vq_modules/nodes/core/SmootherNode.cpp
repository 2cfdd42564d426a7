/*
 * Runs one smoother per voice over the first channel and publishes its current value as
 * modulation. The two settings are held once in the object and copied into the smoothers by the
 * setters, while prepare hands the time out again together with the sample rate. Blocks and frames
 * advance the smoother and then store its value in the voice's output, where handleModulation
 * picks it up. Both per-voice containers must have been prepared with the voice index before
 * rendering.
 */
#include "vq_modules/nodes/core/SmootherNode.h"

#include "vq_modules/nodes/ModulationSourceDisplays.h"
#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>
#include <limits>

namespace vennet::core
{
template <int NV>
void smoother_impl<NV>::addParameters (ParameterDataArray& data)
{
    {
        ParameterData p ("DefaultValue", { 0.0, 1.0, 0.01 });
        p.setDefaultValue (0.0);
        // The callback captures this, so the object must outlive the parameter that holds it.
        p.setCallback ([this] (double v) { setDefaultValue (v); });
        data.add (std::move (p));
    }

    {
        // 100 ms in the middle of the slider.
        juce::NormalisableRange<double> range (0.0, 2000.0, 0.1);
        // The skew also spreads the short times: a quarter of the way along the slider gives about
        // 5 ms.
        range.setSkewForCentre (100.0);
        ParameterData p ("SmoothingTime", range);
        p.setDefaultValue (100.0);
        p.setCallback ([this] (double v) { setSmoothingTime (v); });
        data.add (std::move (p));
    }

    // The retry of a compiled network, which registers this object while it collects these.
    useMidi.initialise (nullptr, nullptr);
}

template <int NV>
void smoother_impl<NV>::prepare (PrepareSpecs specs)
{
    smoothers.prepare (specs.voiceIndex);
    output.prepare (specs.voiceIndex);

    const float t = (float) smoothingTime;
    const double rate = specs.sampleRate;
    // Visits every slot and not just the current voice, because a new sample rate concerns them
    // all. The default value is not applied here; reset does that.
    smoothers.forEachSlot (voice::PrepareSmoother { rate, t });
}

template <int NV>
void smoother_impl<NV>::setDefaultValue (double v)
{
    // A NaN inside a one-pole filter would feed back into every later value.
    if (std::isnan (v))
        return;

    defaultValue = (float) v;

    // Beyond the float range the value would be infinite: held at the largest float instead.
    if (std::isinf (defaultValue))
        defaultValue = std::copysign (std::numeric_limits<float>::max(), defaultValue);

    const float value = defaultValue;
    const float t = (float) smoothingTime;
    smoothers.forCurrentOrAll (voice::SetSmootherValue { value, t });
}

template <int NV>
void smoother_impl<NV>::setSmoothingTime (double milliseconds)
{
    if (std::isnan (milliseconds))
        return;

    // Kept besides the smoothers' own copies, so that the next prepare can apply it again.
    smoothingTime = milliseconds;
    const float t = (float) milliseconds;
    smoothers.forCurrentOrAll (voice::SetSmoothingTime { t });
}

template <int NV>
void smoother_impl<NV>::reset() noexcept
{
    const float value = defaultValue;
    // Time 0 makes the smoother jump to the value, where setDefaultValue passes the real time. The
    // output is not written, so targets follow from the next block or frame.
    smoothers.forCurrentOrAll (voice::SetSmootherValue { value, 0.0f });
}

template <int NV>
void smoother_impl<NV>::handleEvent (ovra::OvraEvent& e)
{
    if (useMidi.getValue() && e.isNoteOn())
        reset();
}

template <int NV>
void smoother_impl<NV>::process (ProcessBlockData& d) noexcept
{
    auto& s = smoothers.get();

    if (d.numChannels > 0)
        s.smoothBuffer (d.data[0], d.numSamples);

    // Stored even without channels: the smoother then stands still and its last value is sent
    // again.
    output.get().setModValue ((double) s.getCurrentValue());
}

template <int NV>
void smoother_impl<NV>::processFrame (float* frame, int numChannels) noexcept
{
    auto& s = smoothers.get();

    if (numChannels > 0)
        frame[0] = s.smooth (frame[0]);

    output.get().setModValue ((double) s.getCurrentValue());
}

template <int NV>
juce::Component* smoother_impl<NV>::createDisplay (ovra::PooledUIUpdater* updater)
{
    return ModulationSourceDisplays::createDragHandle (updater);
}

// The template bodies are in this file, so a voice count other than these two would not link.
template class smoother_impl<1>;
template class smoother_impl<256>;
} // namespace vennet::core
