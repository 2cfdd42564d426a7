/*
 * Paints the parts of the preset browser from public colour and font members that are read afresh
 * at each call, so a changed colour shows at the next repaint. The drawings write none of these
 * members and cache nothing; even the icon paths are built anew for each paint. Icon shapes are
 * made in their own small coordinate boxes and scaled into place by whoever draws them. Within a
 * method the current colour carries over from one drawing call to the next, so moving a setColour
 * line can recolour later shapes. DefaultPresetBrowserLookAndFeel forwards JUCE's two text button
 * callbacks to the button methods here.
 */
#include "ui/look_and_feel/PresetBrowserLookAndFeel.h"

namespace ovra
{
namespace
{
/** A float alpha as the browser's colours take it: the integer part of a x 255.996, clamped
    (juce::Colour::withAlpha (float) rounds instead, which gives 26 for 0.1 where 25 is wanted). */
juce::Colour withAlphaTruncated (juce::Colour c, float a)
{
    // The two bounds keep the cast within 0 to 255, as a larger value would wrap in the uint8. For
    // example 0.6 gives 153.59 and so 153, and 0.7 gives 179.
    const auto byte = a <= 0.0f ? 0 : (a >= 1.0f ? 255 : (int) (a * 255.996f));
    return c.withAlpha ((juce::uint8) byte);
}

// Hue, saturation and alpha stay as they are. The brightness is capped at 1, so a bright colour
// may gain less than the factor: 0.9 x 1.2 = 1.08 becomes 1.
juce::Colour withBrightnessTimes (juce::Colour c, float factor)
{
    float h, s, b;
    c.getHSB (h, s, b);
    return { h, s, juce::jmin (1.0f, b * factor), c.getAlpha() };
}

// Shared by the toggled and the hover box so that both cover the same pixels. A 100 x 30 button
// gives (3, 1, 94, 28); a button narrower than 6 pixels gives width 0, not a negative one.
juce::Rectangle<int> buttonHighlightArea (const juce::Component& b)
{
    return { 3, 1, juce::jmax (0, b.getWidth() - 6), juce::jmax (0, b.getHeight() - 2) };
}
} // namespace

PresetBrowserLookAndFeelMethods::PresetBrowserLookAndFeelMethods() = default;
PresetBrowserLookAndFeelMethods::~PresetBrowserLookAndFeelMethods() = default;

juce::String PresetBrowserLookAndFeelMethods::getShownTagName (const juce::String& name)
{
    // A misspelt tag name that shipped in stored presets: shown corrected, stored as it is.
    return name == "Agressive" ? juce::String ("Aggressive") : name;
}

juce::Path PresetBrowserLookAndFeelMethods::createSearchIcon()
{
    // Stored upside down (ring below right, handle above left): the search bar turns it by pi.
    juce::Path p;
    // Even-odd filling turns the smaller circle into a hole, leaving a ring 2 units thick. With
    // non-zero winding the icon would be a solid disc.
    p.setUsingNonZeroWinding (false);
    p.addEllipse (6.0f, 6.0f, 12.0f, 12.0f);
    p.addEllipse (8.0f, 8.0f, 8.0f, 8.0f);

    juce::Path handle;
    handle.addRoundedRectangle (-1.2f, 0.0f, 2.4f, 8.0f, 1.2f);
    // The handle is built hanging down from the origin, so the rotation swings it about its inner
    // end before the move. That end lands about 6.2 units from the ring's centre (12, 12), just
    // outside its radius of 6; an overlap would be cut out by the even-odd rule.
    handle.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 0.75f).translated (7.6f, 7.6f));
    p.addPath (handle);
    return p;
}

