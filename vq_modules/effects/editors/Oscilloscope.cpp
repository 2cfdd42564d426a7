#include "vq_modules/effects/editors/Oscilloscope.h"

#include "vq_modules/effects/AnalyserEffect.h"

namespace ovra
{

Oscilloscope::Oscilloscope (Processor* analyserEffect)
    : AudioAnalyserComponent (analyserEffect), OscilloscopeBase (nullptr)
{
}

Oscilloscope::~Oscilloscope() = default;

void Oscilloscope::paint (juce::Graphics& g)
{
    auto* fx = getAnalyser();

    // The ring is the effect's: it is looked up anew for every frame and never kept past it.
    ringBuffer = fx != nullptr ? &fx->getAnalyserBuffer() : nullptr;

    if (ringBuffer == nullptr)
    {
        g.fillAll (getDisplayColour (backgroundColourId));
        return;
    }

    drawWaveform (g, getLocalBounds().toFloat());
    ringBuffer = nullptr;
}

} // namespace ovra
