/*
 * Builds the plotter for the measured peak; the measuring itself is inline in the header.
 */
#include "vq_modules/nodes/core/PeakNode.h"

#include "vq_modules/nodes/ModulationSourceDisplays.h"

#include <cmath>

namespace vennet::core
{
juce::Component* peak::createDisplay (ovra::PooledUIUpdater* updater)
{
    return ModulationSourceDisplays::createPlotter (updater);
}
} // namespace vennet::core
