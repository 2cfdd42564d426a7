// The animation workbench through its buttons and slider: loading from the clipboard in both text
// forms, packing the edited JSON, playing and scrubbing, its panel, and how it looks without a
// player.

#include "codec/zstd/Base64ZstdString.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "tests/ui/lottie/LottieTestSupport.h"
#include "ui/floating_tiles/panels/RLottieDevComponent.h"
#include "vq_core/notification/text/BoundedJson.h"

namespace RLottieDevComponentGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** Clicks a button as the mouse would (the click message is asynchronous) and waits for it. */
void click (juce::Button& b)
{
    struct Seen : juce::Button::Listener
    {
        // Runs from inside the message loop once the posted click is handled, so the flag stays
        // false until the loop below has been pumped.
        void buttonClicked (juce::Button*) override { clicked = true; }
        bool clicked = false;
    } seen;

    // The listener has to be in place before the click is triggered, and it must come off again
    // before this function returns, because the button holds a pointer to an object on this stack
    // frame.
    b.addListener (&seen);
    b.triggerClick();
    // The check is non-fatal, so after a timeout the function still goes on to remove the
    // listener.
    EXPECT_TRUE (pumpUntil ([&] { return seen.clicked; })) << b.getButtonText();
    b.removeListener (&seen);
}

// Gives the text the editor is expected to show: the JSON parsed and printed again over several
// lines. Comparing with this rather than with the raw input keeps differences in whitespace out of
// the tests.
juce::String multiLine (const juce::String& json) { return BoundedJson::toString (BoundedJson::parse (json), false, 15); }

// Counts pixels with red above 200 and green below 60. Blue is not looked at: pure red (255, 0, 0)
// counts, while white (255, 255, 255) fails on green.
int countRed (const juce::Image& image)
{
    int red = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() < 60)
                ++red;
    return red;
}

struct DevComponent : public ::testing::Test
{
    // Empties the clipboard so that text left by an earlier test can't be loaded by this one.
    void SetUp() override { juce::SystemClipboard::copyTextToClipboard (""); }

    // Declared before the handler, which is built from it; members are destroyed in reverse order,
    // so the handler goes first.
    RecordedAnswers answers;
    ModalDialogs::ScopedHandler handler { answers };
};

TEST_F (DevComponent, LoadRenderAndLoadAgainRoundTripsTheAnimation)
{
    OVRA_REQUIRE_LOTTIE_PLAYER();
    RLottieDevComponent dev (&OvraRLottieManager::getShared());
    // Checked before the window exists, so this is the size the component gives itself.
    EXPECT_EQ (dev.getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
    ScopedWindow window (dev, 800, 600);

    const auto json = redRectangleAnimation();
    juce::SystemClipboard::copyTextToClipboard (json);
    click (dev.getLoadButton());

    // Kept to compare by address: the same pointer after the next two buttons shows that neither
    // of them loaded the animation anew.
    auto* first = dev.getPreview().getAnimation();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isValid());
    EXPECT_EQ (first->getNumFrames(), 120);
    EXPECT_EQ (first->getScaleFactor(), 2.0f);
    EXPECT_EQ (dev.getDocument().getAllContent(), multiLine (json));

    // "APPLY" does nothing.
    click (dev.getApplyButton());
    EXPECT_EQ (dev.getPreview().getAnimation(), first);
    EXPECT_EQ (dev.getDocument().getAllContent(), multiLine (json));

    // "RENDER" packs the edited JSON on one line; the preview stays.
    click (dev.getRenderButton());
    const auto packed = dev.getDocument().getAllContent();
    EXPECT_FALSE (packed.startsWithChar ('{'));
    // Decoding must give the same JSON printed with the one-line flag set, where the editor's text
    // had it cleared.
    EXPECT_EQ (decodeBase64ZstdString (packed), BoundedJson::toString (BoundedJson::parse (json), true, 15));
    EXPECT_EQ (dev.getPreview().getAnimation(), first);

    // Feeds the output of the render button back in, so the load has to recognise the packed form
    // and unpack it by itself.
    juce::SystemClipboard::copyTextToClipboard (packed);
    click (dev.getLoadButton());
    // The pointer is fetched again because this load may have replaced the object that the earlier
    // one pointed to.
    ASSERT_NE (dev.getPreview().getAnimation(), nullptr);
    EXPECT_EQ (dev.getPreview().getAnimation()->getNumFrames(), 120);
    EXPECT_EQ (dev.getPreview().getAnimation()->getFrameRate(), 30.0);
    EXPECT_EQ (dev.getDocument().getAllContent(), multiLine (json)) << "shown on several lines again";
    EXPECT_TRUE (answers.asked.isEmpty()) << answers.asked.joinIntoString ("\n");

    // Scrub to frame 10 and look at it.
    dev.getTimeline().setValue (10.0 / 120.0, juce::sendNotificationSync);
    EXPECT_EQ (dev.getPreview().getCurrentFrame(), 10);
    ScopedWindow::pump (50);
    const auto shot = dev.getPreview().createComponentSnapshot (dev.getPreview().getLocalBounds(), true, 1.0f);
    EXPECT_GT (countRed (shot), 500) << "the rectangle is drawn";
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("lottie_dev_component")));
}

