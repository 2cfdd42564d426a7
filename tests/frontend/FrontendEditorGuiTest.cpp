// The plug-in editor on a real (virtual) display: its start scale, host resizing within limits,
// scale changes from the settings, the open-editor count that lets the interface timers rest, and
// the overlay driven by overlay messages, with the sample folder chosen through the modal seam.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "pools/PoolCollection.h"
#include "tests/frontend/EditorPictureChecks.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "vq_core/util/ModalDialogs.h"

#include <memory>

namespace FrontendEditorGuiTest
{
using ovra::DeactiveOverlay;
using ovra::FrontendProcessor;
using ovra::FrontendProcessorEditor;
using ovra::test::ScopedHome;

// Builds a processor from the embedded data and replaces its interface size with round numbers the
// tests can calculate with. The size is set before an editor exists, because an editor takes it
// over when it is constructed. The caller owns the result.
std::unique_ptr<FrontendProcessor> createProcessor (int width = 900, int height = 600)
{
    std::unique_ptr<FrontendProcessor> p (ovra::createFrontendProcessorFromEmbeddedData());
    p->setInterfaceSize (width, height);
    return p;
}

// The start scale an editor should choose on the display the test really runs on. The height is
// fixed at 600, so it fits only processors made with the default size.
float startScaleHere (float stored)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    return FrontendProcessorEditor::chooseStartScale (FrontendProcessorEditor::findMainDisplay (displays), 600, stored);
}

TEST (FrontendEditor, StartScaleIsTheStoredOneUnlessTheMainDisplayBarelyHoldsTheEditor)
{
    struct Case { double displayScale; int userHeight; float expected; };
    // The reduced scale needs three things at once: an unscaled display, a user area that is not
    // empty, and less than 40 pixels left over. For the editor height of 600, 639 leaves 39 and
    // gives 0.85, while 640 leaves 40 and keeps the stored 1.25.
    const Case cases[] = {
        { 1.0, 620, 0.85f },  // 20 pixels to spare
        { 1.0, 639, 0.85f },  // 39
        { 1.0, 640, 1.25f },  // 40
        { 1.0, 800, 1.25f },
        { 1.0, 500, 0.85f },  // smaller than the editor
        { 2.0, 620, 1.25f },  // a scaled display keeps the stored scale
        { 1.0, 0, 1.25f },    // no user area
    };

    for (const auto& c : cases)
    {
        juce::Displays::Display d {};
        d.isMain = true;
        d.scale = c.displayScale;
        d.userArea = { 0, 0, 1000, c.userHeight };
        EXPECT_EQ (FrontendProcessorEditor::chooseStartScale (&d, 600, 1.25f), c.expected) << c.displayScale << " " << c.userHeight;
    }

    // With no display to measure, the stored scale is kept.
    EXPECT_EQ (FrontendProcessorEditor::chooseStartScale (nullptr, 600, 1.25f), 1.25f);

    juce::Array<juce::Displays::Display> displays;
    juce::Displays::Display a {}, b {};
    a.userArea = { 0, 0, 10, 10 };
    b.userArea = { 0, 0, 20, 20 };
    displays.add (a, b);
    // The result points into the array, so it is used at once and not kept across the change
    // below.
    EXPECT_EQ (FrontendProcessorEditor::findMainDisplay (displays)->userArea.getWidth(), 10) << "no main: the first";
    displays.getReference (1).isMain = true;
    EXPECT_EQ (FrontendProcessorEditor::findMainDisplay (displays)->userArea.getWidth(), 20);
    EXPECT_EQ (FrontendProcessorEditor::findMainDisplay ({}), nullptr);
}

