// The panel wrapper against real interface scripts, driven through JUCE's component API: what
// reaches the script's mouse callback, dragging back into "x" and "y", the properties read only
// when the wrapper is made, modal popups in the content component's overlay, child panels, and a
// paint routine on the scripting thread while the message thread paints.
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"
#include "tests/support/JobThread.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/SoakTime.h"
#include "tests/ui/lottie/LottieTestSupport.h"

#include "codec/zstd/Base64ZstdString.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/components/controls/BorderPanel.h"
#include "scripting/components/wrappers/PanelWrapper.h"

#include <set>
#include <thread>

namespace PanelWrapperGuiTest
{
using namespace ovra;
using namespace ovra::test;
using ovra::ScriptCreatedComponentWrappers::PanelWrapper;
using Panel = ScriptingApi::Content::ScriptPanel;
using KSH = MainController::KillStateHandler;

const juce::String onePanel = "const var P = Content.addPanel(\"P\", 20, 30);\n"
                              "P.set(\"width\", 100); P.set(\"height\", 50);\n";

/** Hears the property changes of one tree. */
struct TreeChanges : public juce::ValueTree::Listener
{
    explicit TreeChanges (juce::ValueTree t) : tree (std::move (t)) { tree.addListener (this); }
    ~TreeChanges() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { ids.add (id.toString()); }

