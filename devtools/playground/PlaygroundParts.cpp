/*
 * Paints the playground's title strips and buttons, taking the state to show from the component at
 * each paint.
 */
#include "devtools/playground/PlaygroundParts.h"

#include "vq_core/fonts/EmbeddedFonts.h"

namespace tumo
{
namespace jit
{

void PanelTitleStrip::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    g.setColour (juce::Colours::white);
    g.setFont (ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenRegular, 14.0f));
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred);
}

// Ignores the background colour passed in, so a colour set on the button does not show.
void PlaygroundButtonLaf::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&,
                                                bool isMouseOver, bool isDown)
{
    auto area = b.getLocalBounds().toFloat();

    if (b.getToggleState())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x7f));
        g.fillRoundedRectangle (area, 3.0f);
    }

    // Laid over the toggle fill, so hover stays visible on a toggled button; hover and press add
    // up to 0.4.
    auto alpha = (isMouseOver ? 0.2f : 0.0f) + (isDown ? 0.2f : 0.0f);
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.fillRoundedRectangle (area, 3.0f);
}

void PlaygroundButtonLaf::drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool)
{
    g.setFont (ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenRegular, 14.0f));
    // Dark text when toggled, because the fill behind it is then light.
    g.setColour ((b.getToggleState() ? juce::Colours::black : juce::Colours::white).withAlpha ((juce::uint8) 0xcc));
    g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred);
}

} // namespace jit
} // namespace tumo
