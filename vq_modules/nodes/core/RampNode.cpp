/*
 * Adds a rising phase to the audio and keeps its latest value for the modulation targets. The
 * setters turn period and loop position into per-voice data, which process() and processFrame()
 * read while they advance the phase in state and copy the result to currentValue. A period set
 * before the rate is known takes effect in prepare().
 */
#include "vq_modules/nodes/core/RampNode.h"

#include "vq_modules/nodes/ModulationSourceDisplays.h"
#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>

namespace vennet::core
{
template <int NV>
void ramp_impl<NV>::addParameters (ParameterDataArray& data)
{
    {
        ParameterData p ("PeriodTime", { 0.1, 1000.0, 0.1 });
        p.setDefaultValue (100.0);
        p.setCallback ([this] (double v) { setPeriodTime (v); });
        data.add (std::move (p));
    }

    {
        ParameterData p ("Loop", { 0.0, 1.0, 0.01 });
        p.setDefaultValue (0.0);
        p.setCallback ([this] (double v) { setLoopStart (v); });
        data.add (std::move (p));
    }

    // Inside a compiled network the property binds only once the network has registered this
    // object, which it does while it collects the parameters: the retry.
    useMidi.initialise (nullptr, nullptr);
}

template <int NV>
void ramp_impl<NV>::prepare (PrepareSpecs specs)
{
    state.prepare (specs.voiceIndex);
    currentValue.prepare (specs.voiceIndex);
    loopStart.prepare (specs.voiceIndex);
    sampleRate = specs.sampleRate;
    // Comes last because the increment depends on the new rate and goes into the state prepared
    // above.
    setPeriodTime (periodTime);
}

template <int NV>
void ramp_impl<NV>::setPeriodTime (double milliseconds)
{
    if (std::isnan (milliseconds))
        return;

    periodTime = milliseconds;

    if (! (sampleRate > 0.0))
        return;

    const double seconds = juce::jmax (periodTime * 0.001, 0.00001);
    // 100 ms at 44100 Hz gives 1 / 0.1 / 44100, about 0.000227, or 4410 steps from 0 to 1. The
    // lower bound keeps the phase moving even for an endless period.
    const double increment = juce::jmax (1.0 / seconds / sampleRate, 0.0000001);

    // An absurd rate or period would give an infinite step and a phase that never comes back.
    if (! std::isfinite (increment))
        return;

    state.forCurrentOrAll (voice::SetIncrement { increment });
}

template <int NV>
void ramp_impl<NV>::setLoopStart (double position)
{
    if (std::isnan (position))
        return;

    const double v = juce::jlimit (0.0, 1.0, position);
    loopStart.forCurrentOrAll (voice::SetValue<double> { v });
}

template <int NV>
void ramp_impl<NV>::handleEvent (ovra::OvraEvent& e)
{
    // A note starts at 0, not at the loop position, which applies only when the phase has run past
    // 1.
    if (useMidi.getValue() && e.isNoteOn())
        state.get().phase = 0.0;
}

template <int NV>
void ramp_impl<NV>::reset() noexcept
{
    state.forCurrentOrAll (voice::ResetPhase {});
    currentValue.forCurrentOrAll (voice::ResetPhase {});
}

template <int NV>
void ramp_impl<NV>::process (ProcessBlockData& d) noexcept
{
    auto& s = state.get();
    const double loop = loopStart.get();
    const double increment = s.increment;
    double a = s.phase;

    // Every channel gets the same ramp from the same start.
    for (int c = 0; c < d.numChannels; ++c)
    {
        a = s.phase;
        auto* x = d.data[c];

        for (int i = 0; i < d.numSamples; ++i)
        {
            // A phase of exactly 1.0 is still output. From 0 with increment 0.4 and loop 0.5 the
            // ramp runs 0, 0.4, 0.8, 0.5, 0.9, 0.5.
            if (a > 1.0)
                a = loop;

            x[i] += (float) a;
            a += increment;
        }
    }

    if (d.numChannels > 0)
    {
        // Written after the last channel, since each one starts from the old phase. It may lie up
        // to one increment above 1 until the next block tests it.
        s.phase = a;
        currentValue.get() = a;
    }
}

template <int NV>
void ramp_impl<NV>::processFrame (float* frame, int numChannels) noexcept
{
    auto& s = state.get();
    double x = s.phase;
    s.phase = x + s.increment;

    if (x > 1.0)
    {
        // The phase stays on the loop position for one more frame: increment 0.4 and loop 0 give
        // 0, 0.4, 0.8, 0, 0, 0.4.
        x = loopStart.get();
        s.phase = x;
    }

    for (int c = 0; c < numChannels; ++c)
        frame[c] += (float) x;

    currentValue.get() = x;
}

template <int NV>
juce::Component* ramp_impl<NV>::createDisplay (ovra::PooledUIUpdater* updater)
{
    return ModulationSourceDisplays::createPlotter (updater);
}

template class ramp_impl<1>;
template class ramp_impl<256>;
} // namespace vennet::core
