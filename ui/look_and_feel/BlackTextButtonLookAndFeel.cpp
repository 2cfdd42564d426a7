/*
 * Paints toggle buttons from two icons and a font that the constructor fetches once; each paint
 * picks the icon for the toggle state and sets text and underline around it.
 */
#include "ui/look_and_feel/BlackTextButtonLookAndFeel.h"

#include "ui/look_and_feel/BuiltInImageData.h"
#include "ui/look_and_feel/BuiltInImages.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace ovra
{
BlackTextButtonLookAndFeel::BlackTextButtonLookAndFeel()
    : font (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold).withHeight (14.0f)),
      onImage (loadCachedImage (builtin_images::checkOn, builtin_images::checkOnSize)),
      offImage (loadCachedImage (builtin_images::checkOff, builtin_images::checkOffSize))
{
}

BlackTextButtonLookAndFeel::~BlackTextButtonLookAndFeel() = default;

void BlackTextButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& b, bool, bool)
{
    const auto& icon = b.getToggleState() ? onImage : offImage;
    if (icon.isValid() && ! g.isClipEmpty())
        g.drawImageAt (icon, 0, 3);

    g.setColour (textColour);
    g.setFont (font);
    // The icon ends at x 18, so text from x 24 leaves a gap of 6, and 2 pixels stay free at the
    // right: a button 100 wide gives the text 74.
    g.drawFittedText (b.getButtonText(), 24, 4, b.getWidth() - 26, b.getHeight() - 8, juce::Justification::centredLeft, 10);

    g.setColour (textColour.withAlpha ((juce::uint8) 0x33));
    if (b.getWidth() > 0)
        g.fillRect (0, b.getHeight() - 1, b.getWidth(), 1);
}
} // namespace ovra
