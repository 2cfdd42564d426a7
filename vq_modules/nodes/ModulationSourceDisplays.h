#pragma once

namespace juce
{
class Component;
}

namespace ovra
{
class PooledUIUpdater;
}

namespace vennet::ModulationSourceDisplays
{
/** The running plot of what a modulation source sends, with its drag strip: the display of the
    ramp, peak and dynamics nodes. The caller owns it. Message thread. */
juce::Component* createPlotter (ovra::PooledUIUpdater* updater);

/** The bare drag strip from which a modulation connection is dragged: the display of the
    smoother. The caller owns it. Message thread. */
juce::Component* createDragHandle (ovra::PooledUIUpdater* updater);
} // namespace vennet::ModulationSourceDisplays
