#pragma once

#include "vq_core/modulation/Modulation.h"
#include "vq_core/modulation/Modulator.h"

namespace ovra
{

/** A modulator with one block-rate signal for all voices (LFO, controller, pitch wheel). The
    buffered chain stores the combined monophonic value at the start of each block in lastValue.
    Audio thread, except preparation and state. */
class TimeVariantModulator : public Modulator,
                             public TimeModulation
{
public:
    TimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m);

    Processor* getProcessor() override { return this; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    float lastValue;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeVariantModulator)
};

} // namespace ovra
