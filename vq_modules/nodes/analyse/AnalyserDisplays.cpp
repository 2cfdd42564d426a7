/*
 * Builds and paints the two analyser displays. A constructor sizes the provider's ring, hands it
 * to the drawing base and starts a timer; each tick repaints, and paint draws only while the
 * weakly held provider still exists.
 */
#include "vq_modules/nodes/analyse/AnalyserDisplays.h"

namespace vennet::analyse::Helpers
{
Base::Base (AnalyserDataProvider& p, int ringSize) : provider (&p)
{
    auto& ring = p.getRingBuffer();
    ring.setRequestedSize (ringSize);
    // Called directly instead of waiting for the message loop, so the new size is requested and
    // handled before the constructor returns.
    ring.handleAsyncUpdate();
}

juce::Colour Base::getColour (int colourId) noexcept
{
    switch (colourId)
    {
        case 12: return juce::Colour (0xff333333);
        // The cast selects the 0 to 255 overload of withAlpha, not the float one: 0xb3 is 179,
        // about 70 % opaque.
        case 13: return juce::Colours::white.withAlpha ((juce::uint8) 0xb3);
        case 14: return juce::Colours::white;
        default: return juce::Colours::transparentBlack;
    }
}

// Base is declared first and so is constructed first: the ring has been resized by the time
// FFTDisplayBase receives its address.
FFT::Display::Display (AnalyserDataProvider& p)
    : Base (p, FFT::ringSize),
      ovra::FFTDisplayBase (&p.getRingBuffer())
{
    startTimer (refreshMilliseconds);
    setSize (width, height);
}

double FFT::Display::getSampleRate() const
{
    auto* p = getProvider();
    // 0 therefore means either no node or one not yet prepared.
    return p != nullptr ? p->getSampleRate() : 0.0;
}

void FFT::Display::paint (juce::Graphics& g)
{
    // The ring belongs to the node: once the node is gone there is nothing left to draw.
    if (getProvider() != nullptr)
        drawSpectrum (g, getLocalBounds().toFloat());
}

Oscilloscope::Display::Display (AnalyserDataProvider& p)
    : Base (p, Oscilloscope::ringSize),
      ovra::OscilloscopeBase (&p.getRingBuffer())
{
    startTimer (refreshMilliseconds);
    setSize (width, height);
}

void Oscilloscope::Display::paint (juce::Graphics& g)
{
    // The timer keeps repainting after the node is gone, so this is checked on every paint.
    if (getProvider() != nullptr)
        drawWaveform (g, getLocalBounds().toFloat());
}

juce::Component* FFT::createDisplay (AnalyserDataProvider& provider)
{
    return new Display (provider);
}

juce::Component* Oscilloscope::createDisplay (AnalyserDataProvider& provider)
{
    // The caller owns the returned component.
    return new Display (provider);
}
} // namespace vennet::analyse::Helpers
