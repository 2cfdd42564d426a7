/*
 * Lays out a node view as a header, an optional extra component and rows of knobs. rebuildKnobs()
 * makes one slider per parameter and resized() places them; the constructor, the parameter
 * listener and setExtraComponent() all end in resized(), so positions are worked out in one place.
 * There y moves down while h, the height still free, shrinks and stops at zero.
 */
#include "nodegraph/editor/DefaultParameterNodeComponent.h"

namespace vennet
{
DefaultParameterNodeComponent::DefaultParameterNodeComponent (NodeBase* n) : NodeComponent (n)
{
    if (n != nullptr)
    {
        const auto bounds = n->getCanvasBounds ({});
        setSize (bounds.getWidth(), bounds.getHeight());

        // Creating the child when it is absent gives the listener a tree to watch even before the
        // first parameter exists.
        auto parameters = n->getValueTree().getOrCreateChildWithName (PropertyIds::Parameters, n->getUndoManager());
        parameterListener.setCallback (parameters, ovra::valuetree::AsyncMode::Asynchronously,
                                       [this] (juce::ValueTree, bool) { rebuildKnobs(); });
    }

    rebuildKnobs();
}

DefaultParameterNodeComponent::~DefaultParameterNodeComponent()
{
    extraComponent = nullptr;
    sliders.clear();
}

ParameterSlider* DefaultParameterNodeComponent::getSlider (int index) const
{
    return juce::isPositiveAndBelow (index, (int) sliders.size()) ? sliders[(size_t) index].get() : nullptr;
}

void DefaultParameterNodeComponent::setExtraComponent (juce::Component* c)
{
    extraComponent.reset (c);
    extraHeight = c != nullptr ? c->getHeight() : 0;

    if (c != nullptr)
    {
        addAndMakeVisible (c);
        c->toFront (false);
    }

    resized();
}

void DefaultParameterNodeComponent::rebuildKnobs()
{
    // Pointers handed out by getSlider() end here, since a rebuild replaces the sliders instead of
    // updating them.
    sliders.clear();

    if (auto* n = getNode())
    {
        for (int i = 0; i < n->getNumParameters(); ++i)
        {
            auto s = std::make_unique<ParameterSlider> (n, i);
            addAndMakeVisible (*s);
            sliders.push_back (std::move (s));
        }
    }

    // The display stays above the knobs.
    if (extraComponent != nullptr)
        extraComponent->toFront (false);

    resized();
}

void DefaultParameterNodeComponent::resized()
{
    NodeComponent::resized();

    const int W = getWidth();
    const int w = juce::jmax (0, W - 2 * margin);
    int h = juce::jmax (0, getHeight() - 2 * margin);

    const int headerPart = juce::jmin (h, headerHeight);
    int y = margin + headerPart;
    h -= headerPart;

    if (extraComponent != nullptr)
    {
        const int eh = juce::jmin (extraHeight, h);
        extraComponent->setBounds (margin, y, w, eh);
        y += eh;
        h -= eh;
    }

    // Counted from the full width, while the knobs share the width inside the margins: at 200
    // pixels perRow is 2 and w is 180, so the knobs get 100 and 80. The minimum of one keeps the
    // loop advancing in a very narrow view.
    const int perRow = juce::jmax (1, W / knobWidth);

    for (size_t first = 0; first < sliders.size(); first += (size_t) perRow)
    {
        const int rowHeight = juce::jmin (h, knobHeight);
        int x = margin;
        int remaining = w;

        for (size_t i = first; i < juce::jmin (sliders.size(), first + (size_t) perRow); ++i)
        {
            const int kw = juce::jmin (remaining, knobWidth);
            sliders[i]->setBounds (x, y, kw, rowHeight);
            x += kw;
            remaining -= kw;
        }

        y += rowHeight;
        h -= rowHeight;
    }
}
} // namespace vennet