TEST (FrontendEditor, TakesTheInterfaceSizeAtTheStoredScaleAndFollowsTheSettings)
{
    ScopedHome home;
    auto p = createProcessor();
    // Set before the editor is made, which has to pick it up by itself, as no notification is
    // sent.
    p->setGlobalScaleFactor (1.25, juce::dontSendNotification);
    const float start = startScaleHere (1.25f);
    // On a small display the editor would start at 0.85 and every size below would differ, so the
    // test stops here.
    ASSERT_EQ (start, 1.25f) << "the test display is expected to be larger than the editor";

    // Declared after the processor, so the editor is destroyed first, while the processor it
    // refers to still exists.
    std::unique_ptr<juce::AudioProcessorEditor> base (p->createEditorIfNeeded());
    auto* e = dynamic_cast<FrontendProcessorEditor*> (base.get());
    ASSERT_NE (e, nullptr);
    EXPECT_TRUE (p->hasEditor());
    EXPECT_EQ (e->getUnscaledWidth(), 900);
    EXPECT_EQ (e->getUnscaledHeight(), 600);
    EXPECT_EQ (e->getScaleFactor(), 1.25f);
    // 900 x 1.25 = 1125 and 600 x 1.25 = 750.
    EXPECT_EQ (e->getWidth(), 1125);
    EXPECT_EQ (e->getHeight(), 750);
    EXPECT_EQ (e->getContainer()->getTransform(), juce::AffineTransform::scale (1.25f));

    e->setGlobalScaleFactor (0.2f);
    EXPECT_EQ (e->getScaleFactor(), 1.25f) << "0.2 and below are ignored";
    EXPECT_EQ (e->getWidth(), 1125);
    // Just above the limit the scale is accepted: 900 x 0.21 = 189 and 600 x 0.21 = 126.
    e->setGlobalScaleFactor (0.21f);
    EXPECT_EQ (e->getScaleFactor(), 0.21f);
    EXPECT_EQ (e->getWidth(), 189);
    EXPECT_EQ (e->getHeight(), 126);

    // A second editor; a new scale in the settings resizes both.
    FrontendProcessorEditor second (*p);
    // Sent synchronously, so both editors must have their new size when the call returns. No
    // message loop runs before the checks.
    p->setGlobalScaleFactor (1.5, juce::sendNotificationSync);
    for (auto* editor : { e, &second })
    {
        EXPECT_EQ (editor->getScaleFactor(), 1.5f);
        EXPECT_EQ (editor->getWidth(), 1350);
        EXPECT_EQ (editor->getHeight(), 900);
    }
}