TEST_F (DevComponent, TextThatIsNotAnAnimationLeavesTheEditorAndShowsWhy)
{
    OVRA_REQUIRE_LOTTIE_PLAYER();
    RLottieDevComponent dev (&OvraRLottieManager::getShared());
    // A known text in the editor, so that a failed load that overwrote or cleared it would be
    // noticed.
    dev.getDocument().replaceAllContent ("{\"kept\": true}");

    // A frame header claiming 2^40 bytes.
    const juce::uint8 claim[] = { 0x28, 0xb5, 0x2f, 0xfd, 0xe0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0 };

    // The first text is a loadable animation apart from its leading space, which is enough for the
    // load to refuse it. The last is JSON that breaks off in the middle of an array.
    for (const auto& text : { " " + redRectangleAnimation(), juce::MemoryBlock (claim, sizeof (claim)).toBase64Encoding(),
                              juce::String ("[1, 2") })
    {
        // Cleared in each round, so the count of one below belongs to this load alone.
        answers.asked.clear();
        juce::SystemClipboard::copyTextToClipboard (text);
        click (dev.getLoadButton());
        EXPECT_EQ (dev.getDocument().getAllContent(), "{\"kept\": true}") << text.substring (0, 20);
        // A failed load still leaves an animation object behind; it is invalid rather than null.
        ASSERT_NE (dev.getPreview().getAnimation(), nullptr);
        EXPECT_FALSE (dev.getPreview().getAnimation()->isValid());
        ASSERT_EQ (answers.asked.size(), 1);
        EXPECT_TRUE (answers.asked[0].startsWith ("message:Can't load the animation|")) << answers.asked[0];
    }
}

TEST_F (DevComponent, PlayRunsBothTimersAndTheSliderFollowsUntilItIsMoved)
{
    OVRA_REQUIRE_LOTTIE_PLAYER();
    RLottieDevComponent dev (&OvraRLottieManager::getShared());
    juce::SystemClipboard::copyTextToClipboard (redRectangleAnimation());
    click (dev.getLoadButton());
    auto& play = dev.getPlayButton();
    auto& timeline = dev.getTimeline();

    click (play);
    EXPECT_EQ (play.getButtonText(), "STOP");
    EXPECT_TRUE (dev.isTimerRunning());
    EXPECT_EQ (dev.getTimerInterval(), 50);
    // The interval is in whole milliseconds, so 33.3 becomes 33. It belongs to the preview's own
    // timer, apart from the 50 ms one of the component.
    EXPECT_EQ (dev.getPreview().getTimerInterval(), 33) << "1000 / 30 frames a second";
    EXPECT_FALSE (timeline.isEnabled());

    // The slider follows the playing frame without running its action.
    EXPECT_TRUE (pumpUntil ([&] { return timeline.getValue() > 0.0; }));
    EXPECT_TRUE (dev.getPreview().isTimerRunning()) << "following did not stop the playing";
    EXPECT_EQ (play.getButtonText(), "STOP");

    // Moving it stops playing and shows the frame at its place.
    timeline.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FALSE (play.getToggleState());
    EXPECT_EQ (play.getButtonText(), "PLAY");
    EXPECT_FALSE (dev.isTimerRunning());
    EXPECT_FALSE (dev.getPreview().isTimerRunning());
    EXPECT_TRUE (timeline.isEnabled());
    EXPECT_EQ (dev.getPreview().getCurrentFrame(), 60);
}

