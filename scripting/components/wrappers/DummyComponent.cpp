/*
 * Paints a translucent backdrop from the component's current size and keeps no state between
 * paints.
 */
#include "scripting/components/wrappers/DummyComponent.h"

namespace ovra
{
void DummyComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x33ffffff), 0.0f, 0.0f, juce::Colour (0x33000000), (float) getWidth(),
                                             (float) getHeight(), false));
    // Just the clip is filled, but the gradient spans the whole component, so partial repaints
    // match their surroundings.
    g.fillRect (g.getClipBounds());
    g.setColour (juce::Colour (0x99ffffff));
    g.drawRect (getLocalBounds(), 1);
}
} // namespace ovra