TEST (FrontendEditor, TheHostGivesAnySizeAndTheInterfaceFitsItCentredWithItsAspect)
{
    ScopedHome home;
    auto p = createProcessor();
    FrontendProcessorEditor e (*p);
    // Nothing was stored, so the editor is expected to start from a scale of 1.
    ASSERT_EQ (e.getScaleFactor(), startScaleHere (1.0f));

    juce::Component host;
    // Larger than the biggest size the editor accepts, 3600 x 2400.
    host.setSize (4000, 4000);
    host.addAndMakeVisible (e);

    // Interface 900 x 600. The editor takes the host's size within a quarter to four times the
    // interface's each way; the interface scale is the smaller ratio, between 0.25 and 2, so a
    // flat or narrow window still holds the whole interface.
    struct Case { int requestedWidth, requestedHeight; int width, height; float scale; juce::Rectangle<int> area; };
    // For 1800 x 600 the ratios are 2 and 1, so the scale is 1 and the left margin (1800 - 900) /
    // 2 = 450. For 900 x 150 the height decides with 0.25, and the margin of 337.5 is cut to 337.
    // 9000 x 9000 is first limited to 3600 x 2400, and its ratio of 4 is then held at 2, which
    // leaves margins of 900 and 600.
    for (const auto& c : { Case { 1800, 1200, 1800, 1200, 2.0f, { 0, 0, 1800, 1200 } },
                           Case { 1800, 600, 1800, 600, 1.0f, { 450, 0, 900, 600 } },
                           Case { 450, 1200, 450, 1200, 0.5f, { 0, 450, 450, 300 } },
                           Case { 3600, 2400, 3600, 2400, 2.0f, { 900, 600, 1800, 1200 } },
                           Case { 100, 100, 225, 150, 0.25f, { 0, 0, 225, 150 } },
                           Case { 900, 150, 900, 150, 0.25f, { 337, 0, 225, 150 } },
                           Case { 300, 600, 300, 600, 1.0f / 3.0f, { 0, 200, 300, 200 } },
                           Case { 600, 200, 600, 200, 1.0f / 3.0f, { 150, 0, 300, 200 } },
                           Case { 9000, 9000, 3600, 2400, 2.0f, { 900, 600, 1800, 1200 } },
                           Case { 675, 900, 675, 900, 0.75f, { 0, 225, 675, 450 } } })
    {
        const auto what = juce::String (c.requestedWidth) + " x " + juce::String (c.requestedHeight);
        // The size is set directly, not through the constrainer, so the editor itself has to bring
        // 100 x 100 up to 225 x 150.
        e.setSize (c.requestedWidth, c.requestedHeight);
        EXPECT_EQ (e.getWidth(), c.width) << what;
        EXPECT_EQ (e.getHeight(), c.height) << what;
        // One third has no exact float value, so this comparison allows for rounding.
        EXPECT_FLOAT_EQ (e.getScaleFactor(), c.scale) << what;
        EXPECT_EQ (e.getInterfaceArea(), c.area) << what;

        // The interface keeps its layout: the container stays at the unscaled size, and its
        // transform puts it where the area says.
        EXPECT_EQ (e.getContainer()->getBounds(), juce::Rectangle<int> (0, 0, 900, 600)) << what;
        // getBounds leaves the component's transform out and getBoundsInParent applies it, so the
        // two checks together show that only the transform changes.
        EXPECT_EQ (e.getContainer()->getBoundsInParent(), c.area) << what;

        // A quarter and four times 900 x 600. Checked after every resize, because the limits must
        // come from the unscaled interface and not from the current window.
        auto* limits = e.getConstrainer();
        ASSERT_NE (limits, nullptr);
        EXPECT_EQ (limits->getMinimumWidth(), 225);
        EXPECT_EQ (limits->getMinimumHeight(), 150);
        EXPECT_EQ (limits->getMaximumWidth(), 3600);
        EXPECT_EQ (limits->getMaximumHeight(), 2400);
    }
    EXPECT_TRUE (e.isResizable());

    // A scale from the settings sizes the window to the interface again.
    e.setGlobalScaleFactor (1.5f);
    // The window was 675 x 900 before. The new scale drops that shape, so the interface fills the
    // window again without margins.
    EXPECT_EQ (e.getWidth(), 1350);
    EXPECT_EQ (e.getHeight(), 900);
    EXPECT_EQ (e.getInterfaceArea(), juce::Rectangle<int> (0, 0, 1350, 900));

    // The editor and the host are both locals and neither owns the other, so they are separated
    // before they are destroyed.
    host.removeChildComponent (&e);
}