    juce::ValueTree tree;
    juce::StringArray ids;
};

TEST (PanelWrapper, ThePanelShowsAsABorderPanelWithItsColoursAndNoPaintRoutineDrawsTheDefaultBox)
{
    ShownInterface t (onePanel + "P.set(\"itemColour\", 0xFFFF0000); P.set(\"itemColour2\", 0xFF00FF00);\n"
                                 "P.set(\"textColour\", 0xFF0000FF); P.set(\"borderSize\", 2); P.set(\"borderRadius\", 0);\n"
                                 "const var Q = Content.addPanel(\"Q\", 150, 30);\n"
                                 "Q.setPaintRoutine(function(g) { g.fillAll(0xFF808080); });\n");
    auto* bp = t.control<BorderPanel> (0);
    ASSERT_NE (bp, nullptr);
    ASSERT_NE (t.wrapper<PanelWrapper> (0), nullptr);
    EXPECT_EQ (bp->getName(), "P");
    EXPECT_EQ (bp->getBounds(), juce::Rectangle<int> (20, 30, 100, 50));
    EXPECT_FALSE (bp->isUsingCustomPaintRoutine);
    EXPECT_TRUE (t.control<BorderPanel> (1)->isUsingCustomPaintRoutine);

    ScopedWindow::pump (50);
    const auto image = t.cc->createComponentSnapshot (t.cc->getLocalBounds(), true);
    writePng (image, "panel-wrapper");

    // The gradient runs from red at the top to green at the bottom; the border is blue.
    const auto top = image.getPixelAt (70, 33), bottom = image.getPixelAt (70, 76);
    EXPECT_GT (top.getRed(), 200);
    EXPECT_GT (bottom.getGreen(), 200);
    EXPECT_EQ (image.getPixelAt (20, 55), juce::Colour (0xFF0000FF));
    EXPECT_EQ (image.getPixelAt (200, 55), juce::Colour (0xFF808080)) << "the paint routine's list";
}

TEST (PanelWrapper, ClicksOnlyReachTheMouseCallbackLaterWithTheEventAndAnUnknownLevelIsNone)
{
    {
        ShownInterface t (onePanel + "P.set(\"allowCallbacks\", \"Sometimes\");\n");
        EXPECT_EQ (t.control<BorderPanel> (0)->getCallbackLevel(), 0);
    }

    ShownInterface t (onePanel + "P.set(\"allowCallbacks\", \"Clicks Only\");\n"
                                 "P.setMouseCallback(function(event) { Probe.record(event); });\n");
    auto* bp = t.control<BorderPanel> (0);
    ASSERT_NE (bp, nullptr);
    EXPECT_EQ (bp->getCallbackLevel(), (int) MouseCallbackComponent::ClicksOnly);

    // With audio running, script calls go to the scripting thread.
    t.at.block (512);
    t.p->probe.clear();
    MouseDriver mouse (*t.cc);

    {
        // The scripting thread cannot run the callback while the script lock is held here.
        const LockHelpers::SafeLock sl (&t.mc, LockHelpers::ScriptLock);
        mouse.press (*bp, { 10, 10 });
        EXPECT_EQ (t.p->probe.size(), 0) << "not called inside the press";
    }

    ASSERT_TRUE (t.waitForRecords (1));
    const auto entry = t.p->probe.get().getFirst();
    EXPECT_EQ (entry.threadKind, (int) KSH::ScriptingThread);
    ASSERT_TRUE (entry.value.isObject());
    EXPECT_TRUE ((bool) entry.value["clicked"]);
    EXPECT_EQ ((int) entry.value["x"], 10);

    mouse.release (*bp, { 10, 10 });
    ASSERT_TRUE (t.waitForRecords (2));
}

TEST (PanelWrapper, DraggingWritesXAndYBackWithNotificationInsideTheDraggingBounds)
{
    ShownInterface t (onePanel + "P.set(\"allowDragging\", true);\nP.setDraggingBounds([0, 0, 200, 100]);\n");
    auto* bp = t.control<BorderPanel> (0);
    auto* panel = t.component<Panel> (0);
    ASSERT_NE (bp, nullptr);

    TreeChanges changes (panel->getPropertyTree());
    // In the content's coordinates: the panel moves under the mouse.
    MouseDriver mouse (*t.cc);
    mouse.press (*t.cc, { 30, 40 });
    mouse.drag (*t.cc, { 60, 50 });
    mouse.drag (*t.cc, { 420, 50 }); // beyond the bounds' right edge
    mouse.release (*t.cc, { 420, 50 });
    t.tick();

    EXPECT_EQ ((int) panel->getScriptObjectProperty (Panel::x), 100) << "kept inside: 200 - 100";
    EXPECT_EQ ((int) panel->getScriptObjectProperty (Panel::y), 40);
    EXPECT_EQ (bp->getPosition(), juce::Point<int> (100, 40));
    EXPECT_TRUE (changes.ids.contains ("x"));
    EXPECT_TRUE (changes.ids.contains ("y"));
    EXPECT_EQ ((int) t.eval ("P.get(\"x\")"), 100) << "the script sees the moved position";
}

TEST (PanelWrapper, DraggingAndThePopupFlagChangedLaterTakeEffectOnlyAfterARebuild)
{
    ShownInterface t (onePanel);
    ASSERT_TRUE (t.run ("P.set(\"allowDragging\", true); P.set(\"isPopupPanel\", true);").wasOk());
    t.tick();

    auto* bp = t.control<BorderPanel> (0);
    ASSERT_NE (bp, nullptr);
    EXPECT_FALSE (bp->isPopupPanel);

    MouseDriver mouse (*t.cc);
    const auto dragOnce = [&mouse, &t] {
        mouse.press (*t.cc, { 30, 40 });
        mouse.drag (*t.cc, { 60, 50 });
        mouse.release (*t.cc, { 60, 50 });
    };

    dragOnce();
    EXPECT_EQ (bp->getPosition(), juce::Point<int> (20, 30)) << "not dragged";

    // A popup panel shows only as popup.
    t.cc->setNewContent (t.p->getContent());
    ASSERT_TRUE (t.run ("P.showAsPopup(false);").wasOk());
    t.tick();
    bp = t.control<BorderPanel> (0);
    ASSERT_NE (bp, nullptr);
    EXPECT_TRUE (bp->isPopupPanel);
    ASSERT_TRUE (bp->isVisible());

    dragOnce();
    EXPECT_EQ (bp->getPosition(), juce::Point<int> (50, 40)) << "dragged after the rebuild";
}

TEST (PanelWrapper, AModalPopupShownWhileAnotherIsShownReplacesItAndHidingItClosesTheOverlay)
{
    ShownInterface t ("const var A = Content.addPanel(\"A\", 10, 10);\n"
                      "const var B = Content.addPanel(\"B\", 150, 10);\n"
                      "A.set(\"isPopupPanel\", true); B.set(\"isPopupPanel\", true);\n"
                      "A.setIsModalPopup(true); B.setIsModalPopup(true);\n");
    auto& overlay = t.cc->getModalOverlay();
    auto* a = t.control<BorderPanel> (0);
    auto* b = t.control<BorderPanel> (1);
    ASSERT_TRUE (a != nullptr && b != nullptr);
    EXPECT_FALSE (a->isVisible());

    // The panels' updates reach the wrapper on the dispatcher's ticks, in either order.
    const auto settle = [&t] {
        for (int i = 0; i < 4; ++i)
        {
            t.tick();
            ScopedWindow::pump (10);
        }
    };

    ASSERT_TRUE (t.run ("A.showAsPopup(true);").wasOk());
    settle();
    EXPECT_EQ (overlay.getCurrentPopup(), t.component<Panel> (0));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (a->isVisible());
    EXPECT_GT (t.cc->getIndexOfChildComponent (a), t.cc->getIndexOfChildComponent (&overlay)) << "above the overlay";

    ASSERT_TRUE (t.run ("B.showAsPopup(true);").wasOk());
    settle();
    EXPECT_EQ (overlay.getCurrentPopup(), t.component<Panel> (1));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (b->isVisible());
    EXPECT_FALSE (a->isVisible()) << "the replaced one is hidden";
    EXPECT_FALSE ((bool) t.eval ("A.isVisibleAsPopup()"));

    ASSERT_TRUE (t.run ("B.set(\"visible\", false);").wasOk());
    settle();
    EXPECT_EQ (overlay.getCurrentPopup(), nullptr);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (b->isVisible());
}

TEST (PanelWrapper, AddingAndRemovingChildPanelsMakesAndDeletesExactlyTheirWrappers)
{
    ShownInterface t (onePanel + "const var first = P.addChildPanel();\n"
                                 "first.set(\"width\", 30); first.set(\"height\", 20);\n");
    auto* w = t.wrapper<PanelWrapper> (0);
    ASSERT_NE (w, nullptr);

    // The child made in onInit has its wrapper from the start, and only one after the message
    // that told of it arrives.
    ScopedWindow::pump (50);
    ASSERT_EQ (w->getNumChildPanelWrappers(), 1);

    ASSERT_TRUE (t.run ("const var second = P.addChildPanel(); const var third = P.addChildPanel();\n"
                        "second.set(\"x\", 40); second.set(\"width\", 30);").wasOk());
    ASSERT_TRUE (runMessageLoopUntil ([w] { return w->getNumChildPanelWrappers() == 3; }));
    t.tick();

    auto* bp = w->getBorderPanel();
    const auto childOf = [w] (int i) { return w->getChildPanelWrapper (i); };
    EXPECT_EQ (childOf (1)->getComponent()->getParentComponent(), bp);
    EXPECT_TRUE (childOf (1)->getComponent()->isVisible());
    EXPECT_EQ (childOf (1)->getComponent()->getX(), 40);
    EXPECT_EQ (bp->getNumChildComponents(), 4) << "the close button and three panels";

    ASSERT_TRUE (t.run ("third.set(\"x\", 80);\n"
                        "second.set(\"allowCallbacks\", \"Clicks Only\"); third.set(\"allowCallbacks\", \"Clicks Only\");\n"
                        "second.setMouseCallback(function(event) { Probe.record(\"second\"); });\n"
                        "third.setMouseCallback(function(event) { Probe.record(\"third\"); });").wasOk());
    t.tick();

    auto* second = childOf (1)->getScriptComponent();
    auto* third = childOf (2)->getScriptComponent();
    auto* secondControl = childOf (1)->getComponent();
    ASSERT_TRUE (t.run ("second.removeFromParent();").wasOk());

    // Until the removal's message arrives its wrapper still shows it, but a panel that is neither
    // a child nor listed by the content has no script to tell.
    t.p->probe.clear();
    MouseDriver mouse (*t.cc);
    mouse.click (*secondControl, { 5, 5 });
    mouse.click (*childOf (2)->getComponent(), { 5, 5 });
    EXPECT_FALSE (t.p->probe.values().contains ("second"));
    EXPECT_TRUE (t.p->probe.values().contains ("third")) << "a child still in its parent's list";

    ASSERT_TRUE (runMessageLoopUntil ([w] { return w->getNumChildPanelWrappers() == 2; }));

    EXPECT_NE (childOf (0)->getScriptComponent(), second);
    EXPECT_EQ (childOf (1)->getScriptComponent(), third);
    EXPECT_EQ (bp->getNumChildComponents(), 3);

    // The lookup the close button uses finds child panels too.
    EXPECT_EQ (t.cc->getScriptComponentFor (childOf (1)->getComponent()), third);
}

TEST (PanelWrapper, ThePopupsCloseButtonClosesItsPanel)
{
    ShownInterface t (onePanel + "P.set(\"isPopupPanel\", true);\n");
    ASSERT_TRUE (t.run ("P.showAsPopup(false);").wasOk());
    t.tick();

    auto* bp = t.control<BorderPanel> (0);
    ASSERT_NE (bp, nullptr);
    ASSERT_TRUE (bp->getCloseButton().isVisible());
    bp->getCloseButton().triggerClick();
    ScopedWindow::pump (50);
    EXPECT_FALSE ((bool) t.eval ("P.isVisibleAsPopup()"));
}

TEST (PanelWrapper, TheBorderPanelDrawsThePanelsAnimationWhateverThreadSetItAndForgetsItWhenRemoved)
{
    const auto data = juce::JSON::toString (redRectangleAnimation(), true);
    ShownInterface t (onePanel + "P.setAnimation(" + data + ");\n");
    auto* bp = t.control<BorderPanel> (0);
    auto* panel = t.component<Panel> (0);
    ASSERT_NE (bp, nullptr);
    ASSERT_NE (panel->getAnimation(), nullptr);
    EXPECT_EQ (bp->animation.get(), panel->getSharedAnimation().get()) << "an animation set before the wrapper was made";

    ASSERT_TRUE (t.run ("P.setAnimation(\"\");").wasOk());
    EXPECT_EQ (bp->animation.get(), nullptr);

    // Set on another thread under the script lock: the border panel learns it on the message
    // thread.
    JobThread other ("Other Script Thread");
    other.call ([&] {
        const LockHelpers::SafeLock sl (&t.mc, LockHelpers::ScriptLock);
        panel->setAnimation (redRectangleAnimation());
    });

    EXPECT_EQ (bp->animation.get(), nullptr) << "not touched from the other thread";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return bp->animation.get() != nullptr; }));
    EXPECT_EQ (bp->animation.get(), panel->getSharedAnimation().get());
}

