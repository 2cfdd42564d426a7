#pragma once

#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/editor/NodeGraphCanvas.h"
#include "vq_core/notification/valuetree/ChildListener.h"
#include "vq_core/notification/valuetree/RecursivePropertyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vennet
{
class ContainerComponent;
class NodeComponent;

/** The canvas on which one DSP network is edited. It holds the view of the network's root node
    (which holds every other node view), sizes itself to the network's layout, follows the
    network's tree, paints the background grid and, over the node views, the cables of macro
    parameters, modulation sources and dynamic bypasses; it carries the editor's keyboard commands
    and hosts a node view while it is dragged from one container to another.

    It always sits inside a canvas scroller (ScrollableParent), which creates it, owns it through
    its viewport, zooms it and shows its popups. Holds the network weakly. Message thread only. */
class DspNetworkGraph : public juce::Component,
                        public juce::AsyncUpdater,
                        public DspNetwork::SelectionListener,
                        public NodeGraphCanvas
{
public:
    class ScrollableParent;

    static inline const juce::Colour backgroundColour { 0xff444444 };
    static inline const juce::Colour macroCableColour { 0xffc65638 };
    static inline const juce::Colour modulationCableColour { 0xffbe952c };
    static inline const juce::Colour dynamicBypassCableColour { 0xcc90ffb1 };
    static inline const juce::Colour bypassedCableColour { 0xff808080 };
    static inline const juce::Colour pinOutlineColour { 0xffaaaaaa };

    explicit DspNetworkGraph (DspNetwork* network);
    ~DspNetworkGraph() override;

    DspNetwork* getNetwork() const { return network.get(); }
    juce::ValueTree getDataReference() const { return dataReference; }

    /** The view of the root node (null before the first rebuild or without root node). */
    juce::Component* getRootComponent() const noexcept { return root.get(); }

    // ------------------------------------------------------------------------------ layout

    /** Replaces every node view by a new view of the root node, then sizes the canvas. */
    void rebuildNodes();

    /** How many times the node views were made again (an engine counter for tests). */
    int getNumRebuilds() const noexcept { return numRebuilds; }

    /** The largest canvas side: a network laid out larger (thousands of nodes, a comment of
        megabytes) is shown clipped to it. */
    static constexpr int maxCanvasSize = 65536;

    /** Sizes the canvas to the root node's canvas rectangle plus a 10-pixel margin around it, each
        side at most maxCanvasSize. */
    void resizeNodes() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    void handleAsyncUpdate() override { rebuildNodes(); }

    /** The node views follow the selection themselves. */
    void selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>&) override {}

    /** The showing node view of that node (depth first in child order); null when none shows it. */
    NodeComponent* findNodeComponent (const NodeBase* node) const;

    /** Selects only that node and scrolls the nearest viewport so that its view is inside. */
    void selectAndScrollTo (juce::WeakReference<NodeBase> node);

    // ------------------------------------------------------------------------------ dragging

    juce::Component& asComponent() override { return *this; }
    bool startDrag (NodeComponent& dragged) override;
    void dragOver (juce::Point<int> canvasPosition, bool copyNode) override;
    void finishDrag() override;
    NodeComponent* getCurrentlyDraggedComponent() const override { return currentlyDraggedComponent.get(); }
    bool isCopyingDraggedNode() const override { return copyDraggedNode; }

    /** The container under the dragged node (null while none). */
    ContainerComponent* getCurrentDropTarget() const;

    // ------------------------------------------------------------------------------ commands

    /** Each answers whether the key that asked for it is consumed. */
    bool deleteSelection();
    bool duplicateSelection();
    bool showCreatePopup();
    bool toggleFolding();
    bool toggleFreeze();
    bool editProperties();
    bool copyAsSnippet();
    bool toggleBypass();
    bool selectUpOrDown (bool up);
    bool undo();
    bool redo();
    bool deselectAll();

    /** Replaces a node by its compiled counterpart (named by "FreezedPath", or the node named by
        "FreezedId"); the swap and the selection of the new node follow on the message loop. */
    bool freezeNode (NodeBase* node);

    /** Replaces a compiled node by the network it was compiled from: the one restored from it
        earlier (a detached node whose "FreezedId" is its ID) or a new copy of its snippet. The
        swap and the selection follow on the message loop. Always consumed. */
    bool unfreezeNode (NodeBase* compiledNode);

    /** A click on a container's free area opens the creation popup as the "N" key does. */
    void showCreatePopup (ContainerComponent&) override { showCreatePopup(); }

    // ------------------------------------------------------------------------------ the popup seam

    /** Where "N" wants a node to go: the container node (null: none) and the index in it (-1:
        append). */
    struct CreateTarget
    {
        NodeBase* container = nullptr;
        int index = -1;
    };

    /** The target that the selection alone gives (step one of the "N" key). */
    CreateTarget getCreateTargetFromSelection() const;

    /** Makes the node search and creation popup for a container and an insert index; null makes
        none. The popup comes from a higher part of the editor, which installs its maker once.
        Message thread. */
    using CreatePopupMaker = std::function<std::unique_ptr<juce::Component> (DspNetworkGraph& graph, NodeBase& container, int index)>;
    static void setCreatePopupMaker (CreatePopupMaker maker);
    static bool hasCreatePopupMaker();

    /** Opens the creation popup for the container view at the index as the scroller's modal
        window, over the container's insert ruler. Nothing without a popup maker or a scroller. */
    void openCreatePopup (ContainerComponent& container, int index);

    // ------------------------------------------------------------------------------ cables

    /** The 6 x 6 pin square of a component in canvas coordinates: centred horizontally, at
        top 66 (a knob's pin) or just below the component; empty outside a canvas. */
    static juce::Rectangle<float> getCircle (juce::Component* c, bool fixedTop);

    /** Paints one cable from pin to pin: both pins, then the curve, black under the colour. */
    static void paintCable (juce::Graphics& g, juce::Rectangle<float> start, juce::Rectangle<float> end, juce::Colour colour);

    /** Appends every showing descendant of parent that is a T, depth first in child order; a
        hidden component hides its whole subtree. Whether parent shows is asked of the windowing
        system once; below it the components' own visibility decides. */
    template <class T>
    static void collectShowingChildren (juce::Array<T*>& list, const juce::Component& parent)
    {
        if (! parent.isShowing())
            return;

        forEachVisibleChild (parent, [&list] (juce::Component& c)
                             {
                                 if (auto* t = dynamic_cast<T*> (&c))
                                     list.add (t);
                             });
    }

    /** Calls f for every descendant of parent whose own and whose ancestors' visibility flags (up
        to parent) are set, depth first in child order. Asks nothing of the windowing system, so
        it may run where the canvas is painted. */
    template <class F>
    static void forEachVisibleChild (const juce::Component& parent, F&& f)
    {
        for (auto* c : parent.getChildren())
        {
            if (! c->isVisible())
                continue;

            f (*c);
            forEachVisibleChild (*c, f);
        }
    }

private:
    struct DescendantChildListener;

    /** Posts the swap of the old tree by the new tree in the old tree's parent, then the
        selection of the node of the new tree. */
    void postSwapAndSelect (const juce::ValueTree& oldTree, const juce::ValueTree& newTree);

    juce::ValueTree dataReference;
    bool copyDraggedNode = false;
    int numRebuilds = 0;
    ovra::valuetree::RecursivePropertyListener bypassListener;
    std::unique_ptr<ovra::valuetree::ChildListener> rebuildListener;
    ovra::valuetree::RecursivePropertyListener resizeListener;
    ovra::valuetree::RecursiveTypedChildListener macroListener;
    std::unique_ptr<juce::Component> root;
    juce::Component::SafePointer<juce::Component> currentDropTarget;
    std::unique_ptr<NodeComponent> currentlyDraggedComponent;
    std::unique_ptr<NodeComponent> droppedComponent;
    juce::WeakReference<DspNetwork> network;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DspNetworkGraph)
};

namespace editor
{
/** The posted steps of the canvas's node commands. Each runs later on the message loop and does
    nothing once the network it captured is gone. */

/** Replaces oldTree by newTree in oldTree's parent at oldTree's index (removal, then insertion,
    through the network's undo manager, as one undo step). Nothing when oldTree has no parent
    by then. */
void postTreeSwap (DspNetwork& network, const juce::ValueTree& oldTree, const juce::ValueTree& newTree);

/** Clears the selection and selects the network's node of that tree (nothing when none). */
void postSelectNodeOfTree (DspNetwork& network, const juce::ValueTree& tree);

} // namespace editor
} // namespace vennet
