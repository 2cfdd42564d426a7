// The image wrapper against real interface scripts: scale, offset and their repaints, the
// "Missing" placeholder by pixels, and mouse events reaching the script.
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"

#include "pools/MissingImage.h"
#include "scripting/components/ScriptImage.h"
#include "scripting/components/controls/ImageComponentWithMouseCallback.h"
#include "scripting/components/wrappers/ImageWrapper.h"

namespace ImageWrapperGuiTest
{
using namespace ovra;
using namespace ovra::test;
using SI = ScriptingApi::Content::ScriptImage;

// The image covers 20 to 140 across and 20 to 80 down. It is the first component the script makes,
// so index 0 finds it, and each test appends its own settings to run in the same script.
const juce::String oneImage = "const var I = Content.addImage(\"I\", 20, 20);\nI.set(\"width\", 120); I.set(\"height\", 60);\n";

/** Counts the paints of the component it covers: a repaint of that component paints it too. */
struct PaintCounter : public juce::Component
{
    // Lies over the target as a child of the same size. The bounds are taken once, so the target
    // must keep its size while it is counted.
    explicit PaintCounter (juce::Component& target)
    {
        // Lets the mouse through, so the counter does not change how the target reacts.
        setInterceptsMouseClicks (false, false);
        target.addAndMakeVisible (this);
        setBounds (target.getLocalBounds());
    }

    void paint (juce::Graphics&) override { ++paints; }

    /** Paints whatever is waiting, then the paints since the last call. */
    int take()
    {
        // The first flush paints what is already marked. Messages handled in the 20 ms may ask for
        // more repaints, and the second flush paints those now; otherwise they would be counted by
        // a later call.
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();

        ScopedWindow::pump (20);

        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();

        return std::exchange (paints, 0);
    }

    int paints = 0;
};

TEST (ImageWrapper, AnEqualOffsetDoesNotRepaintButASmallScaleStoredAsTheLowerBoundRepaintsWhenAskedAgain)
{
    ShownInterface t (oneImage + "I.set(\"offset\", 3);\n");
    auto* ic = t.control<ImageComponentWithMouseCallback> (0);
    ASSERT_NE (ic, nullptr);
    EXPECT_EQ (ic->getOffset(), 3);
    PaintCounter counter (*ic);
    // Drops the paints that come from showing the window.
    counter.take();

    // A ValueTree shares its data with its copies, so a message sent through this one reaches the
    // component's own listeners.
    auto tree = t.p->getContent()->getComponent (0)->getPropertyTree();

    // The same property delivered again, as the dispatcher does for a re-sent change.
    tree.sendPropertyChangeMessage ("offset");
    t.tick();
    EXPECT_EQ (ic->getOffset(), 3);
    EXPECT_EQ (counter.take(), 0) << "an unchanged offset";

    ASSERT_TRUE (t.run ("I.set(\"offset\", 4);").wasOk());
    t.tick();
    EXPECT_EQ (ic->getOffset(), 4);
    EXPECT_GT (counter.take(), 0);

    ASSERT_TRUE (t.run ("I.set(\"scale\", 0.05);").wasOk());
    t.tick();
    // 0.05 lies below the smallest scale, so the control holds 0.1.
    EXPECT_DOUBLE_EQ (ic->getScale(), 0.1);
    EXPECT_GT (counter.take(), 0);

    // The script's 0.05 is not the stored 0.1: each image update redraws from now on.
    tree.sendPropertyChangeMessage ("scale");
    t.tick();
    EXPECT_DOUBLE_EQ (ic->getScale(), 0.1);
    EXPECT_GT (counter.take(), 0);
}

TEST (ImageWrapper, AMissingFileShowsThePlaceholderAtTheComponentsSize)
{
    ShownInterface t (oneImage + "I.set(\"fileName\", \"{PROJECT_FOLDER}nowhere.png\");\n");
    auto* ic = t.control<ImageComponentWithMouseCallback> (0);
    ASSERT_NE (ic, nullptr);
    ASSERT_EQ (ic->getBounds(), juce::Rectangle<int> (20, 20, 120, 60));
    // Equal sizes mean the placeholder is drawn unscaled, which the pixel comparison below relies
    // on.
    EXPECT_EQ (ic->getImage().getBounds(), ic->getLocalBounds());

    const auto shown = ic->createComponentSnapshot (ic->getLocalBounds(), false);
    const auto expected = createMissingImage (120, 60);
    writePng (t.cc->createComponentSnapshot (t.cc->getLocalBounds(), false), "ImageWrapper-Missing");

    // The count of inked pixels guards the comparison: two blank images would match as well.
    int differing = 0, inked = 0;

    for (int y = 0; y < 60; ++y)
    {
        for (int x = 0; x < 120; ++x)
        {
            const auto a = shown.getPixelAt (x, y), b = expected.getPixelAt (x, y);
            // Red and alpha may differ by up to 8 of 255, which leaves room for rounding in the
            // drawing.
            differing += (std::abs (a.getRed() - b.getRed()) > 8 || std::abs (a.getAlpha() - b.getAlpha()) > 8) ? 1 : 0;
            // The pixel at (5, 5) stands for the plain background.
            inked += b != expected.getPixelAt (5, 5) ? 1 : 0; // the border and the text
        }
    }

    EXPECT_GT (inked, 50) << "the placeholder shows its text";
    // The limit is 7200 / 100 = 72 pixels, so less than one percent may differ.
    EXPECT_LT (differing, 120 * 60 / 100) << "drawn one to one";
}

TEST (ImageWrapper, ClicksOnlyReportsEachEventAsTheValueAndTheDefaultReportsNothing)
{
    {
        // The inner scope closes this interface before the next one is made.
        ShownInterface t (oneImage);
        auto* ic = t.control<ImageComponentWithMouseCallback> (0);
        ASSERT_NE (ic, nullptr);
        EXPECT_EQ (ic->getCallbackLevel(), 0);
        MouseDriver mouse (*t.cc);
        t.p->probe.clear();
        mouse.click (*ic, { 30, 30 });
        // Nothing is expected, so there is no record to wait for; the pause gives an unwanted
        // callback time to show up.
        ScopedWindow::pump (100);
        EXPECT_EQ (t.p->probe.size(), 0);
    }

    ShownInterface t (oneImage + "I.set(\"allowCallbacks\", \"Clicks Only\");\n");
    auto* ic = t.control<ImageComponentWithMouseCallback> (0);
    ASSERT_NE (ic, nullptr);
    EXPECT_EQ (ic->getCallbackLevel(), (int) MouseCallbackComponent::ClicksOnly);
    MouseDriver mouse (*t.cc);
    t.p->probe.clear();

    // Press and release are sent separately, so each must bring its own record.
    mouse.press (*ic, { 30, 30 });
    ASSERT_TRUE (t.waitForRecords (1));
    EXPECT_TRUE (t.p->probe.get().getLast().value.isObject());
    EXPECT_TRUE (t.p->getContent()->getComponent (0)->getValue().isObject()) << "the event is the value";

    mouse.release (*ic, { 30, 30 });
    ASSERT_TRUE (t.waitForRecords (2));
    // Waiting for two records would also accept three; the pause lets an extra one arrive before
    // the exact count.
    ScopedWindow::pump (100);
    EXPECT_EQ (t.p->probe.size(), 2) << "one callback per event";
}
} // namespace ImageWrapperGuiTest