TEST (FrontendEditor, PicturesAtHostSizesShowTheInterfaceCentredOverTheBackgroundWithTheName)
{
    ScopedHome home;
    // With the product's samples installed, so that no overlay covers the interface.
    ASSERT_TRUE (ovra::test::linkTheProductSamples());
    // Made without the helper above, which would overwrite the interface size that comes with the
    // embedded data.
    std::unique_ptr<FrontendProcessor> p (ovra::createFrontendProcessorFromEmbeddedData());
    p->setGlobalScaleFactor (1.0, juce::dontSendNotification);
    std::unique_ptr<juce::AudioProcessorEditor> base (p->createEditorIfNeeded());
    auto* e = dynamic_cast<FrontendProcessorEditor*> (base.get());
    ASSERT_NE (e, nullptr);
    ASSERT_EQ (e->getUnscaledWidth(), 900) << "the product's interface";
    ASSERT_EQ (e->getUnscaledHeight(), 580);

    juce::Component shell;
    // As wide as the widest case and as high as the highest, so no picture is cut off.
    shell.setSize (1350, 1160);
    shell.addAndMakeVisible (*e);
    ovra::test::ScopedWindow window (shell, 1350, 1160);

    struct Case { int width, height; juce::Rectangle<int> area; bool nameShows; };
    // With an interface of 900 x 580, a window of 900 x 290 gives the scale 0.5, an interface 450
    // wide and a left margin of 225. A window of 450 x 1160 also gives 0.5, with (1160 - 290) / 2
    // = 435 above. 1350 x 870 is exactly 1.5 times the interface, so no strip is left for the
    // name.
    for (const auto& c : { Case { 900, 580, { 0, 0, 900, 580 }, false }, Case { 900, 290, { 225, 0, 450, 290 }, true },
                           Case { 450, 1160, { 0, 435, 450, 290 }, true }, Case { 1350, 870, { 0, 0, 1350, 870 }, false } })
    {
        const auto what = juce::String (c.width) + "x" + juce::String (c.height);
        e->setSize (c.width, c.height);
        // Lets the messages caused by the resize be handled before the picture is taken.
        ovra::test::ScopedWindow::pump (100);
        ASSERT_EQ (e->getBounds().getWidth(), c.width) << what;
        ASSERT_EQ (e->getBounds().getHeight(), c.height) << what;
        EXPECT_EQ (e->getInterfaceArea(), c.area) << what;

        const auto image = e->createComponentSnapshot (e->getLocalBounds());
        const auto png = ovra::test::screenshotFile ("editor-" + what);
        png.getParentDirectory().createDirectory();
        // A FileOutputStream writes on at the end of an existing file, so the picture of an
        // earlier run has to go first.
        png.deleteFile();
        {
            // The inner scope closes the stream, so the picture is completely written before the
            // checks that may end the test.
            juce::FileOutputStream out (png);
            ASSERT_TRUE (out.openedOk());
            juce::PNGImageFormat().writeImageToStream (image, out);
        }

        // The interface's header in its top left corner; outside it the front end's background.
        const auto inside = c.area.getTopLeft() + juce::Point<int> (2, 2);
        // Two pixels in from the corner keeps clear of the edge. Only the brightness is compared,
        // with a small tolerance, since drawing and scaling can shift a colour slightly.
        EXPECT_NEAR (image.getPixelAt (inside.x, inside.y).getBrightness(), juce::Colour (0xff1c1f25).getBrightness(), 0.02f)
            << what << " interface at " << inside.toString();

        if (c.area.getX() > 0)
        {
            // Taken halfway across the margin, away from both edges. It only has to be brighter
            // than black, which an unpainted strip would not be.
            const auto beside = image.getPixelAt (c.area.getX() / 2, 2);
            EXPECT_GT (beside.getBrightness(), 0.03f) << what << ": the background left of the interface";
        }
        if (c.area.getY() > 0)
        {
            const auto above = image.getPixelAt (c.width / 2, c.area.getY() / 2);
            EXPECT_GT (above.getBrightness(), 0.03f) << what << ": the background above the interface";
        }

        // The name: drawn text in its strip, none where the window has the interface's shape.
        const auto name = e->getNameArea();
        EXPECT_EQ (! name.isEmpty(), c.nameShows) << what;
        if (c.nameShows)
        {
            EXPECT_FALSE (name.intersects (c.area)) << what;
            EXPECT_GT (ovra::test::rowsWithDrawing (image, name), 5) << what << ": the product's name in " << name.toString();
        }

        // The resize corner sits at the window's bottom right.
        juce::Component* corner = nullptr;
        // The corner is looked up by its type among the direct children, so the check does not
        // depend on the order in which they were added.
        for (auto* child : e->getChildren())
            if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
                corner = child;
        ASSERT_NE (corner, nullptr) << what;
        EXPECT_EQ (corner->getRight(), c.width) << what;
        EXPECT_EQ (corner->getBottom(), c.height) << what;
    }

    // The shell does not own the editor, so it is taken out before the shell and its window go.
    shell.removeChildComponent (e);
    // The processor remembers the editor that createEditorIfNeeded handed out. It has to be told
    // while the editor still exists, or it would keep a pointer to a deleted object.
    p->editorBeingDeleted (e);
}

