/*
 * Draws a level as one bar or as two lanes of lines, choosing both the unit of the stored levels
 * and the drawing by type. setPeak stores a linear value for the mono types and decibels with a
 * gradual fall for the stereo types, then asks for a repaint; paint reads those fields back
 * through paintMono or paintStereo. Stored levels are not converted when type changes, so they
 * keep the old unit until the next setPeak.
 */
#include "ui/meters/VuMeter.h"

#include <cmath>

namespace ovra
{

namespace
{
juce::Colour withAlphaTimes (juce::Colour c, float factor)
{
    // Capped before the cast, because a product above 255 would wrap in eight bits.
    return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * factor)));
}

juce::Colour ledBrightnessTimes (juce::Colour c, float factor)
{
    return c.withBrightness (juce::jmin (1.0f, c.getBrightness() * factor));
}

float toDecibels (float v) noexcept
{
    // Written as a negated comparison so that NaN takes this branch too, as do zero and negative
    // values, none of which has a usable logarithm.
    if (! (v > 0.0f))
        return VuMeter::minimumDecibels;

    return juce::jmax (VuMeter::minimumDecibels, 20.0f * std::log10 (v));
}
} // namespace

VuMeter::VuMeter (float left, float right) : leftValue (left), rightValue (right)
{
    // JUCE does not paint what lies behind an opaque component, so both drawing methods begin by
    // filling the clip area with the background.
    setOpaque (true);
}

VuMeter::~VuMeter() = default;

void VuMeter::setPeak (float left, float right)
{
    if (type == StereoHorizontal || type == StereoVertical)
    {
        // A rise shows at once and a fall is limited per call. With -6 stored, an input of 0.1 is
        // -20 dB, so -9 is kept; the speed of the fall therefore depends on how often the owner
        // calls.
        leftValue = juce::jmax (toDecibels (left), leftValue - decibelFallPerCall);
        rightValue = juce::jmax (toDecibels (right), rightValue - decibelFallPerCall);
        repaint();
        return;
    }

    if (left != leftValue)
    {
        leftValue = juce::jmax (0.0f, left);
        repaint();
    }
}

void VuMeter::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    switch (type)
    {
        case MonoHorizontal:
        case MonoVertical: paintMono (g, w, h); break;
        case StereoHorizontal:
        case StereoVertical: paintStereo (g, w, h); break;
        default: break;
    }
}

void VuMeter::paintMono (juce::Graphics& g, float w, float h)
{
    // A NaN level draws as empty.
    const float d = leftValue > 0.0f ? juce::jmin (1.0f, leftValue) : 0.0f;

    g.setColour (backgroundColour);
    g.fillRect (g.getClipBounds());
    g.setColour (outlineColour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);

    if (type == MonoHorizontal)
    {
        const float a = (w - 4.0f) * d;
        g.setGradientFill (juce::ColourGradient (withAlphaTimes (ledColour, 0.5f), 0.0f, 0.0f,
                                                 withAlphaTimes (ledColour, 0.2f), 0.0f, h, false));
        // The bar keeps a margin of 2 on each side. With w = 104 and d = 0.5, a is 50, and the
        // right-to-left bar runs from 52 to 102.
        g.fillRect (juce::Rectangle<float> (rightToLeft ? w - a - 2.0f : 2.0f, 2.0f, a, h - 4.0f));
        lastBarWidth = a;
        return;
    }

    // The bar stands on the lower edge: for h = 100 and d = 0.25 it starts at 75 and is 25 high.
    const juce::Rectangle<int> bar (2, (int) ((1.0f - d) * h), (int) w - 4, (int) (d * h));

    // The glow belongs to a visible bar: a meter whose colour was never set shows nothing of it.
    if (w >= 16.0f && ! ledColour.isTransparent())
    {
        juce::Path glow;
        glow.addRectangle (bar);
        juce::DropShadow (juce::Colours::white.withAlpha ((juce::uint8) 0x33), 5, {}).drawForPath (g, glow);
    }

    g.setGradientFill (juce::ColourGradient (ledColour, 0.0f, 0.0f, withAlphaTimes (ledColour, 0.5f), 0.0f, h, false));
    g.fillRect (bar);
}

void VuMeter::paintStereo (juce::Graphics& g, float w, float h)
{
    // Maps -100..0 dB to 0..1, so -25 dB gives 0.75; levels above 0 dB stay at 1.
    const float l = juce::jmin ((leftValue + 100.0f) / 100.0f, 1.0f);
    const float r = juce::jmin ((rightValue + 100.0f) / 100.0f, 1.0f);

    g.setColour (backgroundColour);
    g.fillRect (g.getClipBounds());
    g.setColour (outlineColour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);

    // withAlpha replaces the alpha instead of scaling it, so the lanes show even while ledColour
    // has alpha 0.
    const auto laneTop = ledColour.withAlpha ((juce::uint8) 0x33);
    const auto laneBottom = ledColour.withAlpha ((juce::uint8) 0x0c);
    g.setGradientFill (juce::ColourGradient (laneTop, 0.0f, 0.0f, laneBottom, 0.0f, h, false));

    if (type == StereoHorizontal)
    {
        g.fillRect (juce::Rectangle<float> (2.0f, 2.0f, w - 4.0f, h / 2.0f - 3.0f));
        g.fillRect (juce::Rectangle<float> (2.0f, h / 2.0f + 1.0f, w - 4.0f, h / 2.0f - 3.0f));
    }
    else
    {
        g.fillRect (juce::Rectangle<float> (2.0f, 2.0f, w / 2.0f - 3.0f, h - 4.0f));
        g.fillRect (juce::Rectangle<float> (w / 2.0f + 1.0f, 2.0f, w / 2.0f - 3.0f, h - 4.0f));
    }

    const auto top = ledBrightnessTimes (ledColour.withAlpha ((juce::uint8) 255), 1.4f);
    const auto bottom = ledBrightnessTimes (ledColour, 0.7f);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, h, false));

    if (type == StereoHorizontal)
    {
        // NaN levels fail every comparison below and draw no line.
        for (float x = 3.0f; x < juce::jmin (l * w, w); x += 3.0f)
            g.drawLine (x, 2.0f, x, h / 2.0f - 1.0f, 1.0f);

        // One line every 3 pixels up to the level: w = 100 and r = 0.5 draw lines at 3, 6 and so
        // on up to 48.
        for (float x = 3.0f; x < juce::jmin (r * w, w); x += 3.0f)
            g.drawLine (x, h / 2.0f + 1.0f, x, h - 2.0f, 1.0f);

        return;
    }

    // y grows downwards, so a higher level means a smaller limit. For h = 100 and l = 0.5 the
    // limit is 50, and the lines climb from 96 to 51.
    const float topLeft = juce::jmin (h - l * h, h);
    const float topRight = juce::jmin (h - r * h, h);

    for (float y = h - 4.0f; y > topLeft; y -= 3.0f)
        g.drawLine (2.0f, y, w / 2.0f - 1.0f, y, 1.0f);

    for (float y = h - 4.0f; y > topRight; y -= 3.0f)
        g.drawLine (w / 2.0f + 1.0f, y, w - 2.0f, y, 1.0f);
}

} // namespace ovra
