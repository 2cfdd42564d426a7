// The debug logger's strip over a real main controller's logger: the red flash after a flush that
// wrote failures and its end one timer period later, flushes of events and texts that never
// flash, the strip past the error cap with its controls still working, and the warning level
// picked in the box, which the log records and the performance checks follow.
#include "devtools/DebugLoggerComponent.h"

#include "tests/support/DebugLogRecords.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/threading/ThreadingTestHelpers.h"
#include "vq_core/events/OvraEventBuffer.h"
#include "vq_core/threading/ScopedPerformanceCheck.h"

#include <gtest/gtest.h>

namespace DebugLoggerComponentGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** What the panel asked the file browser to show, through the logger's seam. */
struct RevealedFiles
{
    RevealedFiles()
    {
        DebugLogger::setFileRevealer ([this] (const juce::File& f) { files.add (f); });
    }

    ~RevealedFiles() { DebugLogger::setFileRevealer (nullptr); }

    juce::Array<juce::File> files;
};

/** A logger of a real main controller, logging into a fresh home, and its strip. */
struct Strip
{
    Strip()
    {
        panel.setSize (700, 90);
        logger().startLogging();
    }

    ~Strip() { logger().stopLogging(); }

    DebugLogger& logger() { return getDebugLogger (mc); }

    juce::Image picture()
    {
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        return image;
    }

    /** A pixel of the background: left of the text area, below the top line. */
    juce::Colour background() { return picture().getPixelAt (8, 60); }

    ScopedHome home;
    TestController mc;
    DebugLoggerComponent panel { logger() };
};

/** Red at alpha 0xcc, as the image gives it back (its premultiplied store rounds the red). */
bool isFlashRed (juce::Colour c)
{
    return c.getAlpha() == 0xcc && c.getRed() >= 0xfb && c.getGreen() == 0 && c.getBlue() == 0;
}

void click (juce::Button& b, const std::function<bool()>& done)
{
    b.triggerClick();
    EXPECT_TRUE (pumpUntil (done)) << b.getButtonText();
}

TEST (DebugLoggerComponent, BuildsItsControlsAtHighAndFollowsTheLoggersStartAndStop)
{
    Strip s;
    auto& p = s.panel;
    EXPECT_TRUE (p.isVisible()) << "a start shows the strip";
    EXPECT_EQ (p.getOpenLogFolderButton().getButtonText(), "Open log folder");
    EXPECT_EQ (p.getStopAndShowButton().getButtonText(), "Stop & show file");
    EXPECT_EQ (p.getWarningLevelSelector().getName(), "Warning Level");
    EXPECT_EQ (p.getWarningLevelSelector().getText(), "High");
    EXPECT_EQ (p.getWarningLevelSelector().getItemId (0), 1);
    EXPECT_EQ (p.getWarningLevelSelector().getItemText (1), "Mid");
    EXPECT_EQ (p.getWarningLevelSelector().getItemId (2), 3);
    EXPECT_TRUE (takeLoggedTexts (s.logger()).isEmpty()) << "the box's start value is not logged";

    EXPECT_EQ (p.getOpenLogFolderButton().getBounds(), juce::Rectangle<int> (580, 5, 100, 20));
    EXPECT_EQ (p.getStopAndShowButton().getBounds(), juce::Rectangle<int> (580, 35, 100, 20));
    EXPECT_EQ (p.getWarningLevelSelector().getBounds(), juce::Rectangle<int> (420, 25, 140, 30));
    EXPECT_EQ (p.getTextArea(), juce::Rectangle<int> (20, 20, 500, 50));

    for (auto* b : { &p.getOpenLogFolderButton(), &p.getStopAndShowButton() })
    {
        EXPECT_EQ (b->findColour (juce::TextButton::textColourOffId), juce::Colours::white);
        EXPECT_EQ (b->findColour (juce::TextButton::textColourOnId), juce::Colours::white);
        EXPECT_NE (&b->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel()) << "the strip's own look";
        EXPECT_EQ (&b->getLookAndFeel(), &p.getWarningLevelSelector().getLookAndFeel());
    }

    EXPECT_EQ (p.getTimerInterval(), DebugLoggerComponent::firstPaintInterval);
    p.timerCallback();
    EXPECT_FALSE (p.isTimerRunning()) << "the first tick only repaints";

    s.logger().stopLogging();
    EXPECT_FALSE (p.isVisible());
    s.logger().startLogging();
    EXPECT_TRUE (p.isVisible());

    // Narrower than the controls: no area of negative size.
    p.setSize (150, 30);
    EXPECT_EQ (p.getTextArea(), juce::Rectangle<int> (20, 20, 0, 0));
    s.picture();
}

