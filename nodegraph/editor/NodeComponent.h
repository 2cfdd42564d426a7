#pragma once

#include "nodegraph/core/NodeBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet
{
/** The editor's view of one node: for now its ID in a header over a plain body, in the node's
    colour when it has one. Holds the node weakly (a node may go while its view is shown).
    Message thread only. */
class NodeComponent : public juce::Component
{
public:
    static constexpr int headerHeight = 24;

    explicit NodeComponent (NodeBase* node);
    ~NodeComponent() override;

    NodeBase* getNode() const { return node.get(); }

    /** The node's "NodeColour" when its alpha is not 0, else the default header colour. */
    juce::Colour getHeaderColour() const;

    void paint (juce::Graphics& g) override;

private:
    juce::WeakReference<NodeBase> node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeComponent)
};
} // namespace vennet
