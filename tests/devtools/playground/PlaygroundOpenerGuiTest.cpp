// The node graph's code-editor hooks as start-up installs them: a code node's "Edit Code" row and
// the popup editor's O key open the playground over that node's "Code" entry in the canvas's
// window, sized from the canvas, in callback mode (a node's code is its callbacks), and closing it
// writes the text back into the entry.

#include "devtools/playground/CodeTemplates.h"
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
    const juce::String nodeCode = "float processSample(float input)\n{\n    return input * 0.5f;\n}\n";
    const auto code = addCode (t, "B", nodeCode);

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
    EXPECT_EQ (p->getDocument().getAllContent(), nodeCode);

    // A node's code is its callbacks: the first compile makes them and runs them over the test
    // signal, as a user who opens the node expects, instead of judging the code as a test file
    // ("Can't find metadata").
    EXPECT_FALSE (p->isTestMode());
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return p->getNumRunResults() > 0; }, 10000));
    EXPECT_EQ (p->getNumTestResults(), 0);
    EXPECT_TRUE (p->getResultText().startsWith ("Compiled OK. Speed: ")) << p->getResultText();
    EXPECT_TRUE (p->getCallbacks().obj.isValid());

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
    EXPECT_FALSE (p->isTestMode());
    t.scroller->setCurrentModalWindow (nullptr, {});

    // a node whose code is still empty gets the callbacks' template, not the test file's
    addCode (t, "A", "");
    NodeActions::getCodeEditorOpener() (t.node ("A"), *t.scroller);
    p = openPlayground (t);
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getDocument().getAllContent(), tumo::jit::makeCodeTemplate (false));
    t.scroller->setCurrentModalWindow (nullptr, {});
}

} // namespace PlaygroundOpenerGuiTest
