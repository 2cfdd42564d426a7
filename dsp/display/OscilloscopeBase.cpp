#include "dsp/display/OscilloscopeBase.h"

#include <cmath>

namespace ovra
{

namespace
{
/** Non-finite samples stand at 0, so one bad sample cannot blow up the picture's bounds. */
float finiteOrZero (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}
} // namespace

void OscilloscopeBase::buildEnvelopePath (const float* d, int n, int width, juce::Path& path)
{
    path.clear();

    if (d == nullptr || n <= 0)
        return;

    const int step = juce::jmax (1, 2 * juce::roundToInt ((double) n / (double) juce::jmax (1, width)));

    // The first column spans -1..1, so the bounds are the full scale whatever the signal; it
    // returns to 0 before the edges start, so that it encloses no area of its own (a silent
    // ring fills nothing, not even a sliver at the left edge).
    path.startNewSubPath (0.0f, 0.0f);
    path.lineTo (0.0f, 1.0f);
    path.lineTo (0.0f, -1.0f);
    path.lineTo (0.0f, 0.0f);

    for (int c = step; c < n; c += step)
    {
        const int k = juce::jmin (step, n - c);
        const float peak = juce::FloatVectorOperations::findMaximum (d + c, k);
        path.lineTo ((float) c, -juce::jmax (0.0f, finiteOrZero (peak)));
    }

    for (int c = n - 1, k = 1; c > 0; c -= step, k += step)
    {
        const float trough = juce::FloatVectorOperations::findMinimum (d + c, juce::jmin (k, step));
        path.lineTo ((float) c, -juce::jmin (0.0f, finiteOrZero (trough)));
    }

    path.closeSubPath();
}

void OscilloscopeBase::drawChannelPaths (juce::Graphics& g, const AnalyserRingBuffer::ScopedReader& ring,
                                         juce::Rectangle<int> area)
{
    const int n = ring.canRead() ? ring.getSize() : 0;

    if (n <= 0)
    {
        leftPath.clear();
        rightPath.clear();
        return;
    }

    const auto& source = ring.getBuffer();
    const int p = ring.getWriteIndex() % n;

    if (ordered.getNumSamples() != n)
        ordered.setSize (2, n, false, false, true);

    for (int c = 0; c < 2; ++c)
    {
        ordered.copyFrom (c, 0, source, c, p, n - p);
        ordered.copyFrom (c, n - p, source, c, 0, p);
    }

    const int w = area.getWidth();
    buildEnvelopePath (ordered.getReadPointer (0), n, w, leftPath);
    buildEnvelopePath (ordered.getReadPointer (1), n, w, rightPath);

    const int half = area.getHeight() / 2;
    const juce::Rectangle<int> top (area.getX(), area.getY(), w, half);
    const juce::Rectangle<int> bottom (area.getX(), area.getY() + half, w, half);

    const auto fit = [] (juce::Path& path, juce::Rectangle<int> target)
    {
        const auto b = path.getBounds();

        // A single sample has no width: it stands at the left edge.
        const float sx = b.getWidth() > 0.0f ? (float) target.getWidth() / b.getWidth() : 1.0f;
        const float sy = b.getHeight() > 0.0f ? (float) target.getHeight() / b.getHeight() : 1.0f;
        path.applyTransform (juce::AffineTransform::translation (-b.getX(), -b.getY())
                                 .scaled (sx, sy)
                                 .translated ((float) target.getX(), (float) target.getY()));
    };

    fit (leftPath, top);
    fit (rightPath, bottom);

    g.fillPath (leftPath);
    g.fillPath (rightPath);
}

void OscilloscopeBase::drawWaveform (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (ringBuffer == nullptr)
        return;

    if (area.isEmpty())
        area = g.getClipBounds().toFloat();

    const AnalyserRingBuffer::ScopedReader reader (*ringBuffer);

    if (! reader.canRead())
        return;

    g.setColour (getDisplayColour (backgroundColourId));
    g.fillRect (area);
    g.setColour (getDisplayColour (waveformColourId));
    drawChannelPaths (g, reader, area.getSmallestIntegerContainer());
}

} // namespace ovra
