/*
 * Gives a block-rate modulator its starting value and its saved state. The mode decides both: it
 * picks the neutral value lastValue begins with, and outside Gain mode a polarity is stored and
 * read next to the intensity.
 */
#include "vq_core/modulation/TimeVariantModulator.h"

#include "vq_core/modulation/ModulationStateIds.h"

namespace ovra
{

TimeVariantModulator::TimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m), Modulator (mc, id, 1), TimeModulation (m), lastValue (Modulation::getNeutralValue (m))
{
}

void TimeVariantModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Modulator::prepareToPlay (sampleRate, samplesPerBlock);
    prepareModulation (sampleRate);
}

juce::ValueTree TimeVariantModulator::exportAsValueTree() const
{
    auto v = Modulator::exportAsValueTree();
    v.setProperty (ModulationStateIds::Intensity, getIntensity(), nullptr);

    if (getMode() != Mode::Gain)
        v.setProperty (ModulationStateIds::Bipolar, isBipolar(), nullptr);

    return v;
}

void TimeVariantModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    Modulator::restoreFromValueTree (v);

    // A refused restore ends here, so the fallbacks below (1.0 and true) don't replace the current
    // intensity and polarity.
    if (restoreWasRefused())
        return;

    setIntensity ((float) v.getProperty (ModulationStateIds::Intensity, 1.0f));

    if (getMode() != Mode::Gain)
        setIsBipolar ((bool) v.getProperty (ModulationStateIds::Bipolar, true));
}

} // namespace ovra