TEST (PanelWrapper, TheCompactFormOfAnAnimationPastesIntoSetAnimationAndDraws)
{
    OVRA_REQUIRE_LOTTIE_PLAYER();

    // The text the development panel's "RENDER" makes of the JSON, pasted as a script literal.
    const auto packed = encodeBase64ZstdString (redRectangleAnimation());
    ASSERT_FALSE (packed.startsWithChar ('{'));
    ShownInterface t (onePanel + "P.setAnimation(\"" + packed + "\");\n");
    auto* panel = t.component<Panel> (0);
    ASSERT_NE (panel->getAnimation(), nullptr);
    EXPECT_EQ (panel->getAnimation()->getNumFrames(), 120);
    ScopedWindow::pump (100);

    // Drawn where the panel is (20, 30; 100 x 50): the 60 x 30 rectangle fills its middle.
    auto shot = t.cc->createComponentSnapshot (t.cc->getLocalBounds());
    writePng (shot, "PanelCompactAnimation");
    EXPECT_EQ (shot.getPixelAt (20 + 50, 30 + 25), juce::Colour (0xffff0000));
    EXPECT_EQ (shot.getPixelAt (20 + 25, 30 + 20), juce::Colour (0xffff0000));
    EXPECT_NE (shot.getPixelAt (20 + 10, 30 + 5), juce::Colour (0xffff0000)) << "outside the rectangle";

    // Base-64 text whose bytes do not expand (bytes that are no frame, or a frame header that
    // claims more than the limit) is refused on the console and the animation stays.
    const auto* before = panel->getAnimation();
    t.takeConsoleMessages();

    juce::MemoryBlock huge, zeros (16, true);
    huge.append ("\x28\xb5\x2f\xfd\xa4\x00\x00\x00\x40\x00\x00\x00", 12); // a frame that claims 1 GB
    for (const auto& bad : { zeros.toBase64Encoding(), huge.toBase64Encoding() })
    {
        ASSERT_TRUE (t.run ("P.setAnimation(\"" + bad + "\");").wasOk());
        EXPECT_EQ (panel->getAnimation(), before) << bad;
        const auto console = t.takeConsoleMessages().joinIntoString ("\n");
        EXPECT_TRUE (console.contains ("setAnimation: the compressed animation data can't be read")) << console;
    }
}

