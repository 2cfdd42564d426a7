#pragma once

#include "nodegraph/core/NodeBase.h"
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet
{
/** The row of one of a node's own "Properties" entries: a value editor chosen by the entry's ID
    (a switch, a choice of the script's one-argument functions, a choice of the network's receive
    nodes, a button that opens the code editor, or a text field) and a "Public" switch. Edits go
    through the node's undo manager. Message thread only. */
class NodePropertyComponent : public juce::PropertyComponent
{
public:
    /** What opens the code editor of a code node on its "Code" entry. The code nodes live in the
        node library above this folder, which registers the opener; while none is registered,
        "Edit Code" does nothing. Message thread. */
    using CodeEditorOpener = void (*) (NodeBase& node, juce::ValueTree codeProperty);
    static void setCodeEditorOpener (CodeEditorOpener opener);
    static CodeEditorOpener getCodeEditorOpener();

    /** The IDs of the receive nodes in the signal path of the node's network: the choices of a
        "Connection" entry. The receive nodes live in the node library, which registers the
        lister; while none is registered there are no choices. Message thread. */
    using ReceiveNodeLister = juce::StringArray (*) (NodeBase* node);
    static void setReceiveNodeLister (ReceiveNodeLister lister);

    class Comp : public juce::Component,
                 public juce::ComboBox::Listener,
                 public juce::Value::Listener
    {
    public:
        static constexpr int publicButtonWidth = 40;

        Comp (NodeBase* node, juce::ValueTree propertyTree);
        ~Comp() override;

        void resized() override;
        void comboBoxChanged (juce::ComboBox* box) override;
        void valueChanged (juce::Value& v) override;

        juce::Component* getEditor() const noexcept { return editor.get(); }
        juce::TextButton& getPublicButton() noexcept { return publicButton; }
        juce::Value& getValue() noexcept { return value; }

    private:
        void openCodeEditor();

        juce::WeakReference<NodeBase> node;
        juce::ValueTree propertyTree;
        juce::Value value;
        std::unique_ptr<juce::Component> editor;
        juce::TextButton publicButton { "Public" };
        ovra::VqPropertyPanelLookAndFeel laf;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Comp)
    };

    NodePropertyComponent (NodeBase* node, const juce::String& name, juce::ValueTree propertyTree);
    ~NodePropertyComponent() override;

    void refresh() override {}
    Comp& getComp() noexcept { return comp; }

    /** The one-parameter functions of the script processor that owns the node's network: the root
        first, then each namespace; empty when the processor has no script engine. */
    static juce::StringArray getCallbackNames (NodeBase* node);

private:
    Comp comp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodePropertyComponent)
};
} // namespace vennet
