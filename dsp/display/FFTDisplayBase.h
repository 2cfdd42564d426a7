#pragma once

#include "dsp/fft/IppFourierTransform.h"
#include "ui/analyser/AnalyserRingBuffer.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ovra
{

/** The base of the spectrum displays: transforms the newest samples of an analyser ring and paints
    their spectrum. The ring is not owned; the display owns its FFT wrapper (built with it, so
    construct it on the message thread, never in the audio callback). Message thread only. */
class FFTDisplayBase
{
public:
    enum WindowType
    {
        rectangular = 0,
        blackmanHarris = 1,
        hann = 2,
        flatTop = 3
    };

    /** The colour ids the drawing asks for: background, fill and outline. */
    enum ColourIds
    {
        backgroundColourId = 12,
        fillColourId = 13,
        lineColourId = 14
    };

    explicit FFTDisplayBase (const AnalyserRingBuffer* ringBufferToShow);
    virtual ~FFTDisplayBase();

    virtual juce::Colour getDisplayColour (int colourId) const = 0;

    /** The sample rate of the analysed signal. */
    virtual double getSampleRate() const = 0;

    /** Paints the spectrum of the ring's two channels (summed x 0.5) into area (empty: the
        context's clip bounds). Skips the frame while the ring is locked or being written. The
        transform runs over the newest power-of-two count of samples the ring holds (at most
        32768), oldest first. */
    void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area = {});

    /** The own frequency mapping: logarithmic from 20 Hz at the left edge to half the sample
        rate at the right edge. */
    static float getDefaultXForFrequency (float hz, double sampleRate, juce::Rectangle<float> area) noexcept;

    /** The own level mapping: -90 dB at the bottom, 0 dB at the top. */
    static float getDefaultYForGain (float gain, juce::Rectangle<float> area) noexcept;

    int windowType = blackmanHarris;
    juce::Range<double> levelRange { -70.0, 0.0 };

    /** 1: amplitude spectrum; anything else: phase. */
    int domain = 1;

    std::function<float (float)> frequencyToX;
    std::function<float (float)> gainToY;

protected:
    IppFourierTransform fft;
    const AnalyserRingBuffer* ringBuffer;
    juce::Path leftPath, rightPath;

private:
    void fillWindow (int size);

    int lastWindowType = 4; // no type: the first paint fills the window
    juce::AudioSampleBuffer windowBuffer, lastValues, fftData;
    float windowSum = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (FFTDisplayBase)
};

} // namespace ovra
