/*
 * Turns the contents of an analyser ring into a filled curve within one drawSpectrum call. The
 * samples are windowed into a work buffer, transformed there in place, reduced to one value per
 * pair of entries, scaled, mapped to levels, averaged into points and smoothed against the
 * previous paint. The buffers survive between paints and are set up again when the ring's size
 * changes; the window is also recomputed when its type changes. The static helpers give the same
 * axis and level formulas to callers that don't paint.
 */
#include "dsp/display/FFTDisplayBase.h"

#include <cmath>

namespace ovra
{

FFTDisplayBase::FFTDisplayBase (const AnalyserRingBuffer* ringBufferToShow) : ringBuffer (ringBufferToShow) {}

FFTDisplayBase::~FFTDisplayBase() = default;

int FFTDisplayBase::getFirstEntry (int size, double sampleRate) noexcept
{
    // The entries spread 0 Hz to half the sample rate over size steps. For 4096 entries at 44.1
    // kHz, 10 Hz lies at 1.86, and adding 1 before the cut gives entry 2.
    return (int) (10.0 / (sampleRate * 0.5) * size + 1.0);
}

float FFTDisplayBase::getXForEntry (float entry, int size, double sampleRate, float width) noexcept
{
    const double l = std::log10 ((double) size);
    // Entry size always lands on width, and entry 1 lies b pixels left of the area. With 4096
    // entries, 44.1 kHz and width 600, b is 50, so entry 64 lies at 650 x 0.5 - 50 = 275.
    const double b = std::round (std::log10 ((double) getFirstEntry (size, sampleRate)) / l * width);
    return (float) (((double) width + b) * std::log10 ((double) entry) / l - b);
}

float FFTDisplayBase::getXForFrequency (float hz, int size, double sampleRate, float width) noexcept
{
    return getXForEntry ((float) (hz / (sampleRate * 0.5) * size), size, sampleRate, width);
}

float FFTDisplayBase::getDefaultValueForGain (float gain) noexcept
{
    // A gain of 0, a negative one or a NaN stays at this floor and never reaches the logarithm. A
    // gain of 0.1 is -20 dB and maps to about 0.84.
    float level = -90.0f;

    if (gain > 0.0f)
        level = juce::jlimit (-90.0f, 0.0f, juce::jmax (-100.0f, 20.0f * std::log10 (gain)));

    return std::pow (level / 90.0f + 1.0f, 0.707f);
}

void FFTDisplayBase::fillWindow (float* w, int size, int type) noexcept
{
    if (size <= 0)
        return;

    const bool cosine = type == blackmanHarris || type == hann;

    if (type != blackmanHarris && type != hann && type != flatTop)
    {
        juce::FloatVectorOperations::fill (w, 1.0f, size);
        return;
    }

    if (size == 1)
    {
        w[0] = 1.0f; // both cosine windows' coefficients sum to 1, and the flat top is 1 there
        return;
    }

    // Dividing by size - 1 puts the last point on a full turn, which is why a single point had to
    // be handled above.
    const double step = juce::MathConstants<double>::twoPi / (double) (size - 1);

    // Each point from the nearer end, so the window is exactly symmetric.
    for (int n = 0; n < size; ++n)
    {
        const int k = juce::jmin (n, size - 1 - n);
        const double theta = step * k;
        double v;

        if (cosine)
        {
            const double a0 = type == hann ? 0.5 : 0.35875;
            const double a1 = type == hann ? 0.5 : 0.48829;
            const double a2 = type == hann ? 0.0 : 0.14128;
            const double a3 = type == hann ? 0.0 : 0.01168;
            v = a0 - a1 * std::cos (theta) + a2 * std::cos (2.0 * theta) - a3 * std::cos (3.0 * theta);
        }
        else
        {
            // The shift by pi makes c run from -1 at the edges to 1 in the centre, where the
            // polynomial gives about 0.001 and exactly 1 by its coefficients.
            const double c = std::cos (theta - juce::MathConstants<double>::pi);
            v = (((0.0555 * c + 0.3344) * c + 0.5005) * c + 0.1651) * c - 0.0555;
        }

        w[n] = (float) v;
    }
}

void FFTDisplayBase::drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (area.isEmpty())
        area = g.getClipBounds().toFloat();

    g.setColour (getDisplayColour (backgroundColourId));
    g.fillRect (area);

    if (ringBuffer == nullptr)
        return;

    const AnalyserRingBuffer::ScopedReader reader (*ringBuffer);

    if (! reader.canRead())
        return;

    const int size = reader.getSize();

    if (size <= 0)
        return;

    if (windowBuffer.getNumSamples() != size)
    {
        // The smoothed values are indexed by entry, so they mean nothing at another size and start
        // again from 0. Type 4 matches no enum value, which makes the check below fill the resized
        // window.
        windowBuffer.setSize (1, size);
        windowBuffer.clear();
        smoothedValues.setSize (1, size);
        smoothedValues.clear();
        workBuffer.setSize (1, size);
        lastWindowType = 4;
    }

