#include "vq_modules/nodes/core/OscillatorNode.h"

#include "dsp/blocks/SharedSineTable.h"
#include "vq_modules/nodes/core/OscDisplay.h"
#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>
#include <cstdint>

namespace vennet::core
{
namespace
{
constexpr int tableSize = ovra::SharedSineTable::tableSize;
static_assert ((tableSize & (tableSize - 1)) == 0, "the index wraps with a mask");
} // namespace

template <int NV>
oscillator_impl<NV>::oscillator_impl() : table (ovra::SharedSineTable::acquire())
{
}

template <int NV>
oscillator_impl<NV>::~oscillator_impl()
{
    ovra::SharedSineTable::release();
}

template <int NV>
const juce::StringArray& oscillator_impl<NV>::getModeNames()
{
    static const juce::StringArray names { "Sine", "Saw", "Triangle", "Square", "Noise" };
    return names;
}

template <int NV>
void oscillator_impl<NV>::addParameters (ParameterDataArray& data)
{
    {
        ParameterData p ("Mode", { 0.0, 4.0, 1.0 });
        p.setValueNames (getModeNames());
        p.setDefaultValue (0.0);
        p.setCallback ([this] (double v) { setMode (v); });
        data.add (std::move (p));
    }

    {
        // 1 kHz in the middle of the slider.
        juce::NormalisableRange<double> range (20.0, 20000.0, 0.1);
        range.setSkewForCentre (1000.0);
        ParameterData p ("Frequency", range);
        p.setDefaultValue (220.0);
        // As a modulator (a tremolo's) stored networks run it below the slider's 20 Hz.
        p.setAcceptedRange (0.1, 20000.0);
        p.setCallback ([this] (double v) { setFrequency (v); });
        data.add (std::move (p));
    }

    {
        ParameterData p ("Freq Ratio", { 1.0, 16.0, 1.0 });
        p.setDefaultValue (1.0);
        p.setCallback ([this] (double v) { setFreqRatio (v); });
        data.add (std::move (p));
    }

    // The retry of a compiled network, which registers this object while it collects these.
    useMidi.initialise (nullptr, nullptr);
}

template <int NV>
void oscillator_impl<NV>::prepare (PrepareSpecs specs)
{
    state.prepare (specs.voiceIndex);

    if (specs.sampleRate > 0.0)
        sampleRate = specs.sampleRate;

    applyFrequency();
    useMidi.initialise (nullptr, nullptr);
}

template <int NV>
juce::Component* oscillator_impl<NV>::createDisplay (ovra::PooledUIUpdater* updater)
{
    return new OscDisplay<NV> (this, updater);
}

template <int NV>
void oscillator_impl<NV>::setMode (double m)
{
    if (std::isnan (m))
        return;

    // Anything outside the five modes adds nothing; the clamp only keeps the cast defined.
    mode.store ((int) juce::jlimit (-1.0, (double) numModes, m), std::memory_order_relaxed);
}

template <int NV>
void oscillator_impl<NV>::setFrequency (double hz)
{
    if (std::isnan (hz))
        return;

    // Above the parameter's range a value from a script or a connection would make the phase grow
    // past what a double counts in whole table positions. Below it a connection's own range may
    // reach down to sub-audio rates (a tremolo's control-rate oscillator runs at 0.1 Hz), so only a
    // negative frequency is held at 0.
    frequency = juce::jlimit (0.0, 20000.0, hz);
    applyFrequency();
}

template <int NV>
void oscillator_impl<NV>::applyFrequency() noexcept
{
    const double increment = frequency / sampleRate * tableSize;
    state.forCurrentOrAll (voice::SetIncrement { increment });
}

template <int NV>
void oscillator_impl<NV>::setFreqRatio (double ratio)
{
    if (std::isnan (ratio))
        return;

    const double m = juce::jlimit (0.01, 100.0, ratio);
    state.forCurrentOrAll (voice::SetMultiplier { m });
}

template <int NV>
void oscillator_impl<NV>::handleEvent (ovra::OvraEvent& e)
{
    if (! useMidi.getValue() || ! e.isNoteOn())
        return;

    const double hz = e.getFrequency();

    if (hz > 0.0 && std::isfinite (hz))
    {
        frequency = hz;
        applyFrequency();
    }
}

template <int NV>
void oscillator_impl<NV>::reset() noexcept
{
    state.forCurrentOrAll (voice::ResetPhase {});
}

template <int NV>
float oscillator_impl<NV>::tick (OscData& d) noexcept
{
    switch (mode.load (std::memory_order_relaxed))
    {
        case Sine:
        {
            const double u = d.tick();
            const double whole = std::floor (u);

            // A whole number below 2^62 converts exactly, and with a power-of-two table its low
            // bits are the position fmod would give (negative phases included); past that, fmod
            // is exact however far the phase has grown. Per sample, fmod was most of a tick.
            const auto i = std::abs (whole) < 4.0e18 ? (int) ((std::int64_t) whole & (tableSize - 1))
                                                     : (int) std::fmod (whole, (double) tableSize);
            const float f = (float) (u - whole);
            return (1.0f - f) * table[i & (tableSize - 1)] + f * table[(i + 1) & (tableSize - 1)];
        }
        case Saw:
        {
            const double p = std::fmod (d.tick() / tableSize, 1.0);
            return (float) (2.0 * p - 1.0);
        }
        case Triangle:
        {
            const double p = std::fmod (d.tick() / tableSize, 1.0);
            return (float) ((1.0 - std::abs (2.0 * p - 1.0)) * 2.0 - 1.0);
        }
        case Square:
        {
            const double p = std::fmod (d.tick() / tableSize, 1.0);
            return std::signbit ((float) (2.0 * p - 1.0)) ? -1.0f : 1.0f;
        }
        case Noise:
            return random.nextFloat() * 2.0f - 1.0f;
        default:
            return 0.0f;
    }
}

template <int NV>
void oscillator_impl<NV>::process (ProcessBlockData& d) noexcept
{
    if (d.numChannels < 1)
        return;

    auto& s = state.get();
    auto* x = d.data[0];

    for (int i = 0; i < d.numSamples; ++i)
        x[i] += tick (s);
}

template <int NV>
void oscillator_impl<NV>::processFrame (float* frame, int numChannels) noexcept
{
    if (numChannels > 0)
        frame[0] += tick (state.get());
}

template class oscillator_impl<1>;
template class oscillator_impl<256>;
} // namespace vennet::core
