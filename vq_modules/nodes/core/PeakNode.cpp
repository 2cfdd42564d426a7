#include "vq_modules/nodes/core/PeakNode.h"

#include "vq_modules/nodes/ModulationSourceDisplays.h"

#include <cmath>

namespace vennet::core
{
void peak::processFrame (float* frame, int numChannels) noexcept
{
    double m = 0.0;

    for (int c = 0; c < numChannels; ++c)
        m = juce::jmax (m, std::abs ((double) frame[c]));

    peakValue = m;
}

juce::Component* peak::createDisplay (ovra::PooledUIUpdater* updater)
{
    return ModulationSourceDisplays::createPlotter (updater);
}
} // namespace vennet::core
