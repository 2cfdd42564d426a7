#pragma once

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/core/NodeHelpManager.h"
#include "nodegraph/editor/NodeComponent.h"
#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"

#include <memory>

namespace vennet
{
/** The editor's view of a container node: a node view that also shows the views of the
    container's children, the signal lines between them, the children's comments, the place where
    a new or dragged node would go, and the container's macro-parameter strip. The serial,
    parallel and modulation-chain views below differ in layout, painting and insert positions.

    Child views are rebuilt from the container's tree on the main controller's pooled tick, so a
    burst of tree changes costs one rebuild. An insert position is an index into the children,
    -1 for none. A null container shows an empty view. Message thread only. */
class ContainerComponent : public NodeComponent,
                           public juce::DragAndDropContainer,
                           public NodeBase::HelpManager::Listener
{
public:
    class ParameterComponent;

    /** Relays changes of the container's tree: a bypass repaints; folding, showing parameters and
        changes of the direct children rebuild the child views on the next pooled tick. */
    class Updater : public ovra::SafeChangeBroadcaster,
                    public ovra::SafeChangeListener,
                    public juce::ValueTree::Listener
    {
    public:
        Updater (ContainerComponent& parent, const juce::ValueTree& containerTree);
        ~Updater() override;

        void changeListenerCallback (ovra::SafeChangeBroadcaster* b) override;

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override;
        void valueTreeChildAdded (juce::ValueTree& parentTree, juce::ValueTree& child) override;
        void valueTreeChildRemoved (juce::ValueTree& parentTree, juce::ValueTree& child, int index) override;
        void valueTreeChildOrderChanged (juce::ValueTree& parentTree, int oldIndex, int newIndex) override;
        void valueTreeParentChanged (juce::ValueTree&) override {}

    private:
        void childrenChanged (const juce::ValueTree& parentTree);

        ContainerComponent& parent;
        juce::ValueTree data;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Updater)
    };

    static constexpr int parameterStripHeight = 76;
    static constexpr int childrenTop = 58;
    static constexpr int childrenTopWithParameters = 134;

    static inline const juce::Colour signalColour { 0xffaaaaaa };
    static inline const juce::Colour dropFillColour { 0x0c90ffb1 };

    explicit ContainerComponent (NodeContainer* container);
    ~ContainerComponent() override;

    /** The shown container, null once its node is gone. */
    NodeContainer* getContainer() const { return dynamic_cast<NodeContainer*> (getNode()); }

    /** Replaces every child view by a new view of each child node, in the container's order. */
    void rebuildNodeComponents();

    int getNumChildNodeComponents() const noexcept { return childNodeComponents.size(); }
    NodeComponent* getChildNodeComponent (int index) const noexcept { return childNodeComponents[index]; }

