#include "vq_modules/nodes/core/FmNode.h"

#include "dsp/blocks/SharedSineTable.h"
#include "vq_modules/nodes/core/VoiceUpdates.h"

#include <cmath>

namespace vennet::core
{
static_assert (fm::tableSize == ovra::SharedSineTable::tableSize, "the phase counts positions of the shared table");

fm::fm() : sineTable (ovra::SharedSineTable::acquire())
{
}

fm::~fm()
{
    ovra::SharedSineTable::release();
}

void fm::addParameters (ParameterDataArray& data)
{
    {
        // 1 kHz in the middle of the slider.
        juce::NormalisableRange<double> range (20.0, 20000.0, 0.1);
        range.setSkewForCentre (1000.0);
        ParameterData p ("Frequency", range);
        p.setDefaultValue (20.0);
        p.setCallback ([this] (double v) { setFrequency (v); });
        data.add (std::move (p));
    }

    {
        ParameterData p ("Modulator", { 0.0, 1.0, 0.0 });
        p.setDefaultValue (0.0);
        p.setCallback ([this] (double v) { setModulator (v); });
        data.add (std::move (p));
    }

    {
        ParameterData p ("FreqMultiplier", { 1.0, 12.0, 1.0 });
        p.setDefaultValue (1.0);
        p.setCallback ([this] (double v) { setFreqMultiplier (v); });
        data.add (std::move (p));
    }
}

void fm::prepare (PrepareSpecs specs)
{
    oscData.prepare (specs.voiceIndex);
    modGain.prepare (specs.voiceIndex);
    frequency.prepare (specs.voiceIndex);

    if (! (specs.sampleRate > 0.0) || ! std::isfinite (specs.sampleRate))
        return;

    const bool rateWasUnknown = sampleRate <= 0.0;
    sampleRate = specs.sampleRate;

    // Only frequencies that could not become increments yet: increments computed at a known rate
    // stay as they are.
    if (rateWasUnknown)
        for (int v = 0; v < NumVoices; ++v)
            oscData[v].increment = frequency[v] / sampleRate * tableSize;
}

void fm::setFrequency (double hz) noexcept
{
    if (! std::isfinite (hz))
        return;

    frequency.forCurrentOrAll (voice::SetValue<double> { hz });

    if (sampleRate > 0.0)
        oscData.forCurrentOrAll (voice::SetIncrement { hz / sampleRate * tableSize });
}

void fm::setModulator (double depth) noexcept
{
    if (std::isfinite (depth))
        modGain.forCurrentOrAll (voice::SetValue<double> { depth * maxModulation });
}

void fm::setFreqMultiplier (double m) noexcept
{
    if (std::isfinite (m))
        oscData.forCurrentOrAll (voice::SetMultiplier { m });
}

void fm::handleEvent (ovra::OvraEvent& e)
{
    // Only a note carries a pitch: a controller's number or a timer's index read as a note would
    // retune the voice.
    if (e.isNoteOn())
        setFrequency (e.getFrequency());
}

void fm::reset() noexcept
{
    oscData.forCurrentOrAll (voice::ResetPhase {});
}

float fm::tick (OscData& d, double gain, float input) const noexcept
{
    const double p = d.phase;
    const int i = (int) p;
    const auto frac = (float) (p - (double) i);
    const float y = (1.0f - frac) * sineTable[i & (tableSize - 1)] + frac * sineTable[(i + 1) & (tableSize - 1)];

    double next = p + d.increment * d.multiplier + (double) input * gain;

    // Off the normal path: a phase that left one cycle comes back by whole cycles, so the same
    // table positions are read; one that is not finite (an input that was not) starts again.
    if (! (next >= 0.0 && next < (double) tableSize))
    {
        next = std::isfinite (next) ? next - (double) tableSize * std::floor (next / (double) tableSize) : 0.0;

        if (! (next >= 0.0 && next < (double) tableSize))
            next = 0.0;
    }

    d.phase = next;
    return y;
}

void fm::process (ProcessBlockData& d) noexcept
{
    if (d.numChannels < 1)
        return;

    auto& s = oscData.get();
    const double g = modGain.get();
    auto* x = d.data[0];

    for (int i = 0; i < d.numSamples; ++i)
        x[i] = tick (s, g, x[i]);
}

void fm::processFrame (float* frame, int numChannels) noexcept
{
    if (numChannels > 0)
        frame[0] = tick (oscData.get(), modGain.get(), frame[0]);
}
} // namespace vennet::core
