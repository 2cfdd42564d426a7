#include "vq_modules/effects/editors/FFTDisplay.h"

#include "vq_modules/effects/AnalyserEffect.h"

namespace ovra
{

FFTDisplay::FFTDisplay (Processor* analyserEffect)
    : FFTDisplayBase (nullptr), AudioAnalyserComponent (analyserEffect)
{
}

FFTDisplay::~FFTDisplay() = default;

double FFTDisplay::getSampleRate() const
{
    if (auto* fx = getAnalyser())
        return juce::jmax (0.0, fx->getSampleRate()); // -1 until prepared: no rate yet

    return 0.0;
}

void FFTDisplay::paint (juce::Graphics& g)
{
    auto* fx = getAnalyser();

    // The ring is the effect's: it is looked up anew for every frame and never kept past it.
    ringBuffer = fx != nullptr ? &fx->getAnalyserBuffer() : nullptr;

    if (ringBuffer == nullptr)
    {
        g.fillAll (getDisplayColour (backgroundColourId));
        return;
    }

    drawSpectrum (g, getLocalBounds().toFloat());
    ringBuffer = nullptr;
}

} // namespace ovra
