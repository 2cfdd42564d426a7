/*
 * Each paint turns the analyser's ring into one list of point rectangles and draws it together
 * with the five lists kept from earlier paints. The lists form a ring indexed by newest, so the
 * history moves on by paints, not by audio blocks.
 */
#include "ui/widgets/Goniometer.h"

namespace ovra
{

Goniometer::Goniometer (Processor* analyserEffect) : AudioAnalyserComponent (analyserEffect) {}

Goniometer::~Goniometer() = default;

const juce::RectangleList<float>& Goniometer::getFrame (int offset) const noexcept
{
    // With newest at 4, offset 3 gives (4 + 3) % 6 = 1. Offsets outside 0 to 5 are limited first.
    return frames[(size_t) ((newest + juce::jlimit (0, numFrames - 1, offset)) % numFrames)];
}

void Goniometer::paint (juce::Graphics& g)
{
    auto* ring = getAnalyserRing();

    if (ring == nullptr)
        return;

    const AnalyserRingBuffer::ScopedReader reader (*ring);

    // Leaving before newest advances keeps the history intact when a paint is skipped.
    if (! reader.canRead())
        return;

    const float size = (float) juce::jmin (getWidth(), getHeight());
    const juce::Rectangle<float> square ((float) (getWidth() - (int) size) / 2.0f, (float) (getHeight() - (int) size) / 2.0f,
                                         size, size);

    g.setColour (getDisplayColour (bgColour));

    // An opaque display (the panel marks it so on an opaque background) owns every pixel, also
    // the strips beside a square that does not fill it.
    g.fillRect (isOpaque() ? getLocalBounds().toFloat() : square);
    g.setColour (getDisplayColour (lineColour));
    g.drawLine ({ square.getTopLeft(), square.getBottomRight() }, 1.0f);
    g.drawLine ({ square.getBottomLeft(), square.getTopRight() }, 1.0f);

    // The slot after the newest holds the oldest frame, which is cleared and refilled.
    newest = (newest + 1) % numFrames;
    auto& current = frames[(size_t) newest];
    current.clear();
    createGoniometerPoints (reader, square, current);

    const auto pointColour = getDisplayColour (fillColour);

    for (int offset = 0; offset < numFrames; ++offset)
    {
        g.setColour (pointColour.withAlpha (frameAlphas[(size_t) offset]));
        g.fillRectList (getFrame (offset));
    }
}

} // namespace ovra