TEST (FrontendEditor, WithoutAnInterfaceSizeResizingKeepsAFiniteScale)
{
    ScopedHome home;
    // With a size of 0 x 0, dividing the window by the interface has no finite result, and limits
    // taken as multiples of the interface would all be zero.
    auto p = createProcessor (0, 0);
    FrontendProcessorEditor e (*p);
    EXPECT_EQ (e.getUnscaledHeight(), 0);

    juce::Component host;
    host.addAndMakeVisible (e);
    e.setSize (300, 200);

    EXPECT_TRUE (std::isfinite (e.getScaleFactor()));
    // Strictly greater, so a scale that merely fell to its lower limit would fail here too.
    EXPECT_GT (e.getScaleFactor(), FrontendProcessorEditor::minimumScale);
    // The host's size is kept instead of being forced down to an empty window.
    EXPECT_EQ (e.getWidth(), 300);
    EXPECT_EQ (e.getHeight(), 200);
    host.removeChildComponent (&e);
}

TEST (FrontendEditor, OnlyTheLastEditorClosingLetsTheInterfaceTimersRestHalfASecondLater)
{
    ScopedHome home;
    auto p = createProcessor();
    auto* updater = p->getGlobalUIUpdater();
    // A new processor has had no editor yet, and its timers must come to rest without one ever
    // being opened and closed.
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return updater->isSuspended(); }, 2000)) << "no editor since construction";

    auto first = std::make_unique<FrontendProcessorEditor> (*p);
    // No messages are handled between the constructor and this check, so the timers must be
    // resumed directly and not by a later callback.
    EXPECT_FALSE (updater->isSuspended()) << "the first editor resumes them at once";
    auto second = std::make_unique<FrontendProcessorEditor> (*p);
    EXPECT_EQ (p->getNumActiveEditors(), 2);

    first.reset();
    // Longer than the half second of delay, so a rest wrongly started by the first closing would
    // show by now.
    ovra::test::runMessageLoopFor (700);
    EXPECT_FALSE (updater->isSuspended()) << "one editor is still open";

    second.reset();
    // Read only after the editor is gone, so the measured time can come out a little shorter than
    // the real delay. The bound of 450 below leaves room for that and for coarse timers.
    const auto closed = juce::Time::getMillisecondCounter();
    ovra::test::runMessageLoopFor (200);
    EXPECT_FALSE (updater->isSuspended());
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return updater->isSuspended(); }, 2000));
    // The difference of two unsigned counters stays right even when the counter wraps round
    // between the readings.
    EXPECT_GE (juce::Time::getMillisecondCounter() - closed, 450u);

    // Reopened within the half second: they keep running.
    auto third = std::make_unique<FrontendProcessorEditor> (*p);
    // Closing starts the delay again, and the fourth editor opens about 100 ms into it. The 700 ms
    // that follow run past the moment when the timers would have stopped, so the pending rest must
    // have been dropped.
    third.reset();
    ovra::test::runMessageLoopFor (100);
    auto fourth = std::make_unique<FrontendProcessorEditor> (*p);
    ovra::test::runMessageLoopFor (700);
    EXPECT_FALSE (updater->isSuspended());
}

/** An editor in a window, and its overlay. */
struct ShownEditor
{
    // The window needs the editor's size, so the editor has to be constructed first. The order of
    // the members below decides that, not the order written here.
    explicit ShownEditor (FrontendProcessor& p) : editor (p), window (editor, editor.getWidth(), editor.getHeight())
    {
        ovra::test::ScopedWindow::pump (50);
    }

    DeactiveOverlay& overlay() { return *editor.getDeactiveOverlay(); }

