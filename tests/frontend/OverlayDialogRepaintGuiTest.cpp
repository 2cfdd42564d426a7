// The missing-samples overlay under the installer's message windows, read back from the X server:
// once a window closes, the editor shows the blurred overlay again where the window lay, without
// waiting for another event to come.
#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/editor/DeactiveOverlay.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/WindowCapture.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace overlayDialogRepaintGuiTest
{
using ovra::DeactiveOverlay;
using ovra::testhost::WindowCapture::capture;

/** The largest difference of a colour channel between two pictures of one size, and where,
    leaving out the editor's resize corner: it lies above the overlay and draws its lines anew,
    with other edge shading, whenever what is below it is painted again. */
int largestDifference (const juce::Image& a, const juce::Image& b, juce::Point<int>& where)
{
    const auto corner = a.getBounds().removeFromBottom (24).removeFromRight (24);
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            if (corner.contains (x, y))
                continue;

            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int d = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()) });
            if (d > worst)
            {
                worst = d;
                where = { x, y };
            }
        }
    return worst;
}

/** Closes the window that is modal at the time, as a person pressing its button does. */
struct Closer : juce::Timer
{
    void timerCallback() override
    {
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
        {
            stopTimer();
            modal->exitModalState (1);
        }
    }
};

TEST (OverlayDialogRepaint, TheInstallersMessageWindowsLeaveTheBlurredOverlayAsItWasWhenTheyClose)
{
    ovra::test::ScopedHome home; // an empty sample folder
    std::unique_ptr<ovra::FrontendProcessor> p (ovra::createFrontendProcessorFromEmbeddedData());
    ovra::FrontendProcessorEditor editor (*p);
    ovra::test::ScopedWindow window (editor, editor.getWidth(), editor.getHeight());
    auto& o = *editor.getDeactiveOverlay();
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return o.isVisible() && o.getInstallButton().isVisible(); }, 5000));
    ovra::test::ScopedWindow::pump (500);

    const auto handle = (juce::uint64) (juce::pointer_sized_uint) editor.getPeer()->getNativeHandle();
    juce::String error;
    const auto before = capture (handle, error);
    ASSERT_TRUE (before.isValid()) << error;
    ASSERT_TRUE (ovra::testhost::WindowCapture::writePng (before, ovra::test::screenshotFile ("overlay-before-installer-messages")));

    // The real windows of the modal seam (no handler answers them), centred on the screen and
    // so over the editor's lower right; each is closed half a second after it opens.
    const std::pair<const char*, std::function<void()>> windows[] = {
        { "message", [] { ovra::showMessageWindow ("LOCATE SAMPLE", "DESTINATION TO INSTALL", 0); } },
        { "question", [] { ovra::showYesNoWindow ("Samples imported", "All samples were imported successfully.", 0, nullptr); } },
    };

    for (const auto& [name, show] : windows)
    {
        SCOPED_TRACE (name);
        Closer closer;
        closer.startTimer (500);
        show();

        // A few frames: the uncovered part is painted again without waiting for another event.
        ovra::test::ScopedWindow::pump (300);
        const auto after = capture (handle, error);
        ASSERT_TRUE (after.isValid()) << error;
        ASSERT_TRUE (ovra::testhost::WindowCapture::writePng (after, ovra::test::screenshotFile (juce::String ("overlay-after-installer-") + name)));
        juce::Point<int> where;
        EXPECT_LE (largestDifference (before, after, where), 2) << "at " << where.toString();
    }
}
} // namespace overlayDialogRepaintGuiTest
