#pragma once

#include "nodegraph/editor/NodeComponent.h"

namespace vennet
{
/** The grey placeholder a container shows where a node was taken out while it is dragged: no
    working header, only the box and its outline (and the selection outline of every node view).
    Message thread only. */
class DeactivatedComponent : public NodeComponent
{
public:
    static inline const juce::Colour fillColour { 0xff555555 };
    static inline const juce::Colour lineColour { 0xff888888 };

    explicit DeactivatedComponent (NodeBase* node);

    void paint (juce::Graphics& g) override;

    /** The header keeps no size: nothing of it shows or takes clicks. */
    void resized() override {}

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeactivatedComponent)
};
} // namespace vennet
