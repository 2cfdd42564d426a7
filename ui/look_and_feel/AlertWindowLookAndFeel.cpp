/*
 * Draws alert windows, their buttons, progress bars and the popup-menu background from two base
 * colours, bright and dark. The constructor copies these into the popup-menu colour ids, while the
 * box, button and bar drawing reads them directly each time. Buttons may override them through
 * their own colour ids. The font methods feed the same drawing, so button text is laid out with
 * the font that getTextButtonFont returns.
 */
#include "ui/look_and_feel/AlertWindowLookAndFeel.h"

#include "ui/look_and_feel/ComponentColours.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/DeviceType.h"

namespace ovra
{
using juce::PopupMenu;
using Face = EmbeddedFonts::Face;

namespace
{
/** An opaque black colour means nobody set the id: the look-and-feel's own colour stands in. */
juce::Colour orIfUnset (juce::Colour c, juce::Colour fallback) { return c == juce::Colour (0xff000000) ? fallback : c; }
} // namespace

AlertWindowLookAndFeel::AlertWindowLookAndFeel()
{
    setColour (PopupMenu::backgroundColourId, dark);
    setColour (PopupMenu::textColourId, bright);
    setColour (PopupMenu::highlightedBackgroundColourId, bright);
    setColour (PopupMenu::highlightedTextColourId, dark);
    setColour (PopupMenu::headerTextColourId, dark);
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0x7f90ffb1));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
}

void AlertWindowLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool isMouseOver, bool isButtonDown)
{
    // Opaque black counts as unset, so a button meant to look black needs a near-black such as
    // 0xff010101.
    auto c = orIfUnset (button.findColour (backgroundColourId), bright);
    // Focus shows only as stronger saturation, which leaves a pure grey unchanged. Focus on a
    // child component counts as well.
    c = c.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f);
    c = c.withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    // Pressed is tested first because a pressed button is usually hovered too. The shift goes
    // towards black on light colours and towards white on dark ones, so it shows on both.
    if (isButtonDown)
        c = c.contrasting (0.2f);
    else if (isMouseOver)
        c = c.contrasting (0.1f);

    g.setColour (c);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 3.0f);
}

void AlertWindowLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);

    auto c = orIfUnset (button.findColour (textColourId), dark);
    if (! button.isEnabled())
        c = c.withMultipliedAlpha (0.5f);
    g.setColour (c);

    // The layout of JUCE's own button text.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    // For a 100 x 28 button and a font 14 high, cornerSize is 14 and fontHeight 8, so a free side
    // is indented by min(8, 9) = 8. A side joined to another button gets min(8, 5) = 5.
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    // On a very narrow button the indents use up the width, and the text is left out.
    if (textWidth > 0)
        g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, button.getHeight() - yIndent * 2,
                          juce::Justification::centred, 2);
}

void AlertWindowLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                           juce::TextLayout& layout)
{
    g.setGradientFill (juce::ColourGradient (dark.withMultipliedBrightness (1.4f), 0.0f, 0.0f, dark, 0.0f,
                                             (float) window.getHeight(), false));
    g.fillAll();

    // A faint white veil over the top 37 pixels sets off a title strip; it must follow fillAll,
    // which would cover it.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
    g.fillRect (0, 0, window.getWidth(), 37);

    // Recolours the caller's layout in place, so it has to happen before the draw below. Only the
    // first run of a line changes, and lines without runs are skipped because getUnchecked does
    // not test the index.
    for (int i = 0; i < layout.getNumLines(); ++i)
        if (auto& line = layout.getLine (i); ! line.runs.isEmpty())
            line.runs.getUnchecked (0)->colour = bright;

    layout.draw (g, textArea.toFloat());

    g.setColour (bright);
    g.drawRect (window.getLocalBounds().toFloat(), 1.0f);
}

// Ignores the button's height, so taller buttons do not get larger text.
juce::Font AlertWindowLookAndFeel::getTextButtonFont (juce::TextButton&, int) { return getAlertWindowFont(); }

juce::Font AlertWindowLookAndFeel::getAlertWindowTitleFont()
{
    // Device type 0 gets the 17-point title; every other type gets 24.
    return EmbeddedFonts::getFont (Face::OxygenBold, getCurrentDeviceType() == 0 ? 17.0f : 24.0f);
}

juce::Font AlertWindowLookAndFeel::getAlertWindowMessageFont() { return EmbeddedFonts::getFont (Face::OxygenBold, 14.0f); }
juce::Font AlertWindowLookAndFeel::getAlertWindowFont() { return EmbeddedFonts::getFont (Face::OxygenBold, 14.0f); }
juce::Font AlertWindowLookAndFeel::getPopupMenuFont() { return EmbeddedFonts::getFont (Face::OxygenBold, 14.0f); }
juce::Font AlertWindowLookAndFeel::getComboBoxFont (juce::ComboBox&) { return EmbeddedFonts::getFont (Face::OxygenRegular, 13.0f); }

void AlertWindowLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // Looks the colour up by id, so a later setColour on this look-and-feel takes effect here.
    g.fillAll (findColour (PopupMenu::backgroundColourId));
}

void AlertWindowLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar&, int width, int height, double progress,
                                              const juce::String& textToShow)
{
    g.fillAll (dark);

    // Finished (1) or indefinite (negative) tasks show no bar.
    if (progress >= 0.0 && progress < 1.0)
    {
        g.setColour (bright);
        g.drawRect (0, 0, width, height, 1);
        g.setGradientFill (juce::ColourGradient (bright, 0.0f, 2.0f, bright.withAlpha ((juce::uint8) 0x99), 0.0f,
                                                 (float) (height - 2), false));
        // The 2-pixel inset leaves a gap inside the outline. The width is cut to whole pixels: at
        // 200 wide and 0.5 done, 98 of the 196 available are filled.
        g.fillRect (2, 2, (int) ((width - 4) * progress), height - 4);
    }

    if (textToShow.isNotEmpty())
    {
        // The text can lie across both the filled and the empty part, so its colour is chosen to
        // stand out from bright and dark alike.
        g.setColour (juce::Colour::contrasting (bright, dark));
        g.setFont (EmbeddedFonts::getFont (Face::OxygenRegular, 13.0f));
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}
} // namespace ovra
