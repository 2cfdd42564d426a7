#include "nodegraph/editor/NodePopupEditor.h"
#include "ui/buttons/PathFactory.h"

#include "nodegraph/core/NodeGraphIds.h"
#include "nodegraph/editor/CanvasScroller.h"
#include "nodegraph/editor/NodeActions.h"
#include "nodegraph/editor/NodeComponent.h"
#include "ui/markdown/MarkdownUrl.h"

namespace vennet
{
namespace
{
// Our own drawings in a 100 x 100 box; the buttons scale them.

// An open box with an arrow leaving it upwards.
juce::Path exportIcon()
{
    juce::Path box;
    box.startNewSubPath (30.0f, 40.0f);
    box.lineTo (10.0f, 40.0f);
    box.lineTo (10.0f, 92.0f);
    box.lineTo (90.0f, 92.0f);
    box.lineTo (90.0f, 40.0f);
    box.lineTo (70.0f, 40.0f);
    auto p = ovra::strokedWithRoundEnds (box, 8.0f);
    p.addArrow ({ 50.0f, 72.0f, 50.0f, 4.0f }, 9.0f, 30.0f, 24.0f);
    return p;
}

// Square brackets around a dot: the node goes into a container.
juce::Path wrapIcon()
{
    juce::Path brackets;
    brackets.startNewSubPath (30.0f, 10.0f);
    brackets.lineTo (10.0f, 10.0f);
    brackets.lineTo (10.0f, 90.0f);
    brackets.lineTo (30.0f, 90.0f);
    brackets.startNewSubPath (70.0f, 10.0f);
    brackets.lineTo (90.0f, 10.0f);
    brackets.lineTo (90.0f, 90.0f);
    brackets.lineTo (70.0f, 90.0f);
    auto p = ovra::strokedWithRoundEnds (brackets, 8.0f);
    p.addEllipse (36.0f, 36.0f, 28.0f, 28.0f);
    return p;
}

// A box between two smaller ones, linked by lines: a node pair around the node.
juce::Path surroundIcon()
{
    juce::Path p;
    p.addRoundedRectangle (36.0f, 32.0f, 28.0f, 36.0f, 4.0f);
    p.addRoundedRectangle (2.0f, 40.0f, 18.0f, 20.0f, 3.0f);
    p.addRoundedRectangle (80.0f, 40.0f, 18.0f, 20.0f, 3.0f);
    juce::Path links;
    links.startNewSubPath (20.0f, 50.0f);
    links.lineTo (36.0f, 50.0f);
    links.startNewSubPath (64.0f, 50.0f);
    links.lineTo (80.0f, 50.0f);
    juce::Path loop;
    loop.startNewSubPath (89.0f, 40.0f);
    loop.cubicTo (89.0f, 0.0f, 11.0f, 0.0f, 11.0f, 40.0f);
    p.addPath (ovra::strokedWithRoundEnds (links, 6.0f));
    p.addPath (ovra::strokedWithRoundEnds (loop, 5.0f));
    return p;
}
} // namespace

juce::Path NodePopupEditor::Factory::createPath (const juce::String& requested)
{
    const auto id = ovra::MarkdownUrl::getSanitizedUrl (requested);

    registerId ("export");
    registerId ("wrap");
    registerId ("surround");

    if (id == "export")
        return exportIcon();

    if (id == "wrap")
        return wrapIcon();

    if (id == "surround")
        return surroundIcon();

    return {};
}

NodePopupEditor::NodePopupEditor (NodeComponent* c)
    : nodeComponent (c),
      propertyEditor (c != nullptr ? c->getNode() : nullptr, false, c != nullptr ? c->getDataReference() : juce::ValueTree()),
      exportButton ("export", this, factory),
      wrapButton ("wrap", this, factory),
      surroundButton ("surround", this, factory)
{
    setName ("Edit Node Properties");
    setWantsKeyboardFocus (true);
    addAndMakeVisible (propertyEditor);
    addAndMakeVisible (exportButton);
    addAndMakeVisible (wrapButton);
    addAndMakeVisible (surroundButton);
    setSize (propertyEditor.getWidth(), propertyEditor.getHeight() + buttonRowHeight);
}

NodePopupEditor::~NodePopupEditor() = default;

NodeComponent* NodePopupEditor::getNodeComponent() const
{
    return dynamic_cast<NodeComponent*> (nodeComponent.getComponent());
}

int NodePopupEditor::getMenuKind (juce::Button* b) const
{
    if (b == &exportButton)
        return 0;

    if (b == &wrapButton)
        return 1;

    if (b == &surroundButton)
        return 2;

    return -1;
}

void NodePopupEditor::buttonClicked (juce::Button* b)
{
    const int kind = getMenuKind (b);

    if (kind < 0)
        return;

    // The menu runs after the click has been handled, and only while the node view still exists.
    juce::Component::SafePointer<NodeComponent> target (getNodeComponent());
    juce::Component::SafePointer<juce::Component> scroller (findParentComponentOfClass<DspNetworkGraph::ScrollableParent>());
    juce::Component::SafePointer<juce::Component> button (b);

    juce::MessageManager::callAsync ([target, kind, scroller, button] { NodeComponent::showNodeMenu (target, kind, scroller, button); });
}

bool NodePopupEditor::keyPressed (const juce::KeyPress& key)
{
    // The key code, not the text: with Ctrl held the text character is a control code.
    const auto c = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());

    if (c == 'W' || c == 'S' || c == 'E')
    {
        buttonClicked (c == 'W' ? &wrapButton : (c == 'S' ? &surroundButton : &exportButton));
        return true;
    }

    if (c == 'O')
    {
        juce::Component::SafePointer<juce::Component> scroller (findParentComponentOfClass<DspNetworkGraph::ScrollableParent>());

        if (scroller == nullptr)
            return false;

        auto* nc = getNodeComponent();
        juce::WeakReference<NodeBase> node (nc != nullptr ? nc->getNode() : nullptr);

        juce::MessageManager::callAsync ([node, scroller]
                                         {
                                             auto* n = node.get();
                                             auto opener = NodeActions::getCodeEditorOpener();

                                             if (n == nullptr || scroller == nullptr || opener == nullptr)
                                                 return;

                                             const auto code = n->getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "Code");

                                             if (code.isValid())
                                                 opener (*n, *scroller);
                                         });
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::tabKey && ! key.getModifiers().isAnyModifierKeyDown())
    {
        if (auto* first = propertyEditor.getChildComponent (0))
            first->grabKeyboardFocus();

        return true;
    }

    return false;
}

void NodePopupEditor::resized()
{
    const int w = getWidth();
    const int rowHeight = juce::jmin (getHeight(), buttonRowHeight);
    const int third = w / 3;
    const int y = (rowHeight - buttonSize) / 2;
    const int widths[] = { third, third, juce::jmin (w - 2 * third, third) };
    juce::Button* buttons[] = { &wrapButton, &surroundButton, &exportButton };

    for (int i = 0; i < 3; ++i)
        buttons[i]->setBounds (i * third + (widths[i] - buttonSize) / 2, y, buttonSize, buttonSize);

    propertyEditor.setBounds (0, rowHeight, w, getHeight() - rowHeight);
}
} // namespace vennet