    ParameterComponent& getParameterComponent() noexcept { return *parameters; }
    Updater& getUpdater() noexcept { return *updater; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void resized() override;

    /** The child index a node dropped at that point (this view's coordinates) would get; the
        kinds below answer, the base has none (-1). */
    virtual int getInsertPosition (juce::Point<int> position) const
    {
        juce::ignoreUnused (position);
        return -1;
    }

    /** The bar that marks an insert position; empty in the base. */
    virtual juce::Rectangle<float> getInsertRuler (int position) const
    {
        juce::ignoreUnused (position);
        return {};
    }

    /** The insert position under the mouse over the free area (-1: none). */
    int getAddPosition() const noexcept { return addPosition; }
    /** The insert position a node dragged over this container would get (-1: none). */
    int getDropInsertPosition() const noexcept { return insertPosition; }

    /** Ends the drop highlight here and in every container view below. */
    void clearDropTarget();

    /** A node is dragged over that point (this view's coordinates); (0, 0) clears the target. */
    void setDropTarget (juce::Point<int> position);

    /** The canvas starts dragging that child view: it leaves this view (not deleted: the canvas
        takes it) and a placeholder keeps its place. */
    void removeDraggedNode (NodeComponent& dragged);

    /** The dragged node is dropped here at the insert position: moved, or with copy a copy of it
        with fresh IDs is inserted and the node stays where it was. Nothing without a position. */
    void insertDraggedNode (NodeComponent& dragged, bool copy);

    /** A child's comment changed size (width + 30, height + 20): the canvas lays out again. */
    void helpChanged (float width, float height);
    void repaintHelp();

    void onHelpResized (float width, float height) override { helpChanged (width, height); }
    void onHelpRepaint() override { repaintHelp(); }

    /** The x offset of a channel's signal line from the view's centre: lines 24 pixels apart,
        centred on the middle. */
    float getChannelOffset (int channel) const;

    /** The room a node's comment takes beside it (0 without a comment) and below it. */
    static float getHelpWidth (const NodeBase& n);
    static float getHelpHeight (const NodeBase& n);

protected:
    /** Where the children begin: below the header, and below the strip while it is shown. */
    int getChildrenTop() const;
    bool isShowingParameters() const;

    /** The canvas rectangle of a child node whose slot begins at position, folded to 24 pixels. */
    static juce::Rectangle<int> getFoldedCanvasBounds (const NodeBase& child, juce::Point<int> position);

    /** The serial and modulation-chain layout: children below each other, centred, with room for
        their comments; displayed: a child's rectangle is the one shown with its comment. */
    void layoutVertically (bool displayed);

    /** The first child (by its vertical or horizontal middle) lying beyond the point. */
    int findInsertPosition (juce::Point<int> position, bool horizontal) const;

    /** The serial and modulation-chain insert bar. */
    juce::Rectangle<float> getHorizontalRuler (int position) const;

    void fillBackground (juce::Graphics& g, juce::Colour colour, float outlineCorner);
    void drawHorizontalStripes (juce::Graphics& g);
    void drawVerticalStripes (juce::Graphics& g);
    void drawHelp (juce::Graphics& g);
    void drawPositionMarks (juce::Graphics& g, juce::Colour dropRulerColour);

    /** A ring around the point and a 2 pixel band between two points, of a signal path. */
    static void addRing (juce::Path& p, float x, float y);
    static void addLine (juce::Path& p, float x1, float y1, float x2, float y2);

    juce::OwnedArray<NodeComponent> childNodeComponents;
    int insertPosition = -1;
    int addPosition = -1;

private:
    void unregisterHelpListeners();

    std::unique_ptr<Updater> updater;
    std::unique_ptr<ParameterComponent> parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContainerComponent)
};

/** The view of a serial container (chain, MIDI, frame, fixed-block and oversampling chains):
    children below each other with one signal line per channel through them. */
class SerialNodeComponent : public ContainerComponent
{
public:
    explicit SerialNodeComponent (NodeContainer* container);

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getInsertPosition (juce::Point<int> position) const override;
    juce::Rectangle<float> getInsertRuler (int position) const override;

    /** The background: the hosting processor's colour, less saturated and darker. */
    juce::Colour getBackgroundColour() const;

private:
    void drawSerialChannel (juce::Path& p, int channel) const;
};

/** The view of a split or multi: children side by side, the signal fanning out to them and back. */
class ParallelNodeComponent : public ContainerComponent
{
public:
    static inline const juce::Colour splitColour { 0xff39363f };
    static inline const juce::Colour multiColour { 0xff393f36 };

    explicit ParallelNodeComponent (NodeContainer* container);

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getInsertPosition (juce::Point<int> position) const override;
    juce::Rectangle<float> getInsertRuler (int position) const override;

    /** A multi hands its channels out to its children in turn. */
    bool isMultiContainer() const;

private:
    void drawParallelChannel (juce::Path& p, int channel) const;
};

/** The view of a modulation chain: children below each other, sized as shown with their comments,
    without signal lines. */
class ModChainNodeComponent : public ContainerComponent
{
public:
    static inline const juce::Colour backgroundColour { 0xcd403c32 };

    explicit ModChainNodeComponent (NodeContainer* container);

    void paint (juce::Graphics& g) override;
    void resized() override;
    int getInsertPosition (juce::Point<int> position) const override;
    juce::Rectangle<float> getInsertRuler (int position) const override;
};
} // namespace vennet
