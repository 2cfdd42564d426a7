/*
 * Draws a translucent grey tile with an outline and a centred label.
 */
#include "pools/MissingImage.h"

namespace ovra
{
juce::Image createMissingImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    const auto area = image.getBounds();

    g.fillAll (juce::Colours::grey.withAlpha (0.2f));
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawRect (area, 1);
    // The text shrinks with low images: height 9 gives font height 9, height 40 gives 13.
    g.setFont (juce::jmin (13.0f, (float) area.getHeight()));
    g.drawText ("Missing", area, juce::Justification::centred, false);
    return image;
}
} // namespace ovra
