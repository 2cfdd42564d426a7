#pragma once

#include "ui/analyser/AnalyserRingBuffer.h"

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

/** The base of the waveform displays: paints the two channels of an analyser ring (not owned),
    the left one in the upper half, the right one in the lower half, oldest sample at the left
    edge. Message thread only. */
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

    /** Paints into area (empty: the context's clip bounds): the background, then per channel the
        band between its centre line and the samples, column by column (minimum to maximum of the
        samples each pixel column covers). Skips the frame while the ring is locked or being
        written. */
    void drawWaveform (juce::Graphics& g, juce::Rectangle<float> area = {});

protected:
    const AnalyserRingBuffer* ringBuffer;
    juce::Path leftPath, rightPath;

private:
    JUCE_DECLARE_NON_COPYABLE (OscilloscopeBase)
};

} // namespace ovra
