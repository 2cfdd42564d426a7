#include "scripting/components/controls/ImageComponentWithMouseCallback.h"

#include <cmath>

namespace ovra
{

ImageComponentWithMouseCallback::~ImageComponentWithMouseCallback() { image = {}; }

void ImageComponentWithMouseCallback::setImage (const juce::Image& newImage)
{
    if (newImage == image)
        return;

    image = newImage;
    repaint();
}

void ImageComponentWithMouseCallback::setAlpha (float newAlpha)
{
    if (newAlpha == alpha)
        return;

    alpha = newAlpha;
    repaint();
}

void ImageComponentWithMouseCallback::setOffset (int newOffset)
{
    if (newOffset == offset)
        return;

    offset = newOffset;
    repaint();
}

void ImageComponentWithMouseCallback::setScale (double newScale)
{
    if (! std::isfinite (newScale))
        return;

    newScale = juce::jmax (newScale, minimumScale);

    if (newScale == scale)
        return;

    scale = newScale;
    repaint();
}

void ImageComponentWithMouseCallback::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();

    // Without area there is no frame: the frame height divides by the width.
    if (! image.isValid() || width <= 0 || height <= 0 || std::isnan (alpha))
        return;

    // Worked out in 64 bits: offsets near the ends of the int range must not wrap round.
    const auto frameHeight = (juce::int64) ((float) image.getWidth() * (float) height / (float) width);
    const auto visibleTop = juce::jmax ((juce::int64) 0, (juce::int64) offset);
    const auto visibleBottom = juce::jmin ((juce::int64) image.getHeight(), (juce::int64) offset + frameHeight);

    if (frameHeight <= 0 || visibleBottom <= visibleTop)
        return;

    const juce::Rectangle<int> visible (0, (int) visibleTop, image.getWidth(), (int) (visibleBottom - visibleTop));

    // Only the frame's rows are handed to the drawing, so that stretching never blends in a row
    // of the next frame; rows of the frame outside the image keep their place, empty.
    const float sx = (float) width / (float) image.getWidth();
    const float sy = (float) height / (float) frameHeight;
    const auto transform = juce::AffineTransform::scale (sx, sy).translated (0.0f, (float) (visibleTop - offset) * sy);

    g.setOpacity (juce::jlimit (0.0f, 1.0f, alpha));
    g.drawImageTransformed (image.getClippedImage (visible), transform);
}

} // namespace ovra
