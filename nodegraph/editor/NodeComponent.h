#pragma once

#include "docs/elements/ComponentWithDocumentation.h"
#include "nodegraph/core/DspNetwork.h"
#include "ui/buttons/OvraShapeButton.h"
#include "ui/buttons/PathFactory.h"
#include "vq_core/notification/valuetree/PropertyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet
{
class NodeGraphCanvas;

/** The editor's view of one node in a network's canvas: a dark box under a 24-pixel title bar
    (the Header) with the node's bypass, parameter and delete buttons. The title bar is the handle
    by which the node is selected, dragged, folded and opened for editing. The component follows
    the network's selection, marks compiled and code nodes, and names the node's help page. It is
    the base of the container and parameter views. Holds the node weakly: a node may go while its
    view is shown. Message thread only. */
class NodeComponent : public juce::Component,
                      public DspNetwork::SelectionListener,
                      public ovra::ComponentWithDocumentation
{
public:
    static constexpr int headerHeight = 24;

    static inline const juce::Colour bodyColour { 0xff444444 };
    static inline const juce::Colour outlineColour { 0xff555555 };
    static inline const juce::Colour draggedOutlineColour { 0x88444444 };
    static inline const juce::Colour accentColour { 0xff90ffb1 };

    /** The editor's icons by name (id "Vennet"): the header buttons, the container kinds and the
        node drag marks. A requested name is first put into url form (lower case, no punctuation);
        names beginning with "fix" add the fixed-block mark and names containing "frame" the frame
        mark. Unknown names give an empty path. */
    class Factory : public ovra::PathFactory
    {
    public:
        Factory();

        juce::String getId() const override { return "Vennet"; }
        juce::Path createPath (const juce::String& id) override;

        /** The marks of a compiled node and of a code node (bottom-right corner of the view). */
        static juce::Path createCompiledMark();
        static juce::Path createJitMark();

        JUCE_LEAK_DETECTOR (Factory)
    };

    /** The title bar: the node's ID (" [poly]" for polyphonic nodes) between optional colour bars
        in the node colour, the power button (hidden on the root and while a parameter drives the
        bypass), the parameter button of containers and the delete button (not on the root). A
        connection dragged onto the power button connects the node's bypass to it. */
    class Header : public juce::Component,
                   public juce::Button::Listener,
                   public juce::DragAndDropTarget
    {
    public:
        /** Drags shorter than this (pixels from the press) are clicks. */
        static constexpr int dragThreshold = 26;

        explicit Header (NodeComponent& parent);
        ~Header() override;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        void buttonClicked (juce::Button* b) override;

        bool isInterestedInDragSource (const SourceDetails&) override { return true; }
        void itemDragEnter (const SourceDetails& details) override;
        void itemDragMove (const SourceDetails& details) override;
        void itemDragExit (const SourceDetails& details) override;
        void itemDropped (const SourceDetails& details) override;

        /** The node's ID, with " [poly]" for a polyphonic node. */
        juce::String getTitleText() const;

        /** The colour of the bars beside the title (transparent: none). */
        juce::Colour getColour() const noexcept { return colour; }
        bool isDraggingNode() const noexcept { return isDragging; }
        bool isBypassDropHighlighted() const noexcept { return bypassDropHighlight; }

        ovra::OvraShapeButton& getPowerButton() noexcept { return powerButton; }
        ovra::OvraShapeButton& getDeleteButton() noexcept { return deleteButton; }
        ovra::OvraShapeButton& getParameterButton() noexcept { return parameterButton; }

        /** The on and off icon names of the power button for a factory path. */
        static std::pair<juce::String, juce::String> getPowerIconIds (const juce::String& factoryPath);

    private:
        void updateBypassHighlight (juce::Point<int> position);
        bool isRootNode() const;

        NodeComponent& parent;
        Factory factory;
        juce::Colour colour { 0x00000000 };
        ovra::valuetree::PropertyListener bypassListener;
        ovra::valuetree::PropertyListener colourListener;
        ovra::OvraShapeButton powerButton;
        ovra::OvraShapeButton deleteButton;
        ovra::OvraShapeButton parameterButton;
        bool isDragging = false;
        juce::ComponentDragger dragger;
        bool bypassDropHighlight = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
    };

    explicit NodeComponent (NodeBase* node);
    ~NodeComponent() override;

    NodeBase* getNode() const { return node.get(); }
    juce::ValueTree getDataReference() const { return dataReference; }
    Header& getHeader() noexcept { return header; }
    bool isSelected() const noexcept { return selected; }

    /** The frame colour of the node: the hosting processor's colour for the network's root,
        0x88444444 while the header drags the node, 0xff555555 otherwise. */
    juce::Colour getOutlineColour() const;

    /** Whether the node is its network's root (which cannot be bypassed, deleted or dragged). */
    bool isRootNode() const;

    /** How a code node (one that compiles its code at run time) is told apart: the code nodes live
        in the node library above this folder, which registers the test once at start. Null: no
        node is one. Message thread. */
    using CodeNodeTest = bool (*) (const NodeBase&);
    static void setCodeNodeTest (CodeNodeTest test);
    static bool isCodeNode (const NodeBase& n);

    /** The canvas that shows this component, or null. */
    NodeGraphCanvas* findCanvas() const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Appends the node's actions (NodeActions.h lists the results): the two exports, enabled
        only while their folder exists, the snippet, the property popup, unfreeze or freeze where
        they apply, then the wrap and surround sections. */
    virtual void fillContextMenu (juce::PopupMenu& menu);

    /** Carries out one numbered node action (1 to 14, NodeActions.h); other numbers do
        nothing. */
    virtual void handleContextMenuResult (int result);

    /** The action menu of the node popup editor's buttons (kind 0: freeze and export, 1: wrap,
        2: surround), shown at the button; a chosen entry is carried out, then the scroller's
        window closes. Runs as a posted step: nothing once the node view is gone. */
    static void showNodeMenu (juce::Component::SafePointer<NodeComponent> component, int kind,
                              juce::Component::SafePointer<juce::Component> scroller,
                              juce::Component::SafePointer<juce::Component> button);

    void selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>& selection) override;

    /** "vennet/list/" + the factory path with "/" for "." + "/"; empty without a node. */
    ovra::MarkdownLink getLink() const override;

private:
    bool selected = false;
    juce::ValueTree dataReference;
    juce::WeakReference<NodeBase> node;
    Header header;
    ovra::valuetree::PropertyListener dataListener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NodeComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeComponent)
};
} // namespace vennet
