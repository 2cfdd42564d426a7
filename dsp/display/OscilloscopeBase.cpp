#include "dsp/display/OscilloscopeBase.h"

namespace ovra
{

namespace
{
/** The band of one channel in its half of the area: upper edge left to right through the column
    maxima, lower edge back through the minima; 0 always lies inside the band. */
void createChannelPath (juce::Path& path, const float* samples, int ringSize, int start, juce::Rectangle<float> half)
{
    path.clear();

    const int columns = juce::jmax (1, (int) half.getWidth());
    const float centre = half.getCentreY();
    const float scale = half.getHeight() * 0.5f;
    juce::HeapBlock<float> lows ((size_t) columns), highs ((size_t) columns);

    for (int c = 0; c < columns; ++c)
    {
        const int from = (int) ((juce::int64) c * ringSize / columns);
        const int to = juce::jmax (from + 1, (int) ((juce::int64) (c + 1) * ringSize / columns));
        float lo = 0.0f, hi = 0.0f;

        for (int i = from; i < to; ++i)
        {
            const float v = juce::jlimit (-1.0f, 1.0f, samples[(start + i) % ringSize]);
            lo = juce::jmin (lo, v);
            hi = juce::jmax (hi, v);
        }

        lows[c] = lo;
        highs[c] = hi;
    }

    const float step = half.getWidth() / (float) columns;

    path.startNewSubPath (half.getX(), centre - highs[0] * scale);

    for (int c = 0; c < columns; ++c)
    {
        path.lineTo (half.getX() + (float) c * step, centre - highs[c] * scale);
        path.lineTo (half.getX() + (float) (c + 1) * step, centre - highs[c] * scale);
    }

    for (int c = columns; --c >= 0;)
    {
        path.lineTo (half.getX() + (float) (c + 1) * step, centre - lows[c] * scale);
        path.lineTo (half.getX() + (float) c * step, centre - lows[c] * scale);
    }

    path.closeSubPath();
}
} // namespace

void OscilloscopeBase::drawWaveform (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (ringBuffer == nullptr || ringBuffer->isLocked())
        return;

    if (area.isEmpty())
        area = g.getClipBounds().toFloat();

    {
        const AnalyserRingBuffer::ScopedReader reader (*ringBuffer);

        if (! reader.canRead() || reader.getSize() == 0)
            return;

        const int size = reader.getSize();
        const auto& ring = reader.getBuffer();
        const int start = reader.getWriteIndex() % size;
        auto top = area;
        const auto bottom = top.removeFromBottom (area.getHeight() * 0.5f);

        createChannelPath (leftPath, ring.getReadPointer (0), size, start, top);
        createChannelPath (rightPath, ring.getReadPointer (1), size, start, bottom);
    }

    g.setColour (getDisplayColour (backgroundColourId));
    g.fillRect (area);
    g.setColour (getDisplayColour (waveformColourId));
    g.fillPath (leftPath);
    g.fillPath (rightPath);
}

} // namespace ovra
