#include "dsp/display/FFTDisplayBase.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace ovra
{

FFTDisplayBase::FFTDisplayBase (const AnalyserRingBuffer* ringBufferToShow) : ringBuffer (ringBufferToShow) {}

FFTDisplayBase::~FFTDisplayBase() = default;

float FFTDisplayBase::getDefaultXForFrequency (float hz, double sampleRate, juce::Rectangle<float> area) noexcept
{
    const float lowest = 20.0f;
    const float highest = juce::jmax (lowest * 2.0f, (float) sampleRate * 0.5f);
    const float proportion = std::log (juce::jmax (hz, 1.0f) / lowest) / std::log (highest / lowest);
    return area.getX() + proportion * area.getWidth();
}

float FFTDisplayBase::getDefaultYForGain (float gain, juce::Rectangle<float> area) noexcept
{
    const float db = juce::Decibels::gainToDecibels (gain, -90.0f);
    return juce::jmap (db, -90.0f, 0.0f, area.getBottom(), area.getY());
}

void FFTDisplayBase::fillWindow (int size)
{
    using W = juce::dsp::WindowingFunction<float>;
    auto* w = windowBuffer.getWritePointer (0);

    switch (windowType)
    {
        case blackmanHarris: W::fillWindowingTables (w, (size_t) size, W::blackmanHarris, false); break;
        case hann: W::fillWindowingTables (w, (size_t) size, W::hann, false); break;
        case flatTop: W::fillWindowingTables (w, (size_t) size, W::flatTop, false); break;
        default: juce::FloatVectorOperations::fill (w, 1.0f, size); break;
    }

    windowSum = 0.0f;

    for (int i = 0; i < size; ++i)
        windowSum += w[i];

    windowSum = juce::jmax (windowSum, 1.0e-9f);
    lastWindowType = windowType;
}

void FFTDisplayBase::drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (ringBuffer == nullptr || ringBuffer->isLocked())
        return;

    if (area.isEmpty())
        area = g.getClipBounds().toFloat();

    int size = 0;

    {
        const AnalyserRingBuffer::ScopedReader reader (*ringBuffer);

        if (! reader.canRead())
            return;

        const int ringSize = reader.getSize();

        // The transform needs a power of two: the newest samples that fill one.
        size = 1;
        while (size * 2 <= juce::jmin (ringSize, 32768))
            size *= 2;

        if (size < 4)
            return;

        if (windowBuffer.getNumSamples() != size)
        {
            windowBuffer.setSize (1, size);
            lastValues.setSize (1, size);
            lastValues.clear();
            fftData.setSize (1, size);
            lastWindowType = 4;
        }

        if (windowType != lastWindowType)
            fillWindow (size);

        const auto& ring = reader.getBuffer();
        const float* l = ring.getReadPointer (0);
        const float* r = ring.getReadPointer (1);
        const float* w = windowBuffer.getReadPointer (0);
        float* data = fftData.getWritePointer (0);
        const int start = ((reader.getWriteIndex() - size) % ringSize + ringSize) % ringSize;

        for (int i = 0; i < size; ++i)
        {
            const int index = (start + i) % ringSize;
            data[i] = 0.5f * (l[index] + r[index]) * w[i];
        }
    }

    float* data = fftData.getWritePointer (0);
    fft.realForwardInPlace (data, size);

    const double sampleRate = getSampleRate();
    float* last = lastValues.getWritePointer (0);

    leftPath.clear();
    leftPath.startNewSubPath (area.getX(), area.getBottom());
    float lastX = area.getX();

    for (int bin = 1; bin < size / 2; ++bin)
    {
        const float re = data[2 * bin];
        const float im = data[2 * bin + 1];
        const float hz = (float) (bin * sampleRate / size);
        float value;

        if (domain == 1)
        {
            // Amplitude of a sine: 2 |X| / sum of the window. Rises at once, falls by half per paint.
            const float amplitude = 2.0f * std::hypot (re, im) / windowSum;
            value = juce::jmax (amplitude, 0.5f * (amplitude + last[bin]));
            last[bin] = value;
        }
        else
        {
            value = std::atan2 (im, re);
        }

        const float x = frequencyToX ? frequencyToX (hz) : getDefaultXForFrequency (hz, sampleRate, area);

        if (x < area.getX() || x > area.getRight())
            continue;

        float y;

        if (gainToY)
            y = gainToY (value);
        else if (domain == 1)
            y = getDefaultYForGain (value, area);
        else
            y = juce::jmap (value, -juce::MathConstants<float>::pi, juce::MathConstants<float>::pi, area.getBottom(), area.getY());

        leftPath.lineTo (x, juce::jlimit (area.getY(), area.getBottom(), y));
        lastX = x;
    }

    leftPath.lineTo (lastX, area.getBottom());
    leftPath.closeSubPath();

    g.setColour (getDisplayColour (backgroundColourId));
    g.fillRect (area);
    g.setColour (getDisplayColour (fillColourId));
    g.fillPath (leftPath);
    g.setColour (getDisplayColour (lineColourId));
    g.strokePath (leftPath, juce::PathStrokeType (1.0f));
}

} // namespace ovra
