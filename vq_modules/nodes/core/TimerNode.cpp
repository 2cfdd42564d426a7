/*
 * Counts samples down per voice; at the end of a countdown tick stores the script function's
 * result as that voice's value and raises the display flag. The setters, prepare and reset adjust
 * the counters that process and processFrame run on. Intervals are converted with the stored
 * sample rate, so prepare converts the kept milliseconds again when the rate changes.
 * handleModulation then hands each new value on.
 */
#include "vq_modules/nodes/core/TimerNode.h"

#include "vq_modules/nodes/core/ScriptedValue.h"
#include "vq_modules/nodes/core/TimerDisplay.h"
#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>
#include <limits>

namespace vennet::core
{
template <int NV>
void TimerNode<NV>::initialise (NodeBase* n)
{
    callback.initialise (n, this);
    fillMode.initialise (n, this);
}

template <int NV>
void TimerNode<NV>::addParameters (ParameterDataArray& data)
{
    {
        ParameterData p ("Interval", { 0.0, maxIntervalMs, 0.1 });
        p.setDefaultValue (500.0);
        p.setCallback ([this] (double v) { setInterval (v); });
        data.add (std::move (p));
    }

    {
        ParameterData p ("Active", { 0.0, 1.0, 1.0 });
        p.setDefaultValue (1.0);
        p.setCallback ([this] (double v) { setActive (v); });
        data.add (std::move (p));
    }

    // Inside a compiled network the bindings wait until the network has registered the object.
    callback.initialise (nullptr, nullptr);
    fillMode.initialise (nullptr, nullptr);
}

template <int NV>
int TimerNode<NV>::getSamplesForInterval (double milliseconds) const noexcept
{
    // Half the int range keeps every later countdown sum inside it, whatever the rate.
    const double samples = std::nearbyint (milliseconds * 0.001 * sampleRate);
    // The limit comes before the cast, which is undefined outside int's range. At 44100 Hz, 0.1 ms
    // is 4.41 samples and becomes 4.
    return (int) juce::jlimit (0.0, (double) (std::numeric_limits<int>::max() / 2), samples);
}

template <int NV>
void TimerNode<NV>::prepare (PrepareSpecs specs)
{
    state.prepare (specs.voiceIndex);
    output.prepare (specs.voiceIndex);

    // An unusable rate leaves the previous one in force.
    if (specs.sampleRate > 0.0 && std::isfinite (specs.sampleRate))
        sampleRate = specs.sampleRate;

    // The countdown of the old rate would make the first tick after a new rate come at the old
    // length: every voice starts again with the interval converted at the prepared rate.
    const int samples = getSamplesForInterval (intervalMs);

    state.forEachSlot ([samples] (TimerInfo& t)
                       {
                           t.samplesBetweenTicks = samples;
                           t.samplesLeft = samples;
                       });
}

template <int NV>
void TimerNode<NV>::setInterval (double milliseconds) noexcept
{
    // NaN would pass through the limit below and be stored; infinities are simply clamped.
    if (std::isnan (milliseconds))
        return;

    intervalMs = juce::jlimit (0.0, maxIntervalMs, milliseconds);
    const int samples = getSamplesForInterval (intervalMs);

    state.forCurrentOrAll (voice::SetTimerInterval { samples });
}

template <int NV>
void TimerNode<NV>::setActive (double v) noexcept
{
    const bool shouldBeActive = v > 0.5;

    if (state.isMonophonicOrInsideVoiceRendering())
    {
        auto& t = state.get();

        // A repeated value during voice rendering must not restart the voice's countdown.
        if (t.active != shouldBeActive)
        {
            t.active = shouldBeActive;
            t.samplesLeft = t.samplesBetweenTicks;
        }
    }
    else
    {
        state.forEachSlot (voice::SetTimerActive { shouldBeActive });
    }
}

template <int NV>
void TimerNode<NV>::tick (ModValue& out) noexcept
{
    // The flag is one for all voices, so voices ticking between two display polls share a flash.
    out.setModValue (callScriptFunction (callback, 0.0));
    tickFlag.store (true, std::memory_order_release);
}

template <int NV>
void TimerNode<NV>::process (ProcessBlockData& d) noexcept
{
    auto& t = state.get();
    const int n = d.numSamples;

    // An inactive voice leaves the audio alone even with FillMode on. An empty block must stop
    // here, since a countdown at or below 0 would otherwise tick.
    if (! t.active || n <= 0)
        return;

    auto& out = output.get();
    const bool fill = fillMode.getValue();

    if (n < t.samplesLeft)
    {
        t.samplesLeft -= n;

        if (fill)
            for (int c = 0; c < d.numChannels; ++c)
                juce::FloatVectorOperations::fill (d.data[c], (float) out.value, n);

        return;
    }

    // The tick falls on the last counted sample: 30 left means index 29. A countdown already at or
    // below 0 ticks on the block's first sample.
    const int tickPosition = juce::jmax (t.samplesLeft - 1, 0);

    if (fill)
        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::fill (d.data[c], (float) out.value, tickPosition);

    tick (out);

    if (fill)
        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::fill (d.data[c] + tickPosition, (float) out.value, n - tickPosition);

    // Samples after the tick count towards the next interval. With 100 between ticks, 30 left and
    // a block of 64, 34 samples follow index 29, leaving 66. An interval shorter than the block
    // can make this negative, and the next block then ticks at once.
    t.samplesLeft = t.samplesBetweenTicks - (n - 1 - tickPosition);
}

template <int NV>
void TimerNode<NV>::processFrame (float* frame, int numChannels) noexcept
{
    auto& t = state.get();

    if (! t.active)
        return;

    auto& out = output.get();

    // Counting before the test makes 1 left tick on this frame, as in process.
    if (--t.samplesLeft <= 0)
    {
        tick (out);
        t.samplesLeft = t.samplesBetweenTicks;
    }

    if (fillMode.getValue())
        for (int c = 0; c < numChannels; ++c)
            frame[c] = (float) out.value;
}

template <int NV>
void TimerNode<NV>::reset() noexcept
{
    // Activity and the last value survive; only the countdown starts over.
    state.forCurrentOrAll ([] (TimerInfo& t) { t.samplesLeft = t.samplesBetweenTicks; });
}

template <int NV>
juce::Component* TimerNode<NV>::createDisplay (ovra::PooledUIUpdater* updater)
{
    return new TimerDisplay<NV> (this, updater);
}

template class TimerNode<1>;
template class TimerNode<256>;
} // namespace vennet::core
