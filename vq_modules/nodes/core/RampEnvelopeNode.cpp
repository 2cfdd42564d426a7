#include "vq_modules/nodes/core/RampEnvelopeNode.h"

#include "vq_core/events/OvraEvent.h"
#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>
#include <limits>

namespace vennet::core
{
template <int NV>
ramp_envelope_impl<NV>::ramp_envelope_impl()
{
    // SmoothedValue starts at 0 with no ramp; made explicit for every voice, since the store only
    // reaches them all once prepared.
    for (int v = 0; v < NV; ++v)
    {
        gains[v].reset (0);
        gains[v].setCurrentAndTargetValue (0.0f);
    }
}

template <int NV>
ramp_envelope_impl<NV>::~ramp_envelope_impl() = default;

template <int NV>
void ramp_envelope_impl<NV>::initialise (NodeBase* n)
{
    useMidi.initialise (n, this);
}

template <int NV>
void ramp_envelope_impl<NV>::addParameters (ParameterDataArray& data)
{
    {
        ParameterData p ("Gate", { 0.0, 1.0, 1.0 });
        p.setValueNames ({ "Off", "On" });
        p.setDefaultValue (0.0);
        p.setCallback ([this] (double v) { setGate (v); });
        data.add (std::move (p));
    }

    {
        ParameterData p ("Ramp Time", { 0.0, 2000.0, 0.1 });
        p.setDefaultValue (0.0);
        p.setCallback ([this] (double v) { setRampTime (v); });
        data.add (std::move (p));
    }
}

template <int NV>
void ramp_envelope_impl<NV>::prepare (PrepareSpecs specs)
{
    gains.prepare (specs.voiceIndex);
    sampleRate = specs.sampleRate;
    setRampTime (rampTime * 1000.0);

    // Inside a compiled network the property binds only once the network knows this object.
    useMidi.initialise (nullptr, nullptr);
}

template <int NV>
void ramp_envelope_impl<NV>::setGate (double v) noexcept
{
    gateParameterOpen.store (v > 0.5, std::memory_order_relaxed);
    gains.get().setTargetValue (v > 0.5 ? 1.0f : 0.0f);
}

template <int NV>
int ramp_envelope_impl<NV>::getRampLength() const noexcept
{
    const double steps = std::floor (sampleRate * rampTime);
    return (int) juce::jlimit (0.0, (double) std::numeric_limits<int>::max(), steps);
}

template <int NV>
void ramp_envelope_impl<NV>::setRampTime (double milliseconds) noexcept
{
    if (std::isnan (milliseconds))
        return;

    rampTime = juce::jmax (0.0, milliseconds) * 0.001;

    if (! (sampleRate > 0.0))
        return;

    // reset (n) keeps the target and ends a running ramp there.
    const int steps = getRampLength();
    gains.forCurrentOrAll (voice::SetRampSteps { steps });
}

template <int NV>
void ramp_envelope_impl<NV>::handleEvent (ovra::OvraEvent& e)
{
    if (! useMidi.getValue())
        return;

    if (e.isNoteOn())
        gains.get().setTargetValue (1.0f);
    else if (e.isNoteOff())
        gains.get().setTargetValue (0.0f);
}

template <int NV>
void ramp_envelope_impl<NV>::reset() noexcept
{
    // A reset closes the gate unless "Gate" holds it open: a network restored with "Gate" on
    // plays from its first block instead of waiting for the gate to be closed and opened again
    // (a note-off still closes it where notes drive the gate).
    gains.forCurrentOrAll (voice::SnapRamp { gateParameterOpen.load (std::memory_order_relaxed) ? 1.0f : 0.0f });
}

template <int NV>
void ramp_envelope_impl<NV>::process (ProcessBlockData& d) noexcept
{
    auto& g = gains.get();

    if (g.isSmoothing())
    {
        // One step per sample, shared by every channel.
        for (int i = 0; i < d.numSamples; ++i)
        {
            const float v = g.getNextValue();

            for (int c = 0; c < d.numChannels; ++c)
                d.data[c][i] *= v;
        }

        d.isSilent = false;
        return;
    }

    const float v = g.getTargetValue();

    for (int c = 0; c < d.numChannels; ++c)
        juce::FloatVectorOperations::multiply (d.data[c], v, d.numSamples);

    d.isSilent = g.getCurrentValue() == 0.0f;
}

template class ramp_envelope_impl<1>;
template class ramp_envelope_impl<256>;
} // namespace vennet::core