    /** Sends an overlay message and waits until the overlay shows its state. */
    void send (FrontendProcessor& p, int state, const juce::String& message)
    {
        // The overlay may take the message up later, so the call is followed by a wait. A timeout
        // ends only this helper, and the calling test continues with its own checks.
        p.sendOverlayMessage (state, message);
        ASSERT_TRUE (ovra::test::pumpUntil ([&] { return overlay().isStateOn (state); }, 2000)) << state;
    }

    // Must stay ahead of window: members are constructed in this order and destroyed in reverse,
    // so the window is gone before the editor it shows.
    FrontendProcessorEditor editor;
    ovra::test::ScopedWindow window;
};

TEST (DeactiveOverlay, MissingSamplesAndAnErrorShowTheLocateTextBothButtonsAndCancelClearsBoth)
{
    ScopedHome home;
    // The product's own samples are installed: its samplers report nothing at the start.
    ASSERT_TRUE (ovra::test::linkTheProductSamples());
    auto p = createProcessor (600, 400);
    ShownEditor shown (*p);
    auto& o = shown.overlay();
    EXPECT_FALSE (o.isVisible()) << "a product with its samples starts without the samples state";

    // An error alone shows its own text and can only be dismissed, so the one button sits in the
    // centre.
    shown.send (*p, 11, "The buffer size is too large.");
    EXPECT_TRUE (o.isVisible());
    EXPECT_EQ (o.getDescriptionLabel().getText(), "The buffer size is too large.");
    EXPECT_FALSE (o.getLocateButton().isVisible());
    EXPECT_TRUE (o.getIgnoreButton().isVisible());
    EXPECT_EQ (o.getIgnoreButton().getBounds().getCentre(), o.getLocalBounds().getCentre());

    // State 11 is still on. The samples state takes precedence over it, and its fixed text
    // replaces both messages, including the one sent here. The locate button takes the centre and
    // the other one moves 40 pixels below it.
    shown.send (*p, 10, "The sample x.wav was not found.");
    EXPECT_EQ (o.getDescriptionLabel().getText(), "LOCATE SAMPLE DIRECTORY");
    EXPECT_TRUE (o.getLocateButton().isVisible());
    EXPECT_TRUE (o.getIgnoreButton().isVisible());
    EXPECT_EQ (o.getLocateButton().getBounds().getCentre(), o.getLocalBounds().getCentre());
    EXPECT_EQ (o.getIgnoreButton().getY(), o.getLocateButton().getY() + 40);
    EXPECT_EQ (o.getIgnoreButton().getButtonText(), "CANCEL");

    // The picture below is captured once and blurred.
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return o.getBlurredImage().isValid(); }, 2000));
    // The picture has the container's unscaled size, whatever scale the editor is shown at.
    EXPECT_EQ (o.getBlurredImage().getBounds(), shown.editor.getContainer()->getLocalBounds());
    shown.window.saveScreenshot (ovra::test::screenshotFile ("deactive-overlay-samples"));

    // Set to false by hand, so that the check below can only pass if the button sets it to true.
    p->getFrontendHandler().setSamplesFound (false);
    // The handler is called directly, without a mouse click. One press has to clear states 10 and
    // 11 together.
    o.buttonClicked (&o.getIgnoreButton());
    EXPECT_FALSE (o.hasAnyState());
    EXPECT_TRUE (p->getFrontendHandler().areSamplesFound()) << "the user goes on without the samples";
    EXPECT_TRUE (o.isVisible()) << "it fades out first";
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return ! o.isVisible(); }, 500));
}

