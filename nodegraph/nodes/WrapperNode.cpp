/*
 * Lays out a wrapped node: its editor with an optional display, and a canvas rectangle computed
 * from the same parameter count and display size.
 */
#include "nodegraph/nodes/WrapperNode.h"

#include "nodegraph/editor/DefaultParameterNodeComponent.h"

#include <cmath>

namespace vennet
{
WrapperNode::WrapperNode (DspNetwork* network, const juce::ValueTree& d) : ModulationSourceNode (network, d) {}

int WrapperNode::getNumParameterColumns (int n) noexcept
{
    if (n <= 0)
        return 0;

    // The order decides ties: 20 divides by 5, 4 and 2 and gets 5 columns, while 12 gets 4.
    if (n % 5 == 0)
        return 5;

    if (n % 4 == 0)
        return 4;

    if (n % 3 == 0)
        return 3;

    if (n % 2 == 0)
        return 2;

    return n == 1 ? 1 : 4;
}

juce::Component* WrapperNode::createEditorComponent()
{
    auto* c = new DefaultParameterNodeComponent (this);

    if (auto* d = createDisplay())
    {
        // Uses the getters that getCanvasBounds reads, so display and canvas size agree.
        d->setSize (getDisplayWidth(), getDisplayHeight());
        c->setExtraComponent (d);
    }

    return c;
}

juce::Rectangle<int> WrapperNode::getCanvasBounds (juce::Point<int> topLeft) const
{
    const int n = getNumParameters();
    const int dw = getDisplayWidth();
    const int dh = getDisplayHeight();
    int w = 0;
    int h = 0;

    if (n == 0)
    {
        w = juce::jmax (minimumWidth, dw);
        h = dh + headerHeight;
    }
    else
    {
        const int columns = getNumParameterColumns (n);
        // Divided as floats so a part-filled row counts: 7 parameters in 4 columns give 1.75,
        // hence 2 rows.
        const int rows = (int) std::ceil ((float) n / (float) columns);
        w = juce::jmax (parameterWidth * juce::jmin (n, columns), dw);
        h = dh + headerHeight + parameterHeight * rows;
    }

    const juce::Rectangle<int> inner (-10, -10, juce::jmax (0, w + 20), juce::jmax (0, h + 20));
    return getDisplayBounds (inner).withPosition (topLeft);
}
} // namespace vennet
