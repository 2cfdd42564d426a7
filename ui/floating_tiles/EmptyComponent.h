#pragma once

#include "ui/floating_tiles/FloatingTileContent.h"

namespace ovra
{
/** The placeholder panel of a tile that has no panel yet ("Empty"): a faint tint of its own, a
    tooltip that says how to make a panel, and clicks left to the tile. Message thread only. */
class EmptyComponent : public juce::Component,
                       public FloatingTileContent,
                       public juce::SettableTooltipClient
{
public:
    explicit EmptyComponent (FloatingTile* parent);

    static juce::Identifier getPanelId() { return "Empty"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }

    /** The alpha of every empty panel's tint. */
    static constexpr juce::uint8 tintAlpha = 0x19;

    juce::Colour getFillColour() const noexcept { return fillColour; }

    void paint (juce::Graphics& g) override;

    /** A click that reaches the panel all the same goes to the tile. */
    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::Colour fillColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyComponent)
};
} // namespace ovra