TEST (DeactiveOverlay, ACriticalErrorShowsItsMessageAndNoButtonAndCancelOfAnErrorHidesWithinATick)
{
    ScopedHome home;
    auto p = createProcessor (600, 400);
    ShownEditor shown (*p);
    auto& o = shown.overlay();

    shown.send (*p, 10, "The sample x.wav was not found.");
    // Both states are on now. The critical one decides the text and takes away both buttons, so
    // the user cannot dismiss it, although the samples state alone would offer them.
    shown.send (*p, 8, "The interface script failed.");
    EXPECT_TRUE (o.isStateOn (10));
    EXPECT_EQ (o.getDescriptionLabel().getText(), "The interface script failed.");
    EXPECT_FALSE (o.getLocateButton().isVisible());
    EXPECT_FALSE (o.getIgnoreButton().isVisible());

    // The error alone: one CANCEL, and the overlay goes at the first 30 ms tick.
    DeactiveOverlay lone (p.get());
    juce::Component parent;
    parent.setSize (400, 300);
    parent.addAndMakeVisible (lone);
    lone.setBounds (parent.getLocalBounds());
    lone.setCustomMessage ("Error");
    lone.setState (11, true);
    ASSERT_TRUE (lone.isVisible());
    EXPECT_EQ (lone.getFadeCounter(), 10);
    lone.buttonClicked (&lone.getIgnoreButton());
    // One tick away from hidden, counted by the overlay itself: a loaded machine only delays it.
    EXPECT_EQ (lone.getFadeCounter(), 1);
    EXPECT_TRUE (lone.isTimerRunning());
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return ! lone.isVisible(); }, 500));
    EXPECT_EQ (lone.getFadeCounter(), 0);

    // A state that comes back while the overlay fades keeps it up.
    lone.setState (11, true);
    lone.setState (11, false);
    // Switched back on before a tick could run. The counter must return to 10, and the 150 ms that
    // follow cover about five ticks, enough to hide the overlay if the fade had gone on.
    lone.setState (11, true);
    ovra::test::runMessageLoopFor (150);
    EXPECT_TRUE (lone.isVisible());
    EXPECT_EQ (lone.getFadeCounter(), 10);

    // Switched from nothing to nothing: hidden at once.
    lone.setState (11, false);
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return ! lone.isVisible(); }, 500));
    lone.setState (11, true);
    lone.setState (11, false);
    // The call before this one leaves the overlay visible and fading. This one finds no state to
    // leave, so it hides the overlay immediately, without a message loop in between.
    lone.setState (11, false);
    EXPECT_FALSE (lone.isVisible());
    parent.removeChildComponent (&lone);
}

TEST (DeactiveOverlay, DarkeningFollowsTheFadeCounter)
{
    struct Case { int counter; int alpha; };
    // The values fit 16.8 for each step, cut to a whole number: 10 gives 168 and 1 gives 16. A
    // counter of 16 would give 268 and is held at 255, and a negative one gives 0.
    for (const auto& c : { Case { 10, 168 }, Case { 1, 16 }, Case { 0, 0 }, Case { -3, 0 }, Case { 16, 255 } })
        EXPECT_EQ ((int) DeactiveOverlay::getDarkeningAlpha (c.counter), c.alpha) << c.counter;
}

// Packs the maps into a new stream, and with no argument into a pool that holds none. The last
// argument makes the stream keep its own copy, so it does not depend on the data block after the
// return.
juce::InputStream* poolStream (const std::vector<std::pair<juce::String, juce::ValueTree>>& maps = {})
{
    return new juce::MemoryInputStream (ovra::createSampleMapPoolData (maps), true);
}

// A map with a single sample. The name after the placeholder is relative to the sample folder, so
// "Strings/c3.wav" is found once the chosen folder holds a Strings folder with that file.
juce::ValueTree sampleMapNaming (const juce::String& fileName)
{
    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Strings", nullptr);
    map.setProperty ("SaveMode", 0, nullptr);
    map.setProperty ("MicPositions", ";", nullptr);
    juce::ValueTree sample ("sample");
    sample.setProperty ("FileName", "{PROJECT_FOLDER}" + fileName, nullptr);
    map.appendChild (sample, nullptr);
    return map;
}

/** Answers the folder chooser and records the message windows. */
struct Answers : public ovra::ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        messages.add (title + "|" + text + "|" + juce::String (type));
    }
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
    // Returns the folder set by the test, and an empty File stands for a cancelled chooser. The
    // starting folder is recorded too, so a test can check where the chooser would have opened.
    juce::File chooseFolder (const juce::String& title, const juce::File& initial, const juce::String& wildcard) override
    {
        asked.add (title + "|" + initial.getFullPathName() + "|" + wildcard);
        return folder;
    }

    juce::File folder;
    juce::StringArray messages, asked;
};

