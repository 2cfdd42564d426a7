/*
 * Tints the label with the highlight colour at 25/255, about a tenth opaque.
 */
#include "ui/presets/PresetBrowserLabels.h"

namespace ovra
{
void BetterLabel::update()
{
    auto& laf = getPresetBrowserLookAndFeel();
    setColour (juce::Label::backgroundColourId, laf.highlightColour.withAlpha ((juce::uint8) 0x19));
    setFont (laf.font);
}
} // namespace ovra