TEST_F (DevComponent, AnAnimationWithoutFrameRateStartsOnlyTheComponentsTimer)
{
    FakePlayer player (4, 0.0);
    RLottieDevComponent dev (&player);
    EXPECT_TRUE (dev.getLoadButton().isVisible());
    juce::SystemClipboard::copyTextToClipboard (redRectangleAnimation (4, 0));
    click (dev.getLoadButton());
    // Established first, so that the preview's idle timer below can't be put down to a failed
    // load.
    ASSERT_TRUE (dev.getPreview().getAnimation()->isValid());

    click (dev.getPlayButton());
    EXPECT_TRUE (dev.isTimerRunning());
    EXPECT_FALSE (dev.getPreview().isTimerRunning());
    // The same button pressed a second time switches playing off again.
    click (dev.getPlayButton());
    EXPECT_FALSE (dev.isTimerRunning());
    EXPECT_EQ (dev.getPlayButton().getButtonText(), "PLAY");
}

TEST_F (DevComponent, WithoutThePlayerOnlyItsErrorShowsOnGrey)
{
    // A folder without the library in it, so that starting the player fails in a predictable way
    // and the message can be compared with the full path.
    ScopedTempDir empty;
    PlayerInFolder player (empty.dir);
    const auto error = player.init();
    EXPECT_EQ (error, "The file " + empty.dir.getChildFile ("librlottie.so.0-1").getFullPathName() + " can't be found.");

    RLottieDevComponent dev (&player);
    for (auto* c : dev.getChildren())
        EXPECT_FALSE (c->isVisible()) << c->getName();

    ScopedWindow window (dev, 800, 600);
    ScopedWindow::pump (50);
    const auto shot = dev.createComponentSnapshot (dev.getLocalBounds(), true, 1.0f);
    // A point near the corner, well away from the centred text, shows the plain background.
    EXPECT_EQ (shot.getPixelAt (5, 5), juce::Colour (0xff333333));

    // Counts bright pixels in the 40 rows around the middle of the 600 pixel height. The grey
    // background has a brightness of 0x33 / 0xff = 0.2, well under the limit of 0.6, so it adds
    // nothing to the count.
    int text = 0;
    for (int x = 0; x < 800; ++x)
        for (int y = 280; y < 320; ++y)
            text += shot.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (text, 100) << "the error text in the middle";
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("lottie_dev_component_without_player")));

    // Animations stay empty.
    juce::SystemClipboard::copyTextToClipboard (redRectangleAnimation());
    // Called directly because the load button is hidden in this state.
    dev.loadFromClipboard();
    EXPECT_FALSE (dev.getPreview().getAnimation()->isValid());
}

using DevPanel = TileFixture;

TEST_F (DevPanel, ThePanelHoldsTheWorkbenchOverItsWholeArea)
{
    FloatingTile root (&mc, nullptr);
    root.setBounds (0, 0, 900, 700);
    ASSERT_TRUE (root.setContent (juce::JSON::parse ("{\"Type\": \"RLottieDevPanel\"}")).wasOk());
    // The cast gives null if the type name in the JSON produced some other panel, and the
    // assertion then ends the test before the pointer is used.
    auto* panel = dynamic_cast<RLottieFloatingTile*> (root.getCurrentFloatingPanel());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getDevComponent().getBounds(), panel->getLocalBounds());
    // Compares addresses: the panel must use the one shared manager and not create its own.
    EXPECT_EQ (panel->getDevComponent().getPreview().getManager(), &OvraRLottieManager::getShared());
}
} // namespace RLottieDevComponentGuiTest