juce::Path PresetBrowserLookAndFeelMethods::createDeleteMark()
{
    juce::Path lines;
    lines.startNewSubPath (2.0f, 2.0f);
    lines.lineTo (18.0f, 18.0f);
    lines.startNewSubPath (18.0f, 2.0f);
    lines.lineTo (2.0f, 18.0f);

    juce::Path mark;
    // The result is the outline of the stroked lines, not the lines themselves, so callers fill
    // it, and its thickness scales along with the cross.
    juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (mark, lines);
    return mark;
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserBackground (juce::Graphics& g, juce::Component* p)
{
    // The gradient needs the component's height, so a null component draws nothing.
    if (backgroundColour.isTransparent() || p == nullptr)
        return;

    g.setGradientFill (juce::ColourGradient (withBrightnessTimes (backgroundColour, 1.2f), 0.0f, 0.0f, backgroundColour,
                                             0.0f, (float) p->getHeight(), false));
    g.fillAll();
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserColumnBackground (juce::Graphics& g, juce::Rectangle<int> listArea,
                                                                         const juce::String& text)
{
    // Alpha 0x19 scaled by the colour's own alpha: the default, fully transparent column colour
    // must leave the frames invisible, and an opaque one gives exactly 0x19.
    g.setColour (columnColour.withAlpha ((juce::uint8) (columnColour.getAlpha() * 0x19 / 255)));
    g.drawRoundedRectangle (listArea.toFloat(), 2.0f, 4.0f);

    if (text.isNotEmpty())
    {
        g.setFont (font);
        g.setColour (textColour.withAlpha ((juce::uint8) 0x4c));
        g.drawText (text, 0, 0, listArea.getWidth(), listArea.getHeight(), juce::Justification::centred, true);
    }
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserTag (juce::Graphics& g, bool blinking, bool active, bool selected,
                                                            const juce::String& name, juce::Rectangle<int> position)
{
    // The two flags add up to four fill strengths: 0.1 idle, 0.3 blinking, 0.4 active and 0.6
    // both, as alpha bytes 25, 76, 102 and 153. The highlight colour's own alpha is replaced, not
    // scaled.
    const auto fill = withAlphaTruncated (highlightColour, (active ? 0.4f : 0.1f) + (blinking ? 0.2f : 0.0f));
    // The inset of one pixel leaves room for the 2 pixel outline of a selected tag, half of which
    // falls outside this area.
    const auto area = position.toFloat().reduced (1.0f);

    g.setColour (fill);
    g.fillRoundedRectangle (area, 2.0f);
    g.drawRoundedRectangle (area, 2.0f, 1.0f);

    const auto textColourOfTag = withAlphaTruncated (juce::Colours::white, selected ? 0.9f : 0.6f);
    g.setFont (font.withHeight (14.0f));
    g.setColour (textColourOfTag);
    g.drawText (getShownTagName (name), area, juce::Justification::centred, true);

    // Uses the text colour set above, which for a selected tag is white at 0.9.
    if (selected)
        g.drawRoundedRectangle (area, 2.0f, 2.0f);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserDialog (juce::Graphics& g, juce::Rectangle<int> dialogArea,
                                                               juce::Rectangle<int> labelArea, const juce::String& title,
                                                               const juce::String& text)
{
    // The order is back to front: the backdrop goes over the whole clip first, then the box, the
    // label area and the texts.
    g.setColour (modalBackgroundColour);
    g.fillAll();

    g.setColour (juce::Colour (0xfa212121));
    // The box reaches 40 pixels beyond the dialog area on each side: (100, 100, 300, 200) is
    // painted as (60, 60, 380, 280).
    g.fillRoundedRectangle (dialogArea.expanded (40).toFloat(), 2.0f);

    g.setColour (juce::Colour (0x228e8e8e));
    // An area without width or height paints no box, but its y still places the title below, so it
    // has to be set in either case.
    if (labelArea.getWidth() > 0 && labelArea.getHeight() > 0)
        g.fillRect (labelArea);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    g.setFont (font.withHeight (18.0f));
    g.drawText (title, dialogArea.getX(), labelArea.getY() - 80, dialogArea.getWidth(), 30, juce::Justification::centredTop, true);

    g.setFont (font);
    g.drawText (text, dialogArea, juce::Justification::centredTop, true);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserListItem (juce::Graphics& g, int columnIndex, int /*rowIndex*/,
                                                                 const juce::String& itemName, juce::Rectangle<int> position,
                                                                 bool rowIsSelected, bool deleteMode)
{
    if (rowIsSelected)
    {
        g.setGradientFill (juce::ColourGradient (highlightColour.withAlpha ((juce::uint8) 0x4c), 0.0f, 0.0f,
                                                 highlightColour.withAlpha ((juce::uint8) 0x33), 0.0f,
                                                 (float) position.getHeight(), false));
        g.fillRect (position);
    }

    // Only the delete mark takes this colour; the item name sets its own further down.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xe6));

    if (deleteMode)
    {
        // position is this method's own copy, so cutting the mark off also narrows the name's box.
        // A 200 x 28 row gives the mark 28 pixels and leaves 172, of which the text box takes 152.
        const auto markArea = position.removeFromRight (juce::jmin (position.getWidth(), position.getHeight()));
        auto mark = createDeleteMark();
        mark.applyTransform (mark.getTransformToScaleToFit (markArea.reduced (3).toFloat(), true));
        g.fillPath (mark);
    }

    g.setColour (textColour);
    g.setFont (font.withHeight (16.0f));

    // The preset column keeps its left part for the favourite heart.
    const int x = columnIndex == 2 ? 36 : 10;
    g.drawText (itemName, x, 0, position.getWidth() - 20, position.getHeight(), juce::Justification::centredLeft, true);
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserSearchBar (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (highlightColour);
    g.drawRoundedRectangle (area.toFloat().reduced (1.0f), 2.0f, 1.0f);

    g.fillPath (createFittedSearchIcon());
}

juce::Path PresetBrowserLookAndFeelMethods::createFittedSearchIcon()
{
    auto icon = createSearchIcon();
    // The half turn has to be applied before the fit is computed, because the fit reads the path's
    // current bounds. Turning about the origin moves the icon to negative coordinates, and the
    // second transform brings it back into the box.
    icon.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
    icon.applyTransform (icon.getTransformToScaleToFit ({ 6.0f, 5.0f, 18.0f, 18.0f }, true));
    return icon;
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                         const juce::Colour& /*c*/, bool /*isMouseOverButton*/,
                                                                         bool /*isButtonDown*/)
{
    if (button.getToggleState())
    {
        g.setColour (highlightColour.withAlpha ((juce::uint8) 0x19));
        g.fillRoundedRectangle (buttonHighlightArea (button).toFloat(), 2.0f);
    }
}

void PresetBrowserLookAndFeelMethods::drawPresetBrowserButtonText (juce::Graphics& g, juce::TextButton& button,
                                                                   bool isMouseOverButton, bool isButtonDown)
{
    // Hovered or toggled-on text is fully opaque, other text has alpha 179. The hover box below is
    // painted over the text, and on a toggled-on button it adds to the box from
    // drawPresetBrowserButtonBackground().
    g.setColour (withAlphaTruncated (highlightColour, isMouseOverButton || button.getToggleState() ? 1.0f : 0.7f));
    g.setFont (font);
    g.drawText (button.getButtonText(), 0, isButtonDown ? 1 : 0, button.getWidth(), button.getHeight(),
                juce::Justification::centred, true);

    if (isMouseOverButton)
    {
        g.setColour (highlightColour.withAlpha ((juce::uint8) 0x19));
        g.fillRoundedRectangle (buttonHighlightArea (button).toFloat(), 2.0f);
    }
}
} // namespace ovra
