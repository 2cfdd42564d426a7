#pragma once

#include "ui/analyser/AnalyserRingBuffer.h"

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

/** The base of the waveform displays: paints the two channels of an analyser ring (not owned),
    the left one in the upper half, the right one in the lower half, oldest sample at the left
    edge, each as a filled envelope whose height is fixed to -1..1 (so a full-scale signal fills
    its half and a quieter one keeps its proportion). Message thread only. */
class OscilloscopeBase
{
public:
    /** The colour ids the drawing asks for. */
    enum ColourIds
    {
        backgroundColourId = 12,
        waveformColourId = 13
    };

    explicit OscilloscopeBase (const AnalyserRingBuffer* ringBufferToShow) : ringBuffer (ringBufferToShow) {}
    virtual ~OscilloscopeBase() = default;

    virtual juce::Colour getDisplayColour (int colourId) const = 0;

    /** Paints into area (empty: the context's clip bounds): while the ring can be read, the
        background in colour 12 and both channel envelopes in colour 13. While the ring is locked
        or being written nothing is drawn for this frame, not even the background. */
    void drawWaveform (juce::Graphics& g, juce::Rectangle<float> area = {});

    /** Builds both envelopes from the ring (oldest sample first), fits the left one onto the upper
        half of area and the right one onto the lower half (height / 2 rounded down), and fills
        them with the context's current fill. The reader must be able to read. */
    void drawChannelPaths (juce::Graphics& g, const AnalyserRingBuffer::ScopedReader& ring, juce::Rectangle<int> area);

    /** Replaces path by the envelope of numSamples samples drawn widthInPixels wide, in sample
        and level coordinates: x is the sample index, y the negated level, and the bounds always
        cover y -1..1. The upper edge runs left to right through the maxima (never below 0) of
        steps of max (1, 2 x round (numSamples / width)) samples, the lower edge back through the
        minima (never above 0). No samples: an empty path. */
    static void buildEnvelopePath (const float* samples, int numSamples, int widthInPixels, juce::Path& path);

    const juce::Path& getLeftPath() const noexcept { return leftPath; }
    const juce::Path& getRightPath() const noexcept { return rightPath; }

protected:
    const AnalyserRingBuffer* ringBuffer;
    juce::Path leftPath, rightPath;

private:
    juce::AudioBuffer<float> ordered; // the ring, oldest sample first; kept between paints

    JUCE_DECLARE_NON_COPYABLE (OscilloscopeBase)
};

} // namespace ovra
