/*
 * Gives components their starting colours and paints filled curves; the two functions share no
 * state.
 */
#include "ui/look_and_feel/ComponentColours.h"

namespace ovra
{
void setDefaultColours (juce::Component& component, bool recursive)
{
    component.setColour (backgroundColourId, juce::Colour (0x00000000));
    component.setColour (itemColourId, juce::Colour (0x66333333));
    component.setColour (itemColour2Id, juce::Colour (0xfb111111));
    component.setColour (outlineColourId, juce::Colour (0x4cffffff));
    component.setColour (textColourId, juce::Colour (0xffffffff));

    // Without recursive the children keep what they have. With it each child passes the flag on,
    // so the whole subtree is overwritten, including colours set there earlier.
    if (recursive)
        for (auto* child : component.getChildren())
            setDefaultColours (*child, true);
}

void drawPathWithBorders (juce::Graphics& g, const juce::Path& path, float width, float height, bool withBorders)
{
    if (withBorders)
    {
        g.setColour (juce::Colour (0xccd3d3d3));
        g.strokePath (path, juce::PathStrokeType (1.0f));
        g.setColour (juce::Colour (0x19d3d3d3));
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, width, height), 1.0f);
    }

    // With borders, this translucent fill comes after the stroke and so also tints the half of the
    // line that lies inside the path.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x88ffffff), 0.0f, 0.0f, juce::Colour (0x11ffffff), 0.0f, height,
                                             false));
    g.fillPath (path);

    // alpha x 255.996 truncated, as juce::Colour::withAlpha (float) does: 0x33 and 0x19.
    const auto glow = juce::Colours::white.withAlpha (withBorders ? 0.2f : 0.1f);
    juce::DropShadow (glow, 5, {}).drawForPath (g, path);
}

} // namespace ovra
