// The node graph's code-editor hooks as start-up installs them: a code node's "Edit Code" row and
// the popup editor's O key open the playground over that node's "Code" entry in the canvas's
// window, sized from the canvas, and closing it writes the text back into the entry.

#include "devtools/playground/TumoPlayground.h"
#include "nodegraph/editor/NodeActions.h"
#include "nodegraph/editor/NodePropertyComponent.h"
#include "tests/nodegraph/editor/GraphTestRig.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

namespace PlaygroundOpenerGuiTest
{
using namespace vennet;
using namespace vennet::test;

juce::ValueTree addCode (GraphRig& t, const juce::String& id, const juce::String& text)
{
    juce::ValueTree code (PropertyIds::Property);
    code.setProperty (PropertyIds::ID, "Code", nullptr);
    code.setProperty (PropertyIds::Value, text, nullptr);
    t.node (id).getValueTree().getOrCreateChildWithName (PropertyIds::Properties, nullptr).appendChild (code, nullptr);
    return code;
}

tumo::jit::TumoPlayground* openPlayground (GraphRig& t)
{
    auto* holder = t.scroller->getCurrentModalWindow();
    return holder != nullptr ? dynamic_cast<tumo::jit::TumoPlayground*> (holder->getContent()) : nullptr;
}

TEST (PlaygroundOpener, EditCodeOpensThePlaygroundOverTheNodesCodeEntry)
{
    ASSERT_NE (NodePropertyComponent::getCodeEditorOpener(), nullptr);
    ASSERT_NE (NodeActions::getCodeEditorOpener(), nullptr);

    GraphRig t (1000, 700);
    const auto otherCode = addCode (t, "D", "int other;\n");
    const auto code = addCode (t, "B", "int main(int input) { return input; }\n");

    NodePropertyComponent row (&t.node ("B"), "Code", code);
    auto* button = dynamic_cast<juce::Button*> (row.getComp().getEditor());
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "Edit Code");
    button->triggerClick();
    GraphRig::drain();
    GraphRig::drain();

    auto* p = openPlayground (t);
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getName(), "TUMO Editor");
    EXPECT_EQ (p->getDocument().getAllContent(), "int main(int input) { return input; }\n");
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return p->getNumTestResults() > 0; }, 10000));
    EXPECT_TRUE (p->getResultText().contains ("Can't find metadata")) << p->getResultText();

    const auto size = NodeActions::getCodeEditorSize (*t.scroller);
    EXPECT_EQ (size, juce::Rectangle<int> (0, 0, 800, 500)); // 200 px less each way
    EXPECT_EQ (p->getWidth(), size.getWidth());
    EXPECT_EQ (p->getHeight(), size.getHeight());

    // closing the window hands the edited, uncompiled text back to B's entry only
    p->getDocument().replaceAllContent ("// edited\n");
    t.scroller->setCurrentModalWindow (nullptr, {});
    EXPECT_EQ (code.getProperty (PropertyIds::Value).toString(), "// edited\n");
    EXPECT_EQ (otherCode.getProperty (PropertyIds::Value).toString(), "int other;\n");

    // the popup editor's hook opens it in the same place
    NodeActions::getCodeEditorOpener() (t.node ("D"), *t.scroller);
    p = openPlayground (t);
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getDocument().getAllContent(), "int other;\n");
    t.scroller->setCurrentModalWindow (nullptr, {});
}

} // namespace PlaygroundOpenerGuiTest
