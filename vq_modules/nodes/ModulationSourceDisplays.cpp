/*
 * Creates the displays behind the plain component type, so callers need not include the editor's
 * component header.
 */
#include "vq_modules/nodes/ModulationSourceDisplays.h"

#include "nodegraph/editor/ModulationSourceComponents.h"

namespace vennet::ModulationSourceDisplays
{
juce::Component* createPlotter (ovra::PooledUIUpdater* updater)
{
    return new ModulationSourcePlotter (updater);
}

juce::Component* createDragHandle (ovra::PooledUIUpdater* updater)
{
    return new ModulationSourceBaseComponent (updater);
}
} // namespace vennet::ModulationSourceDisplays
