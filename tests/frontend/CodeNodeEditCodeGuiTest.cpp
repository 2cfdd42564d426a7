// "Edit Code" of a code node in the node editor under Xvfb, with the product's own hooks (those
// the module registration sets): a real X click on the button of the node's "Code" row in its
// property popup opens the language playground in the canvas scroller, on the node's code, and
// an edit there reaches the node. Screenshot: screenshots/code-node-edit-code.png.
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/GraphTestRig.h"

#include "devtools/playground/TumoPlayground.h"
#include "nodegraph/editor/NodeActions.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/NodePopupEditor.h"
#include "nodegraph/editor/NodePropertyComponent.h"
#include "vq_modules/nodes/jit/JitNode.h"

#include <dlfcn.h>

namespace CodeNodeEditCodeGuiTest
{
using namespace vennet;
using namespace vennet::test;

/** A left click at a point of the screen through the XTest extension. Xlib and XTest are
    looked up at run time: their headers' macros (None, Bool, Status) would reach the other
    sources of this program's batch. */
bool realClickAt (juce::Point<int> screen)
{
    using OpenDisplay = void* (*) (const char*);
    using Sync = int (*) (void*, int);
    using CloseDisplay = int (*) (void*);
    using FakeMotion = int (*) (void*, int, int, int, unsigned long);
    using FakeButton = int (*) (void*, unsigned int, int, unsigned long);

    static void* x11 = dlopen ("libX11.so.6", RTLD_NOW);
    static void* xtst = dlopen ("libXtst.so.6", RTLD_NOW);

    if (x11 == nullptr || xtst == nullptr)
        return false;

    auto open = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto sync = reinterpret_cast<Sync> (dlsym (x11, "XSync"));
    auto close = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    auto motion = reinterpret_cast<FakeMotion> (dlsym (xtst, "XTestFakeMotionEvent"));
    auto button = reinterpret_cast<FakeButton> (dlsym (xtst, "XTestFakeButtonEvent"));

    if (open == nullptr || sync == nullptr || close == nullptr || motion == nullptr || button == nullptr)
        return false;

    auto* display = open (nullptr);

    if (display == nullptr)
        return false;

    motion (display, -1, screen.x, screen.y, 0);
    sync (display, 0);
    ovra::test::ScopedWindow::pump (50);
    button (display, 1, 1, 0);
    sync (display, 0);
    ovra::test::ScopedWindow::pump (50);
    button (display, 1, 0, 0);
    sync (display, 0);
    close (display);
    return true;
}

template <class Type>
Type* findChild (juce::Component& c, const std::function<bool (Type&)>& matches)
{
    for (auto* child : c.getChildren())
    {
        if (auto* t = dynamic_cast<Type*> (child); t != nullptr && matches (*t))
            return t;

        if (auto* t = findChild<Type> (*child, matches))
            return t;
    }

    return nullptr;
}

TEST (CodeNodeEditCodeGui, ARealClickOnEditCodeOpensTheNodesCodeInThePlayground)
{
    const juce::String code = "float processSample(float x)\n{\n    return x * 0.5f;\n}\n";
    GraphRig rig;

    auto tree = nodeTreeWithChildren ("core.jit", "coder");
    juce::ValueTree property (PropertyIds::Property);
    property.setProperty (PropertyIds::ID, "Code", nullptr);
    property.setProperty (PropertyIds::Value, code, nullptr);
    tree.getOrCreateChildWithName (PropertyIds::Properties, nullptr).appendChild (property, nullptr);
    rig.chain->addNode (rig.network().createNodesFromTree (false, tree, false));
    rig.settle();

    auto& node = rig.node ("coder");
    ASSERT_NE (dynamic_cast<JitNodeBase*> (&node), nullptr);
    auto* view = rig.graph().findNodeComponent (&node);
    ASSERT_NE (view, nullptr);

    view->handleContextMenuResult (NodeActions::editProperties);
    rig.settle();
    auto* window = rig.scroller->getCurrentModalWindow();
    ASSERT_NE (window, nullptr);
    auto* popup = dynamic_cast<NodePopupEditor*> (window->getContent());
    ASSERT_NE (popup, nullptr);

    auto* editCode = findChild<juce::TextButton> (*popup, [] (juce::TextButton& b) { return b.getButtonText() == "Edit Code"; });
    ASSERT_NE (editCode, nullptr);
    ASSERT_TRUE (editCode->isShowing());

    ASSERT_TRUE (realClickAt (editCode->getScreenBounds().getCentre())) << "no XTest";

    tumo::jit::TumoPlayground* playground = nullptr;
    EXPECT_TRUE (ovra::test::pumpUntil ([&] {
        auto* w = rig.scroller->getCurrentModalWindow();
        playground = w != nullptr ? dynamic_cast<tumo::jit::TumoPlayground*> (w->getContent()) : nullptr;
        return playground != nullptr;
    }));
    ASSERT_NE (playground, nullptr);
    EXPECT_EQ (playground->getDocument().getAllContent(), code);

    ovra::test::ScopedWindow::pump (200);
    EXPECT_TRUE (rig.window->saveScreenshot (ovra::test::screenshotFile ("code-node-edit-code")));

    // The playground edits the node's own code: compiled as the node's callbacks, the text is
    // the node's.
    const juce::String edited = "float processSample(float x)\n{\n    return x * 0.25f;\n}\n";
    EXPECT_FALSE (playground->isTestMode());
    playground->getDocument().replaceAllContent (edited);
    playground->compileDocument();
    EXPECT_TRUE (ovra::test::pumpUntil ([&] {
        return node.getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "Code").getProperty (PropertyIds::Value).toString()
               == edited;
    }));
}
} // namespace CodeNodeEditCodeGuiTest
