#pragma once

#include "nodegraph/editor/NodeComponent.h"

#include <memory>
#include <vector>

namespace vennet
{
/** The editor's view of a wrapped node: the header, one slider per parameter in the canvas grid
    (columns 100 wide, rows 66 high), and at most one extra component (the object's display)
    below them. A slider writes its parameter's "Value"; the display's recorded width (0: the
    whole width) and its own height decide its place. Message thread only. */
class DefaultParameterNodeComponent : public NodeComponent
{
public:
    explicit DefaultParameterNodeComponent (NodeBase* node);
    ~DefaultParameterNodeComponent() override;

    /** Takes ownership of c (null removes the one held), deleting the previous extra component;
        makes it visible as the topmost child and records its width. */
    void setExtraComponent (juce::Component* c);
    juce::Component* getExtraComponent() const noexcept { return extraComponent.get(); }
    int getExtraWidth() const noexcept { return extraWidth; }

    int getNumSliders() const noexcept { return (int) sliders.size(); }
    juce::Slider* getSlider (int index) const;

    void resized() override;

private:
    void updateSize();

    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::unique_ptr<juce::Component> extraComponent;
    int extraWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultParameterNodeComponent)
};
} // namespace vennet