    if (windowType != lastWindowType)
    {
        fillWindow (windowBuffer.getWritePointer (0), size, windowType);
        lastWindowType = windowType;
        ++numWindowComputations;
    }

    // Oldest sample first: from the write position to the end, then from the start.
    const auto& ring = reader.getBuffer();
    const float* l = ring.getReadPointer (0);
    const float* r = ring.getReadPointer (1);
    const float* w = windowBuffer.getReadPointer (0);
    float* data = workBuffer.getWritePointer (0);
    const int start = juce::jlimit (0, size - 1, reader.getWriteIndex());

    for (int i = 0; i < size; ++i)
    {
        const int index = (start + i) % size;
        data[i] = 0.5f * (l[index] + r[index]) * w[i];
    }

    // A size without a transform leaves the windowed samples as they are.
    fft.realForwardInPlace (data, size);

    if (domain == 1)
    {
        // Both halves of a pair receive the magnitude (3 and 4 become 5 and 5), so the drawing
        // loop may step by 2 from an odd or an even entry.
        for (int i = 2; i + 1 < size; i += 2)
            data[i] = data[i + 1] = std::sqrt (data[i] * data[i] + data[i + 1] * data[i + 1]);
    }
    else
    {
        float largest = data[0];

        for (int i = 1; i < size; ++i)
            largest = juce::jmax (largest, data[i]);

        const float threshold = largest / 10000.0f;
        data[0] = 0.0f;

        if (size > 1)
            data[1] = 0.0f;

        for (int i = 2; i + 1 < size; i += 2)
        {
            const float re = data[i] < threshold ? 0.0f : data[i];
            const float im = data[i + 1] < threshold ? 0.0f : data[i + 1];
            data[i] = data[i + 1] = std::atan2 (im, re);
        }
    }

    // A magnitude of 95 becomes gain 1, the top of the default level mapping, and 9.5 becomes 0.1.
    for (int i = 0; i < size; ++i)
        data[i] = std::abs (data[i]) * (1.0f / 95.0f);

    const float width = area.getWidth();
    const float height = area.getHeight();
    spectrumPath.clear();
    spectrumPath.startNewSubPath (area.getX(), area.getBottom());

    double sampleRate = getSampleRate();

    // 0 (no rate yet) draws as 44.1 kHz; so do rates no signal has (negative, non-finite).
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        sampleRate = fallbackSampleRate;

    const int first = juce::jmax (1, getFirstEntry (size, sampleRate));
    const double logSize = std::log10 ((double) size);
    // Same formula as getXForEntry, worked out once per paint; change both together or outside
    // marks will no longer match the curve.
    const double leftOffset = std::round (std::log10 ((double) first) / logSize * width);

    g.setColour (getDisplayColour (lineColourId));

    // Starting at decade 1 means no grid line is drawn where the curve begins. A line stands at
    // the first entry visited in a new decade: for 4096 entries at 44.1 kHz the 100 Hz line is at
    // entry 20 (107.7 Hz), since entry 18 is still 96.9 Hz.
    int lastDecade = 1;
    float sum = 0.0f;
    int count = 0;
    float lastX = 0.0f;
    int lastEntry = 0;
    float* smoothed = smoothedValues.getWritePointer (0);

    for (int e = first; e < size; e += 2)
    {
        const double hz = (double) e / size * sampleRate * 0.5;
        const int decade = (int) std::log10 (hz);

        if (decade == 0)
            continue;

        const float x = frequencyToX ? frequencyToX ((float) hz)
                                     : (float) (((double) width + leftOffset) * std::log10 ((double) e) / logSize - leftOffset);

        if (decade != lastDecade && height > 0.0f)
        {
            g.fillRect (juce::Rectangle<float> (area.getX() + (float) (int) x, area.getY(), 1.0f, height));
            lastDecade = decade;
        }

        const float v = std::abs (data[e]);
        sum += gainToY ? gainToY (v) : getDefaultValueForGain (v);
        ++count;

        // A point needs more than one pixel and more than four entries since the last one, so from
        // entry 2 the earliest points are 6, 12 and 18, each averaging three levels. Where entries
        // crowd together, more of them share a point.
        if (x > lastX + 1.0f && e > lastEntry + 4)
        {
            const float average = sum / (float) count;
            const float previous = smoothed[e];
            float next = average * 0.6f + previous * 0.4f;

            // A fall ignores how far the average has dropped: from 0.5 the value goes to 0.48 even
            // in silence. A rise from 0 to an average of 0.5 goes through 0.3 and 0.42.
            if (next <= previous)
                next = juce::jmax (previous - fallPerPaint, 0.0f);

            smoothed[e] = next;
            spectrumPath.lineTo (area.getX() + x, area.getY() + (1.0f - next) * height);
            lastX = x;
            lastEntry = e;
            sum = 0.0f;
            count = 0;
        }
    }

    // Levels summed since the last point are dropped; the path returns to the bottom edge so that
    // the closed shape can be filled.
    spectrumPath.lineTo (area.getRight(), area.getBottom());
    spectrumPath.closeSubPath();
    g.setColour (getDisplayColour (fillColourId));
    g.fillPath (spectrumPath);
}

} // namespace ovra