TEST (DeactiveOverlay, LocatingAFolderThatHoldsTheSamplesClearsTheStateAndSaysSo)
{
    ScopedHome home;
    // A previous run that did not find every sample: this start checks them.
    ASSERT_TRUE (home.appData().createDirectory());
    ASSERT_TRUE (home.appData().getChildFile ("GeneralSettings.xml").replaceWithText ("<GLOBAL_SETTINGS SAMPLES_FOUND=\"0\"/>"));
    // Only the pool with the map has content, so c3.wav is the one sample that can be missing.
    FrontendProcessor p ({}, poolStream(), poolStream(), poolStream ({ { "Strings", sampleMapNaming ("Strings/c3.wav") } }),
                         poolStream(), nullptr);
    p.setInterfaceSize (600, 400);
    // The stored flag has to be restored before the samples are loaded, since it decides whether
    // this start checks for them.
    p.restoreGlobalSettings (p);
    p.getFrontendHandler().loadSamplesAfterSetup (p);
    ASSERT_FALSE (p.getFrontendHandler().areSamplesFound());
    // The processor stays suspended while the sample is missing. The end of the test checks that
    // finding it lifts this.
    ASSERT_TRUE (p.isSuspended());

    ShownEditor shown (p);
    auto& o = shown.overlay();
    shown.send (p, 10, "The sample c3.wav was not found.");

    Answers answers;
    ovra::ModalDialogs::ScopedHandler seam (answers);
    // Remembered to show that cancelling leaves the location alone and that the chooser starts
    // from it.
    const auto before = ovra::FrontendHandler::getSampleLocationForCompiledPlugin();

    // Cancelled: nothing changes.
    o.buttonClicked (&o.getLocateButton());
    ASSERT_EQ (answers.asked.size(), 1);
    EXPECT_EQ (answers.asked[0], "LOCATE SAMPLES|" + before.getFullPathName() + "|*.*");
    EXPECT_TRUE (o.isStateOn (10));
    EXPECT_EQ (ovra::FrontendHandler::getSampleLocationForCompiledPlugin(), before);

    // A folder without the samples: the link moves, the state stays.
    const auto elsewhere = home.temp.dir.getChildFile ("Elsewhere");
    // Only a path so far: the folder is first created together with the sample further down. The
    // new location is stored all the same.
    answers.folder = elsewhere;
    o.buttonClicked (&o.getLocateButton());
    EXPECT_EQ (ovra::FrontendHandler::getSampleLocationForCompiledPlugin(), elsewhere);
    EXPECT_TRUE (o.isStateOn (10));
    EXPECT_TRUE (answers.messages.isEmpty());
    // Gives the overlay time to react, so the text is checked after any pending update.
    ovra::test::ScopedWindow::pump (100);
    EXPECT_EQ (o.getDescriptionLabel().getText(), "LOCATE SAMPLE DIRECTORY");

    // With the sample there: found, said through the seam, and the engine runs.
    ASSERT_TRUE (elsewhere.getChildFile ("Strings/c3.wav").create());
    // The chooser returns the same folder as before. Choosing an unchanged location must still
    // look for the samples again.
    o.buttonClicked (&o.getLocateButton());
    EXPECT_FALSE (o.isStateOn (10));
    EXPECT_TRUE (p.getFrontendHandler().areSamplesFound());
    EXPECT_FALSE (p.isSuspended());
    // Comparing the whole list also shows that neither earlier attempt added a message of its own.
    EXPECT_EQ (answers.messages, juce::StringArray ("LOCATION CHANGED|SAMPLE LOCATION HAS BEEN CHANGED|0"));
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return ! o.isVisible(); }, 500));
}
} // namespace FrontendEditorGuiTest
