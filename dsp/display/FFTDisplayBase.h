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

    /** Paints the spectrum of the ring's two channels (summed x 0.5, oldest sample first) into
        area (empty: the context's clip bounds): the background first, then, unless the ring is
        being written or read elsewhere (the frame keeps its background only), the decade grid
        lines (100 Hz, 1 kHz, 10 kHz, ...) and the filled curve from the 10 Hz entry up, on a
        logarithmic axis over the entries and -90..0 dB raised to 0.707 (or the two converters when
        set). Values rise towards the new frame (0.6 new, 0.4 old) and fall by at most 0.02 of the
        height per paint. The transform runs over the whole ring; a ring whose size has no
        transform (not a power of two, or 65536 and more) is drawn from its windowed samples. */
    void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area = {});

    /** The first entry drawn: the one of 10 Hz, (int) (10 / (sampleRate / 2) x size + 1). */
    static int getFirstEntry (int size, double sampleRate) noexcept;

    /** The x offset of the own axis, in pixels right of the area's left edge: an entry e lies at
        (width + B) log10 (e) / log10 (size) - B, with B = round (log10 (first) / log10 (size) x width). */
    static float getXForEntry (float entry, int size, double sampleRate, float width) noexcept;

    /** The own axis position of a frequency (offset from the area's left edge), for a ring of
        size samples. */
    static float getXForFrequency (float hz, int size, double sampleRate, float width) noexcept;

    /** The own level mapping: 0 for -90 dB and below (and for 0), 1 for 0 dB and above, in between
        ((dB / 90) + 1) ^ 0.707. */
    static float getDefaultValueForGain (float gain) noexcept;

    /** The window of a type over size points, as drawSpectrum computes it (exposed for tests). */
    static void fillWindow (float* data, int size, int type) noexcept;

    /** How many times the window was computed (a test's counter). */
    int getNumWindowComputations() const noexcept { return numWindowComputations; }

    int windowType = blackmanHarris;

    /** 1: magnitude spectrum; anything else: phase. */
    int domain = 1;

    std::function<float (float)> frequencyToX;
    std::function<float (float)> gainToY;

    /** The sample rate drawSpectrum uses when the display answers 0. */
    static constexpr double fallbackSampleRate = 44100.0;

    /** The step by which a value falls per paint, as a fraction of the height. */
    static constexpr float fallPerPaint = 0.02f;

protected:
    IppFourierTransform fft;
    const AnalyserRingBuffer* ringBuffer;
    juce::Path spectrumPath;

private:
    int lastWindowType = 4; // no type: the first paint computes the window
    int numWindowComputations = 0;
    juce::AudioSampleBuffer windowBuffer, smoothedValues, workBuffer;

    JUCE_DECLARE_NON_COPYABLE (FFTDisplayBase)
};

} // namespace ovra
