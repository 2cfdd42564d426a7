/*
 * Switches off the inherited header and empties its bounds at construction; paint() then fills the
 * whole area, as an opaque component must.
 */
#include "nodegraph/editor/DeactivatedComponent.h"

namespace vennet
{
DeactivatedComponent::DeactivatedComponent (NodeBase* n) : NodeComponent (n)
{
    getHeader().setEnabled (false);
    getHeader().setBounds ({});
    setOpaque (true);
}

void DeactivatedComponent::paint (juce::Graphics& g)
{
    g.fillAll (fillColour);
    g.setColour (lineColour);
    g.drawRect (getLocalBounds(), 1);
}
} // namespace vennet
