// The Xvfb window helper: a real window is shown, painted and captured, and takes real keys.
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tools/testhost/XInput.h"

#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace
{
struct Filled : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
};
} // namespace

TEST (GuiSupport, WindowIsShownAndScreenshotWritten)
{
    Filled content;
    ovra::test::ScopedWindow window (content, 64, 48);
    EXPECT_TRUE (content.isShowing());

    auto png = ovra::test::screenshotFile ("gui-support");
    ASSERT_TRUE (window.saveScreenshot (png));

    auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 64);
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::red);
}

namespace
{
struct KeyCounter : juce::Component
{
    KeyCounter() { setWantsKeyboardFocus (true); }
    bool keyPressed (const juce::KeyPress&) override { return ++presses > 0; }
    int presses = 0;
};
} // namespace

// JUCE reads its X socket only when it turns readable; a round trip of its own (here the focus
// query every grab of the keyboard focus makes) moves the events already waiting there into Xlib's
// queue, where nothing would hand them on on an idle display. Keys sent by the test input layer
// must still arrive.
TEST (GuiSupport, AKeyQueuedByARoundTripOfTheWindowsClientStillArrives)
{
    namespace XInput = ovra::testhost::XInput;
    ASSERT_TRUE (XInput::isAvailable());

    KeyCounter content;
    ovra::test::ScopedWindow window (content, 64, 48);
    auto* peer = content.getPeer();
    ASSERT_NE (peer, nullptr);

    XInput::focusWindow ((juce::uint64) (juce::pointer_sized_uint) peer->getNativeHandle());
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return peer->isFocused(); }));
    content.grabKeyboardFocus();
    ASSERT_TRUE (content.hasKeyboardFocus (false));

    for (int i = 0; i < 5; ++i)
    {
        const auto before = content.presses;
        ASSERT_TRUE (XInput::setKeyDown (XK_a, true));
        ASSERT_TRUE (XInput::setKeyDown (XK_a, false));
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        EXPECT_TRUE (peer->isFocused());
        EXPECT_TRUE (ovra::test::pumpUntil ([&] { return content.presses > before; }, 2000)) << i;
    }
}
