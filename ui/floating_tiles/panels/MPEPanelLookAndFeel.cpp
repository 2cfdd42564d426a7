/*
 * Draws the look of the MPE panel: vector icons, buttons, combo boxes and bar sliders. The icons
 * are laid out on a nominal canvas of 100 by 100 units and kept in one array, which the factory
 * searches by id. The drawing methods ask the factory for a path and scale it to the control, so
 * the units of an icon matter only relative to each other. A combo box finds its icon through the
 * text it shows, and a text that matches no id simply gets no icon.
 */
#include "ui/floating_tiles/panels/MPEPanel.h"
#include "ui/buttons/PathFactory.h"

#include "ui/markdown/MarkdownUrl.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace ovra
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;


// The given point is where the triangle's origin lands, and the apex lies 14 units further on.
// With (50, 70, pi) the apex ends up at y = 84 and the base at y = 62.
juce::Path arrowHead (float tipX, float tipY, float angle)
{
    // A filled triangle pointing along the angle (0 = up).
    juce::Path p;
    p.addTriangle (0.0f, -14.0f, -13.0f, 8.0f, 13.0f, 8.0f);
    p.applyTransform (juce::AffineTransform::rotation (angle).translated (tipX, tipY));
    return p;
}

// A cross in a ring.
juce::Path deleteIcon()
{
    juce::Path ring;
    ring.addEllipse (8.0f, 8.0f, 84.0f, 84.0f);
    auto p = ovra::strokedWithRoundEnds (ring, 8.0f);
    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (34.0f, 34.0f, 66.0f, 66.0f), 9.0f));
    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (66.0f, 34.0f, 34.0f, 66.0f), 9.0f));
    return p;
}

// The power symbol: an open ring and a bar through its gap.
juce::Path bypassIcon()
{
    juce::Path arc;
    // JUCE measures arc angles clockwise from the top, so 0.2 pi to 1.8 pi leaves a gap of 0.4 pi
    // (72 degrees) centred on twelve o'clock, where the bar goes.
    arc.addCentredArc (50.0f, 54.0f, 36.0f, 36.0f, 0.0f, pi * 0.2f, pi * 1.8f, true);
    auto p = ovra::strokedWithRoundEnds (arc, 10.0f);
    p.addPath (ovra::strokedWithRoundEnds (ovra::lineSegment (50.0f, 8.0f, 50.0f, 50.0f), 10.0f));
    return p;
}

// A key struck from above: an arrow down onto a bar.
juce::Path strokeIcon()
{
    auto p = ovra::strokedWithRoundEnds (ovra::lineSegment (50.0f, 8.0f, 50.0f, 58.0f), 9.0f);
    p.addPath (arrowHead (50.0f, 70.0f, pi));
    p.addRoundedRectangle (12.0f, 80.0f, 76.0f, 10.0f, 4.0f);
    return p;
}

// A finger pressing down: a filled dot in a ring.
juce::Path pressIcon()
{
    juce::Path ring;
    ring.addEllipse (10.0f, 10.0f, 80.0f, 80.0f);
    auto p = ovra::strokedWithRoundEnds (ring, 8.0f);
    p.addEllipse (32.0f, 32.0f, 36.0f, 36.0f);
    return p;
}

// Sideways motion: a left-right double arrow.
juce::Path glideIcon()
{
    auto p = ovra::strokedWithRoundEnds (ovra::lineSegment (24.0f, 50.0f, 76.0f, 50.0f), 9.0f);
    p.addPath (arrowHead (10.0f, 50.0f, -pi * 0.5f));
    p.addPath (arrowHead (90.0f, 50.0f, pi * 0.5f));
    return p;
}

// Release: an arrow up from a bar.
juce::Path liftIcon()
{
    auto p = ovra::strokedWithRoundEnds (ovra::lineSegment (50.0f, 42.0f, 50.0f, 80.0f), 9.0f);
    p.addPath (arrowHead (50.0f, 28.0f, 0.0f));
    p.addRoundedRectangle (12.0f, 84.0f, 76.0f, 10.0f, 4.0f);
    return p;
}

// Motion along the key: an up-down double arrow.
juce::Path slideIcon()
{
    auto p = ovra::strokedWithRoundEnds (ovra::lineSegment (50.0f, 24.0f, 50.0f, 76.0f), 9.0f);
    p.addPath (arrowHead (50.0f, 10.0f, 0.0f));
    p.addPath (arrowHead (50.0f, 90.0f, pi));
    return p;
}

// Built once, on the first call, and shared from then on. The order must match getIconIds(),
// because createPath() uses one index for both arrays.
const std::array<juce::Path, MPEPanel::Factory::numIcons>& icons()
{
    static const std::array<juce::Path, MPEPanel::Factory::numIcons> paths {
        deleteIcon(), bypassIcon(), strokeIcon(), pressIcon(), glideIcon(), liftIcon(), slideIcon()
    };
    return paths;
}
} // namespace

// ------------------------------------------------------------------------------------ Factory

