#pragma once

#include "dsp/display/FFTDisplayBase.h"
#include "dsp/display/OscilloscopeBase.h"
#include "vq_modules/nodes/analyse/AnalyserNodes.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet::analyse::Helpers
{
/** What both analyser displays share: the provider they draw, held weakly, and the fixed colours
    (12 background 0xff333333, 13 white at alpha 0xb3, 14 white, any other transparent). Building
    one sizes the provider's ring and applies the size at once, so the node fills the ring from
    the next block on. */
class Base
{
public:
    static constexpr int width = 512;
    static constexpr int height = 128;
    static constexpr int refreshMilliseconds = 30;

    Base (AnalyserDataProvider& provider, int ringSize);
    virtual ~Base() = default;

    /** Null once the node is gone. */
    AnalyserDataProvider* getProvider() const noexcept { return provider.get(); }

    static juce::Colour getColour (int colourId) noexcept;

private:
    juce::WeakReference<AnalyserDataProvider> provider;
};

/** The spectrum of an "fft" node, 512 x 128, repainted every 30 ms. Message thread. */
class FFT::Display : public Base,
                     public ovra::FFTDisplayBase,
                     public juce::Component,
                     public juce::Timer
{
public:
    explicit Display (AnalyserDataProvider& provider);

    juce::Colour getDisplayColour (int colourId) const override { return getColour (colourId); }
    double getSampleRate() const override;
    void timerCallback() override { repaint(); }
    void paint (juce::Graphics& g) override;
};

/** The waveform of an "oscilloscope" node, 512 x 128, repainted every 30 ms. Message thread. */
class Oscilloscope::Display : public Base,
                              public ovra::OscilloscopeBase,
                              public juce::Component,
                              public juce::Timer
{
public:
    explicit Display (AnalyserDataProvider& provider);

    juce::Colour getDisplayColour (int colourId) const override { return getColour (colourId); }
    void timerCallback() override { repaint(); }
    void paint (juce::Graphics& g) override;
};
} // namespace vennet::analyse::Helpers
