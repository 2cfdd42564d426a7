#pragma once

#include "dsp/display/FFTDisplayBase.h"
#include "ui/analyser/AudioAnalyserComponent.h"

namespace ovra
{

/** The analyser effect's spectrum: the spectrum of the effect's ring at the effect's sample rate,
    repainted every 30 ms. While the effect is gone (or the connected processor is no analyser) it
    paints its background only and reads neither ring nor sample rate. Build it on the message
    thread (the base prepares its transforms). */
class FFTDisplay : public FFTDisplayBase,
                   public AudioAnalyserComponent
{
public:
    explicit FFTDisplay (Processor* analyserEffect);
    ~FFTDisplay() override;

    juce::Colour getDisplayColour (int colourId) const override { return AudioAnalyserComponent::getDisplayColour (colourId); }

    /** The connected effect's sample rate (0 while it is gone). */
    double getSampleRate() const override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFTDisplay)
};

} // namespace ovra
