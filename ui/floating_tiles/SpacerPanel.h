#pragma once

#include "ui/floating_tiles/FloatingTileContent.h"

namespace ovra
{
/** A plain area that keeps space in a layout ("Spacer"), filled with its "bgColour" and taking
    no clicks; also what the factory makes for a panel type it cannot make. Message thread only. */
class SpacerPanel : public FloatingTileContent,
                    public juce::Component
{
public:
    explicit SpacerPanel (FloatingTile* parent);

    static juce::Identifier getPanelId() { return "Spacer"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    bool wantsTitleBar() const override { return false; }

    /** Nothing while the tile is folded; below the title bar when the tile shows one; otherwise
        the whole tile (the tile's size, not the panel's). */
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpacerPanel)
};
} // namespace ovra
