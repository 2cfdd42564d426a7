#include "vq_modules/nodes/filters/FilterNodeGraph.h"

namespace vennet::filters
{
FilterNodeGraph::FilterNodeGraph (CoefficientProvider* provider, ovra::PooledUIUpdater* updater)
    : ExtraComponent<CoefficientProvider> (provider, updater)
{
    addAndMakeVisible (filterGraph);

    // A high-pass at 100 Hz until the node's own coefficients replace it.
    filterGraph.addFilter (1);

    // The first paint already shows the node's response.
    if (auto* p = getObject())
        refresh (*p);
}

FilterNodeGraph::~FilterNodeGraph() = default;

void FilterNodeGraph::resized()
{
    if (getWidth() > 0)
        filterGraph.setBounds (getLocalBounds());
}

void FilterNodeGraph::refresh (CoefficientProvider& provider)
{
    const auto next = provider.getCoefficients();
    bool same = true;

    // Exact comparison: a coefficient that is not a number never counts as unchanged.
    for (int i = 0; i < 5; ++i)
        same = same && next.coefficients[i] == coefficients.coefficients[i];

    if (same)
        return;

    coefficients = next;
    ++numRedraws;
    filterGraph.setCoefficients (0, provider.sampleRate.load(), coefficients);
}
} // namespace vennet::filters