const std::array<const char*, MPEPanel::Factory::numIcons>& MPEPanel::Factory::getIconIds()
{
    static const std::array<const char*, numIcons> ids { "delete", "bypass", "stroke", "press", "glide", "lift", "slide" };
    return ids;
}

// Callers pass display texts such as "Delete" or "Press" while the ids are lower case, so the
// match relies on the sanitized form. An unknown id returns an empty path, which drawComboBox()
// takes as "no icon".
juce::Path MPEPanel::Factory::createPath (const juce::String& id)
{
    const auto url = MarkdownUrl::getSanitizedUrl (id);
    const auto& ids = getIconIds();

    for (size_t i = 0; i < ids.size(); ++i)
    {
        registerId (ids[i]);

        if (url == ids[i])
            return icons()[i];
    }

    return {};
}

// -------------------------------------------------------------------------------- LookAndFeel

juce::Colour MPEPanel::LookAndFeel::withScaledAlpha (juce::Colour c, float factor)
{
    // The cap must come before the cast: an alpha of 240 scaled by 1.1 gives 264, which would wrap
    // to 8 in eight bits. With the cap it becomes 255.
    return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * factor)));
}

MPEPanel::LookAndFeel::LookAndFeel() : font (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f)) {}

void MPEPanel::LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool isMouseOverButton, bool)
{
    if (b.getToggleState())
    {
        g.setColour (fillColour.withMultipliedAlpha (0.5f));
        g.fillAll();
    }

    if (isMouseOverButton)
    {
        g.setColour (lineColour.withMultipliedAlpha (0.2f));
        g.fillAll();
    }

    // The icon hangs on the button's name, so renaming the button loses it. The icon is a square
    // with a margin of 4 pixels: a height of 30 gives a side of 22.
    if (b.getName() == "Enable MPE Mode")
    {
        Factory f;
        auto icon = f.createPath ("bypass");
        const int side = juce::jmax (0, b.getHeight() - 8);
        icon.scaleToFit (4.0f, 4.0f, (float) side, (float) side, true);
        g.setColour (b.getToggleState() ? textColour : textColour.withMultipliedAlpha (0.4f));
        g.fillPath (icon);
    }
}

void MPEPanel::LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred);
}

// Paints nothing but the icon, so a box whose text is no icon id stays bare apart from its label.
void MPEPanel::LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    Factory f;
    auto icon = f.createPath (box.getText());

    if (icon.isEmpty())
        return;

    icon.scaleToFit ((float) (width - 20), (float) ((height - 12) / 2), 12.0f, 12.0f, true);
    g.setColour (textColour);
    g.fillPath (icon);
}

// The label starts 5 pixels in and stops 20 short of the right edge, which is the strip where
// drawComboBox() puts its icon. Low boxes get thinner vertical margins so that the text still
// fits.
void MPEPanel::LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (box.getHeight() < 20)
        label.setBounds (5, 2, box.getWidth() - 25, box.getHeight() - 4);
    else
        label.setBounds (5, 5, box.getWidth() - 25, box.getHeight() - 10);

    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, textColour);
}

void MPEPanel::LookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                              juce::Slider::SliderStyle, juce::Slider& s)
{
    // The whole slider, not the area inside the border JUCE leaves around a bar.
    const int width = s.getWidth(), height = s.getHeight();
    const float w = (float) width, h = (float) height;

    g.setColour (lineColour);
    g.drawRect (0, 0, width, height, 1);

    g.setGradientFill (juce::ColourGradient (LookAndFeel::withScaledAlpha (fillColour, 1.1f), 0.0f, 0.0f, LookAndFeel::withScaledAlpha (fillColour, 0.9f), 0.0f, h, false));

    const auto range = s.getRange();
    const double value = s.getValue();

    if (range.getStart() < 0.0 && range.getEnd() > 0.0)
    {
        // A bipolar range grows the bar from the middle.
        const auto t = (float) ((value - range.getStart()) / range.getLength());
        // Example with w = 102 and a range of -12 to 12: the value 6 gives t = 0.75 and a bar from
        // 52 to 77, the value -6 gives t = 0.25 and a bar from 27 to 52. At 0 the bar has no
        // width.
        g.fillRect ((w - 2.0f) * juce::jmin (t, 0.5f) + 2.0f, 2.0f, (w - 2.0f) * std::abs (0.5f - t), h - 4.0f);
    }
    else
    {
        // Unlike the bipolar case, this follows the slider's skew, so the bar matches the position
        // the mouse drags to.
        const auto p = (float) s.valueToProportionOfLength (value);
        g.fillRect (2.0f, 2.0f, (w - 4.0f) * p, h - 4.0f);
    }

    // A disabled slider shows its bar without a number. The row's meter is kept disabled and so
    // appears as a plain level bar.
    if (s.isEnabled())
    {
        g.setColour (textColour);
        g.setFont (font);
        g.drawText (s.getTextFromValue (value), 0, 0, width, height, juce::Justification::centred);
    }
}
} // namespace ovra
