#include "ui/floating_tiles/EmptyComponent.h"

#include "ui/floating_tiles/FloatingTile.h"

namespace ovra
{
EmptyComponent::EmptyComponent (FloatingTile* parent) : FloatingTileContent (parent)
{
    // Every empty tile its own faint tint, so that neighbours can be told apart.
    juce::Random random;
    random.setSeedRandomly();
    fillColour = juce::Colour ((juce::uint32) random.nextInt()).withAlpha (tintAlpha);

    setTooltip ("Right click to create a Panel");
    setInterceptsMouseClicks (false, true);
}

void EmptyComponent::paint (juce::Graphics& g)
{
    g.fillAll (fillColour);
}

void EmptyComponent::mouseDown (const juce::MouseEvent& e)
{
    if (auto* tile = getParentShell())
        tile->mouseDown (e.getEventRelativeTo (tile));
}
} // namespace ovra
