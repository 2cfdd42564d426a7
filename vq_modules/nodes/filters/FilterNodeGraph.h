#pragma once

#include "nodegraph/nodes/ExtraComponent.h"
#include "vq_modules/effects/editors/FilterGraph.h"
#include "vq_modules/nodes/filters/CoefficientProvider.h"

namespace vennet::filters
{
/** The response curve a filter node shows in its editor: one band of an ovra::FilterGraph fed
    with the coefficients of the node's filter. It polls them on every tick of the editor's
    pooled updater and redraws only when one of the five differs from what it shows, so an idle
    node costs one comparison per tick and no repaint. It holds its filter object only weakly:
    once the object is gone the last curve stays and nothing changes any more.

    Made by the filter object's createDisplay, owned by the node's editor. Message thread only. */
class FilterNodeGraph : public OvraDspBase::ExtraComponent<CoefficientProvider>
{
public:
    /** Shows the provider's response at once (a null provider shows the provisional band). */
    FilterNodeGraph (CoefficientProvider* provider, ovra::PooledUIUpdater* updater);
    ~FilterNodeGraph() override;

    /** The graph takes the whole area; a width of 0 (the editor's first size) leaves it alone. */
    void resized() override;

    ovra::FilterGraph& getGraph() noexcept { return filterGraph; }
    const juce::IIRCoefficients& getShownCoefficients() const noexcept { return coefficients; }

    /** How often the curve was handed new coefficients. */
    int getNumRedraws() const noexcept { return numRedraws; }

private:
    void refresh (CoefficientProvider& provider) override;

    juce::IIRCoefficients coefficients;
    ovra::FilterGraph filterGraph { 1 };
    int numRedraws = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterNodeGraph)
};
} // namespace vennet::filters
