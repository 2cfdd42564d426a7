#pragma once

#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/ParameterSlider.h"
#include "vq_core/notification/valuetree/ChildListener.h"

#include <memory>
#include <vector>

namespace vennet
{
/** The editor's view of a wrapped node: the header, at most one extra component (the object's
    display) below it, then one knob per parameter in rows of width / 100 knobs, 66 pixels high,
    all inside a margin of 10 pixels. The knobs follow the node's "Parameters": a parameter tree
    added or removed rebuilds them. Rows that do not fit get no height. Message thread only. */
class DefaultParameterNodeComponent : public NodeComponent
{
public:
    static constexpr int margin = 10;
    static constexpr int knobWidth = 100;
    static constexpr int knobHeight = 66;

    explicit DefaultParameterNodeComponent (NodeBase* node);
    ~DefaultParameterNodeComponent() override;

    /** Takes ownership of c (null removes the one held), deleting the previous extra component;
        makes it visible as the topmost child. */
    void setExtraComponent (juce::Component* c);
    juce::Component* getExtraComponent() const noexcept { return extraComponent.get(); }

    int getNumSliders() const noexcept { return (int) sliders.size(); }
    ParameterSlider* getSlider (int index) const;

    void resized() override;

private:
    void rebuildKnobs();

    std::unique_ptr<juce::Component> extraComponent;

    // The display's own height when it was put in: a short component squeezes the display, and a
    // later, taller layout gives it back its height.
    int extraHeight = 0;

    std::vector<std::unique_ptr<ParameterSlider>> sliders;
    ovra::valuetree::ChildListener parameterListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultParameterNodeComponent)
};
} // namespace vennet
