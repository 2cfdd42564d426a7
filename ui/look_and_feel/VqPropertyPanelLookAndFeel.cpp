/*
 * Draws property panels in flat dark colours on top of JUCE's V3 look. The constructor sets the
 * font and the colour ids that inherited drawing code looks up, while the overrides paint with
 * fixed colours, propertyBgColour or the colours of the component they are given. Row layout comes
 * from getPropertyComponentContentPosition(), which also tells the label drawing where its column
 * ends. The value bar is worked out from the slider itself and not from the pixel positions passed
 * in.
 */
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"

#include "vq_core/fonts/EmbeddedFonts.h"

namespace ovra
{
using juce::PopupMenu;
using Face = EmbeddedFonts::Face;

VqPropertyPanelLookAndFeel::VqPropertyPanelLookAndFeel()
{
    setLabelFont (EmbeddedFonts::getFont (Face::OxygenRegular).withHeight (13.0f));

    // The V3 base constructor has already run, so these replace its defaults. The highlighted menu
    // row simply swaps the normal text and background colours.
    setColour (PopupMenu::backgroundColourId, juce::Colour (0xff333333));
    setColour (PopupMenu::textColourId, juce::Colour (0xff999999));
    setColour (PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff999999));
    setColour (PopupMenu::highlightedTextColourId, juce::Colour (0xff333333));
    setColour (PopupMenu::headerTextColourId, juce::Colour (0xff999999));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0x7f90ffb1));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
}

// The font getters return the new font from their next call on; nothing here triggers a repaint.
// Section headers and drawButtonText() choose the bold face themselves and do not follow this
// font.
void VqPropertyPanelLookAndFeel::setLabelFont (const juce::Font& font)
{
    comboBoxFont = textButtonFont = labelFont = popupMenuFont = font;
}

void VqPropertyPanelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (PopupMenu::backgroundColourId));
}

void VqPropertyPanelLookAndFeel::drawPropertyComponentBackground (juce::Graphics& g, int width, int height,
                                                                  juce::PropertyComponent&)
{
    g.fillAll (propertyBgColour);
    if (width > 0)
    {
        // A faint light line on top and a dark one at the bottom separate stacked rows. Both are
        // fixed at one pixel, and the content area leaves them uncovered.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x07));
        g.fillRect (0, 0, width, 1);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x0c));
        g.fillRect (0, height - 1, width, 1);
    }
}

juce::Rectangle<int> VqPropertyPanelLookAndFeel::getPropertyComponentContentPosition (juce::PropertyComponent& c)
{
    const int w = c.getWidth(), h = c.getHeight();
    // The label gets a third of the row until labelWidth caps it. A 240 x 25 row gives the content
    // (80, 1, 159, 22); at a width of 600 the label stops at 110.
    const int lw = juce::jmin (w / 3, labelWidth);
    return { lw, 1, w - lw - 1, h - 3 };
}

void VqPropertyPanelLookAndFeel::drawPropertyComponentLabel (juce::Graphics& g, int, int, juce::PropertyComponent& c)
{
    g.setColour (juce::Colour (c.isEnabled() ? 0xffdddddd : 0x99dddddd));
    g.setFont (labelFont);
    const auto content = getPropertyComponentContentPosition (c);
    // The label box runs from x = 3 to 5 pixels before the content: with content at 110 it is 102
    // wide and ends at 105. Long names may wrap onto a second line.
    g.drawFittedText (c.getName(), 3, content.getY(), content.getX() - 8, content.getHeight(),
                      juce::Justification::centredRight, 2);
}

void VqPropertyPanelLookAndFeel::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen,
                                                                 int width, int height)
{
    g.fillAll (juce::Colour (0xff1b1b1b));
    // The open/close box takes three quarters of the height and is centred in it, and the text
    // follows 2 pixels after an equal margin. A height of 24 gives s = 18, indent = 3 and tx = 26.
    const float s = 0.75f * (float) height;
    const float indent = ((float) height - s) * 0.5f;
    drawTreeviewPlusMinusBox (g, { indent, indent, s, s }, juce::Colour (0xff1b1b1b), isOpen, false);

    const int tx = (int) (2.0f * indent + s + 2.0f);
    g.setColour (juce::Colour (0xffa2a2a2));
    g.setFont (EmbeddedFonts::getFont (Face::OxygenBold).withHeight (14.0f));
    g.drawText (name, tx, 0, width - tx - 4, height, juce::Justification::centredLeft, true);
}

void VqPropertyPanelLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                                   const juce::Slider::SliderStyle, juce::Slider& s)
{
    const double start = s.getMinimum(), end = s.getMaximum(), v = s.getValue();
    const double span = end - start;
    const bool bipolar = start < 0.0 && end > 0.0;

    g.fillAll (s.findColour (juce::Slider::backgroundColourId));

    const double a = width - 2;
    double left = 2.0, barWidth = 0.0;
    // An empty range skips the division and leaves the bar at zero width.
    if (span > 0.0)
    {
        double t = juce::jlimit (0.0, 1.0, (v - start) / span);
        // jlimit lets a NaN through, since each of its comparisons with NaN is false.
        if (! std::isfinite (t))
            t = 0.0;
        if (bipolar)
        {
            // The bar spans from the middle of the range to the value, without skew. With width
            // 102 and a range of -1 to 1, 0.5 gives t = 0.75, so left = 52 and barWidth = 25; -0.5
            // gives left = 27 and the same width, ending at 52.
            left = a * juce::jmin (t, 0.5) + 2.0;
            barWidth = a * std::abs (0.5 - t);
        }
        else
        {
            // The skew factor bends the bar as it bends the slider's travel: with a = 100 and t =
            // 0.25, a skew of 1 fills 25 pixels and a skew of 0.5 fills 50.
            barWidth = a * std::pow (t, s.getSkewFactor());
        }
        if (! std::isfinite (barWidth))
            barWidth = 0.0;
    }

    const auto c = s.findColour (juce::Slider::thumbColourId).withMultipliedAlpha (s.isEnabled() ? 0.8f : 0.4f);
    // Both stops hold the same colour, so the bar comes out flat.
    g.setGradientFill (juce::ColourGradient (c, 0.0f, 2.0f, c, 0.0f, (float) height, false));
    g.fillRect (juce::Rectangle<float> ((float) left, 2.0f, (float) barWidth, (float) (height - 2)));
}

void VqPropertyPanelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool isMouseOver,
                                                       bool isButtonDown)
{
    const auto area = b.getLocalBounds().toFloat();
    if (b.getToggleState())
    {
        g.setColour (juce::Colour (0x6690ffb1));
        g.fillRoundedRectangle (area, 2.0f);
    }
    // One colour serves both overlays. A button that is hovered and pressed gets the layer twice
    // and so looks brighter than a hovered one.
    g.setColour (juce::Colour (0x19ffffff));
    if (isMouseOver)
        g.fillRoundedRectangle (area, 2.0f);
    if (isButtonDown)
        g.fillRoundedRectangle (area, 2.0f);
}

void VqPropertyPanelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    g.setFont (EmbeddedFonts::getFont (Face::OxygenBold).withHeight (14.0f));
    // Black text for the light green fill that drawButtonBackground() gives a toggled-on button,
    // white on the dark panel otherwise.
    g.setColour (b.getToggleState() ? juce::Colours::black : juce::Colours::white);
    g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, true);
}
} // namespace ovra