TEST (PanelWrapper, AnAnimationReplacedOnAnotherThreadEvery10msWhileTheMessageThreadPaints)
{
    // The old animation may still be drawn while the script replaces it: whoever lets go last
    // deletes it. Meant for the sanitizer builds as well, where a use after free or a race fails.
    ShownInterface t (onePanel + "P.setAnimation(" + juce::JSON::toString (redRectangleAnimation(), true) + ");\n");
    auto* bp = t.control<BorderPanel> (0);
    auto* panel = t.component<Panel> (0);
    ASSERT_NE (bp, nullptr);
    ASSERT_NE (bp->animation, nullptr);

    // About 3 s of swaps (OVRA_SOAK_SECONDS for longer): the painting goes on until the last one.
    const int numSwaps = (int) (ovra::test::soakSeconds (3.0) * 100.0);
    std::atomic<bool> done { false };
    std::thread swapper ([&] {
        for (int i = 0; i < numSwaps; ++i)
        {
            {
                const LockHelpers::SafeLock sl (&t.mc, LockHelpers::ScriptLock);
                panel->setAnimation (i % 5 == 4 ? juce::String() : redRectangleAnimation (60 + i % 7));
                panel->setAnimationFrame (i % 40);
                panel->getAnimationData();
            }

            juce::Thread::sleep (10);
        }

        done = true;
    });

    int animated = 0;

    while (! done.load())
    {
        juce::Image image (juce::Image::ARGB, 100, 50, true);
        {
            juce::Graphics g (image);
            bp->paint (g);
        }

        animated += bp->animation != nullptr ? 1 : 0;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    swapper.join();
    EXPECT_GT (animated, 0) << "the animations were painted";
}

TEST (PanelWrapper, APaintRoutineOnTheScriptingThreadWhileTheMessageThreadPaintsShowsWholeLists)
{
    // Every paint records twenty strips of one colour, each with its own colour command: a list
    // torn between two publications would show two colours.
    ShownInterface t (onePanel + "var n = 0;\n"
                                 "P.setPaintRoutine(function(g) {\n"
                                 "    n = n + 1;\n"
                                 "    Probe.record(n);\n"
                                 "    for (var i = 0; i < 20; i++) {\n"
                                 "        g.setColour(0xFF000000 + 10 + (n % 200));\n"
                                 "        g.fillRect([i * 5, 0, 5, 50]);\n"
                                 "    }\n"
                                 "});\n");
    auto* bp = t.control<BorderPanel> (0);
    auto* panel = t.component<Panel> (0);
    ASSERT_NE (bp, nullptr);

    t.at.block (512);
    t.p->probe.clear();

    std::set<juce::uint32> seen;
    const int paints = sanitizerBuild ? 100 : 400;

    for (int i = 0; i < paints; ++i)
    {
        const int before = panel->getNumPaintRoutineCalls();
        panel->repaint();

        // Now and then the message thread waits for the script, so that the lists change.
        if (i % 20 == 0)
        {
            ASSERT_TRUE (runMessageLoopUntil ([&] { return panel->getNumPaintRoutineCalls() > before; }));
        }

        juce::Image image (juce::Image::ARGB, 100, 50, true);
        {
            juce::Graphics g (image);
            bp->paint (g);
        }

        const auto first = image.getPixelAt (0, 25);

        if (first.getAlpha() == 0)
            continue; // nothing published yet

        for (int strip = 0; strip < 20; ++strip)
            ASSERT_EQ (image.getPixelAt (strip * 5 + 2, 25), first) << "paint " << i << ", strip " << strip;

        seen.insert (first.getARGB());
    }

    EXPECT_GT (seen.size(), 2u) << "the lists changed while painting";
    ASSERT_TRUE (t.waitForRecords (1));

    for (const auto& e : t.p->probe.get())
        ASSERT_EQ (e.threadKind, (int) KSH::ScriptingThread) << "paint " << e.value.toString();
}
} // namespace PanelWrapperGuiTest
