#pragma once

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/editor/PropertyEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet
{
/** A scrolling list of the property editors (one column, nothing left out) of every node the
    network's selection holds, rebuilt on each selection change; empty with height 0 when nothing
    is selected. Message thread only. */
class NodePropertyContent : public juce::Component,
                            public DspNetwork::SelectionListener
{
public:
    explicit NodePropertyContent (DspNetwork* network);
    ~NodePropertyContent() override;

    void resized() override;
    void selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>& selection) override;

    juce::Component& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    int getNumEditors() const noexcept { return editors.size(); }
    PropertyEditor* getEditor (int index) const noexcept { return editors[index]; }

private:
    juce::WeakReference<DspNetwork> network;
    juce::Component content;
    juce::Viewport viewport;
    juce::OwnedArray<PropertyEditor> editors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodePropertyContent)
};
} // namespace vennet
