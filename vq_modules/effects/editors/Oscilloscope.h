#pragma once

#include "dsp/display/OscilloscopeBase.h"
#include "ui/analyser/AudioAnalyserComponent.h"

namespace ovra
{

/** The analyser effect's oscilloscope: the two channels of the effect's ring, repainted every
    30 ms. While the effect is gone (or the connected processor is no analyser) it paints its
    background only and reads no ring. Message thread only. */
class Oscilloscope : public AudioAnalyserComponent,
                     public OscilloscopeBase
{
public:
    explicit Oscilloscope (Processor* analyserEffect);
    ~Oscilloscope() override;

    juce::Colour getDisplayColour (int colourId) const override { return AudioAnalyserComponent::getDisplayColour (colourId); }

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Oscilloscope)
};

} // namespace ovra
