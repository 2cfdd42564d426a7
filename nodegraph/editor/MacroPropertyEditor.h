#pragma once

#include "nodegraph/core/NodeBase.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/PropertyEditor.h"
#include "ui/buttons/OvraShapeButton.h"
#include "ui/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "vq_core/notification/valuetree/ChildListener.h"
#include "vq_core/notification/valuetree/PropertyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vennet
{
/** The popup that edits the connections of one parameter or modulation source: the edited tree's
    properties at the top, below them a searchable list with one ConnectionEditor per connection.

    Source list (a container's macro parameter, child type "Connections", or a modulation source
    node, "ModulationTargets"): the connection trees stored there, following removals while open.
    Target view (a parameter of any other node): the macro connections of the enclosing containers
    that drive this parameter, fixed at construction, and "Add connection" to connect it to a
    macro parameter or a modulation source of an enclosing container.

    Shown as the canvas scroller's modal window (a knob's and a modulation strip's right click).
    Holds its node weakly; the deletion and the goto are posted steps. Message thread only. */
class MacroPropertyEditor : public juce::Component,
                            public juce::TextEditor::Listener,
                            public juce::Button::Listener
{
public:
    static constexpr int connectionHeight = 110;
    static constexpr int listExtraHeight = 100;
    static constexpr int emptyListHeight = 10;
    static constexpr int maxListHeight = 700;
    static constexpr int addButtonHeight = 32;
    static constexpr int contentTop = 84;
    static constexpr int editorGap = 10;
    static constexpr int headerHeight = 24;

    static constexpr int macroResultOffset = 9000;
    static constexpr int modulationResultOffset = 12000;

    /** One connection: a header naming its other end, goto and delete buttons, and its range,
        converter, expression and switch in two columns. */
    class ConnectionEditor : public juce::Component,
                             public juce::Button::Listener
    {
    public:
        ConnectionEditor (NodeBase* node, juce::ValueTree connection, bool showSource);
        ~ConnectionEditor() override;

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** delete: the connection tree leaves its parent in a posted step, through the node's undo
            manager. goto: a posted step closes the window and selects the connection's target. */
        void buttonClicked (juce::Button* b) override;

        /** Sizes to the property panel plus the header. */
        void updateSize();

        juce::ValueTree getConnection() const { return connection; }
        PropertyEditor& getPropertyEditor() noexcept { return propertyEditor; }
        juce::Colour getColour() const noexcept { return colour; }
        ovra::OvraShapeButton& getDeleteButton() noexcept { return deleteButton; }
        ovra::OvraShapeButton& getGotoButton() noexcept { return gotoButton; }

        /** The rows an expression replaces: hidden while "Expression" is not empty. */
        static const juce::Array<juce::Identifier>& getRowsHiddenByExpression();

    private:
        void expressionChanged (const juce::var& value);

        juce::Colour colour { 0x00000000 };
        juce::WeakReference<NodeBase> node;
        juce::ValueTree connection;
        NodeComponent::Factory factory;
        ovra::OvraShapeButton deleteButton;
        ovra::OvraShapeButton gotoButton;
        PropertyEditor propertyEditor;
        bool showSource = false;
        ovra::valuetree::PropertyListener expressionListener;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionEditor)
    };

    /** The search field, the title and the connection editors. */
    class Content : public juce::Component
    {
    public:
        explicit Content (MacroPropertyEditor& parent);

        void paint (juce::Graphics& g) override;
        void resized() override;

        juce::TextEditor searchField { "Search" };
        MacroPropertyEditor* editor = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    /** The editor of the tree's connections of that child type ("Connections" for a parameter,
        "ModulationTargets" for a modulation source). */
    MacroPropertyEditor (NodeBase* node, juce::ValueTree data, const juce::Identifier& childType);
    ~MacroPropertyEditor() override;

    void textEditorTextChanged (juce::TextEditor& e) override;
    void buttonClicked (juce::Button* b) override;

    /** The connection editors again, for the connections that pass the search. */
    void rebuildEditors();

    /** Sizes the connection editors and stacks them in the content. */
    void updateContentLayout();

    void resized() override;

    /** With sourceSide, the node that owns the macro parameter and the parameter ("chain.Macro");
        otherwise the connection's target ("A.Gain"). */
    static juce::String getConnectionName (const juce::ValueTree& connection, bool sourceSide);

    /** The "Add connection" menu: the macro parameters (9000 + i) and the modulation sources
        (12000 + i) of the enclosing containers, nearest first; each item reads container ID and
        second ID with nothing between. */
    juce::PopupMenu createAddConnectionMenu();

    /** What the menu's callback does with a result: connects the parameter to that entry (any
        other result, or a parameter gone, does nothing). The callback holds the editor weakly. */
    std::function<void (int)> createAddConnectionCallback();

    bool isSourceListEditor() const noexcept { return isSourceList; }
    const juce::Array<juce::ValueTree>& getConnections() const noexcept { return connections; }
    int getNumEditors() const noexcept { return editors.size(); }
    ConnectionEditor* getEditor (int index) const noexcept { return editors[index]; }
    PropertyEditor& getPropertyEditor() noexcept { return propertyEditor; }
    Content& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::ResizableCornerComponent& getResizer() noexcept { return resizer; }
    juce::TextButton& getAddButton() noexcept { return addButton; }
    NodeBase* getNode() const { return node.get(); }

private:
    struct Entry
    {
        juce::String containerId;
        juce::String secondId;
    };

    void collectAddEntries (juce::Array<Entry>& macros, juce::Array<Entry>& modulations) const;
    void connectionListChanged (juce::ValueTree child, bool wasAdded);

    juce::String searchText;
    bool isSourceList = false;
    juce::WeakReference<NodeBase::Parameter> parameter;
    juce::WeakReference<NodeBase> node;
    juce::ValueTree connectionList;
    juce::Array<juce::ValueTree> connections;
    ovra::valuetree::ChildListener childListener;
    PropertyEditor propertyEditor;
    juce::OwnedArray<ConnectionEditor> editors;
    juce::Viewport viewport;
    Content content;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableCornerComponent resizer;
    juce::TextButton addButton { "Add connection" };
    ovra::BlackTextButtonLookAndFeel buttonLaf;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MacroPropertyEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroPropertyEditor)
};
} // namespace vennet