TEST (DebugLoggerComponent, AFlushThatWroteAFailureFlashesRedForOneTimerPeriod)
{
    Strip s;
    EXPECT_EQ (s.background().getARGB(), 0xcc000000u);

    // Events and texts alone never flash, however many flushes write them.
    OvraEventBuffer events;
    events.addEvent (OvraEvent (OvraEvent::Type::NoteOn, 60, 100, 1));
    s.logger().logEvents (events);
    s.logger().logMessage ("just a text");
    s.logger().flush();
    EXPECT_TRUE (s.logger().getCurrentLogFile().loadFileAsString().contains ("just a text")) << "the flush wrote them";
    EXPECT_FALSE (s.panel.isFlashing());
    EXPECT_EQ (s.background().getARGB(), 0xcc000000u);

    s.logger().checkAssertion (nullptr, DebugLogger::MainRenderCallback, false, 1.0);
    s.logger().flush();
    EXPECT_TRUE (s.panel.isFlashing());
    EXPECT_TRUE (isFlashRed (s.background())) << s.background().toDisplayString (true);
    EXPECT_TRUE (isFlashRed (s.picture().getPixelAt (350, 75))) << "below the text";
    EXPECT_EQ (s.panel.getTimerInterval(), DebugLoggerComponent::flashInterval);

    {
        const auto png = screenshotFile ("DebugLoggerComponent_flash");
        png.getParentDirectory().createDirectory();
        png.deleteFile();
        juce::FileOutputStream out (png);
        juce::PNGImageFormat format;
        EXPECT_TRUE (out.openedOk() && format.writeImageToStream (s.picture(), out)) << png.getFullPathName();
    }

    // One timer period later the strip is black again and waits for the next errors.
    s.panel.timerCallback();
    EXPECT_FALSE (s.panel.isFlashing());
    EXPECT_FALSE (s.panel.isTimerRunning());
    EXPECT_EQ (s.background().getARGB(), 0xcc000000u);

    // The top line is white at 0x66 over the background.
    const auto top = s.picture().getPixelAt (350, 0);
    EXPECT_GT (top.getBrightness(), s.background().getBrightness());
}

TEST (DebugLoggerComponent, PastTheErrorCapTheStripStaysWithItsCountAndItsControlsWork)
{
    Strip s;
    RevealedFiles revealed;

    auto statusBand = [&s]
    {
        // The status line: opaque white text in the left of the text area, halfway down.
        const auto image = s.picture();
        int white = 0;
        for (int y = 35; y < 56; ++y)
            for (int x = 20; x < 200; ++x)
                white += image.getPixelAt (x, y).getBrightness() > 0.9f ? 1 : 0;
        return white;
    };

    for (int i = 0; i < DebugLogger::errorCap; ++i)
        s.logger().checkAssertion (nullptr, DebugLogger::MainRenderCallback, false, 1.0);

    s.logger().flush();
    ASSERT_FALSE (s.logger().isLogging());
    EXPECT_TRUE (s.panel.isVisible()) << "logging is not stopped by the cap";
    EXPECT_EQ (s.logger().getErrorStatusText(), "# Errors: 200, Last Error Type: Assertion");
    EXPECT_GT (statusBand(), 50) << "the count is drawn";

    s.panel.getWarningLevelSelector().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (s.logger().getWarningLevel(), 1);
    s.logger().flush();
    EXPECT_TRUE (s.logger().getCurrentLogFile().loadFileAsString().contains ("New Warning level selected: 1"));

    click (s.panel.getOpenLogFolderButton(), [&] { return revealed.files.size() == 1; });
    EXPECT_EQ (revealed.files[0], s.home.appData().getChildFile ("Logs"));
    EXPECT_TRUE (revealed.files[0].isDirectory());

    const auto file = s.logger().getCurrentLogFile();
    click (s.panel.getStopAndShowButton(), [&] { return revealed.files.size() == 2; });
    EXPECT_EQ (revealed.files[1], file);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (s.logger().isEnabled());
    EXPECT_FALSE (s.panel.isVisible());
}

TEST (DebugLoggerComponent, PickingLowIsLoggedAndMakesThePerformanceChecksThreeTimesAsTolerant)
{
    Strip s;
    auto& logger = s.logger();

    // Ten-second blocks: location 30 may take 200 ms at "High", 600 ms at "Low". A stage that
    // sleeps twice its budget overruns at "High" whatever the load; at "Low" the machine would
    // have to stretch 400 ms of sleep past 600 ms to make it warn.
    s.mc.root.sampleRate = 100.0;
    s.mc.root.blockSize = 1000;
    constexpr int location = DebugLogger::SampleStart;
    ASSERT_EQ (ScopedPerformanceCheck::getBudget (location), 0.02);

    // A latch another test left at another location would hold every warning back.
    {
        ScopedPerformanceCheck clear (ScopedPerformanceCheck::getWarnedLocation(), nullptr);
    }

    auto stage = [&s]
    {
        ScopedPerformanceCheck check (location, &s.mc.root);
        juce::Thread::sleep (400);
    };

    stage();
    const auto atHigh = takeLoggedWarnings (logger);
    ASSERT_EQ (atHigh.size(), 1);
    EXPECT_FLOAT_EQ (atHigh[0].limit, 0.02f);

    s.panel.getWarningLevelSelector().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (logger.getWarningLevel(), 0);
    logger.flush();
    EXPECT_TRUE (logger.getCurrentLogFile().loadFileAsString().contains ("New Warning level selected: 0(CI: `"));

    stage();
    EXPECT_TRUE (takeLoggedWarnings (logger).isEmpty());

    // Back at "High" the same stage warns again.
    s.panel.getWarningLevelSelector().setSelectedItemIndex (2, juce::sendNotificationSync);
    stage();
    EXPECT_EQ (takeLoggedWarnings (logger).size(), 1);
}
} // namespace DebugLoggerComponentGuiTest
