/*
 * Puts a component on the desktop as a window of its own, clicks it with X pointer input and saves
 * its picture as a PNG. Each step that needs the window system then runs the message loop for a
 * while, so calls belong on the message thread.
 */
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/XInput.h"

namespace ovra::test
{
ScopedWindow::ScopedWindow (juce::Component& content, int width, int height)
    : content (&content)
{
    // A bare desktop window: Xvfb runs without a window manager, so no native title bar.
    content.setBounds (20, 20, width, height);
    content.setOpaque (true);
    content.addToDesktop (0);
    content.setVisible (true);
    pump (100);
}

ScopedWindow::~ScopedWindow()
{
    if (content != nullptr)
        content->removeFromDesktop();
}

void ScopedWindow::pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void clickOnScreen (juce::Component& component, juce::Point<int> local)
{
    namespace XInput = testhost::XInput;
    auto* peer = component.getPeer();

    if (peer == nullptr)
        return;

    // The X pointer needs screen pixels: for a component at (30, 40) in a window at (20, 20),
    // local (5, 5) becomes (35, 45), then (55, 65).
    const auto inPeer = peer->getComponent().getLocalPoint (&component, local);
    XInput::moveTo (XInput::screenOrigin ((juce::uint64) (juce::pointer_sized_int) peer->getNativeHandle()) + inPeer);
    ScopedWindow::pump (60);
    XInput::setButtonDown (true);
    ScopedWindow::pump (60);
    XInput::setButtonDown (false);
    ScopedWindow::pump (150);
}

bool ScopedWindow::saveScreenshot (const juce::File& png)
{
    if (content == nullptr)
        return false;

    // Paints the component afresh rather than reading the screen, so windows covering it don't
    // show.
    auto image = content->createComponentSnapshot (content->getLocalBounds());
    png.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, which would leave the old picture in front.
    png.deleteFile();
    juce::FileOutputStream out (png);
    juce::PNGImageFormat format;
    return out.openedOk() && format.writeImageToStream (image, out);
}

juce::File screenshotFile (const juce::String& name)
{
    return outputDir().getChildFile ("screenshots").getChildFile (name + ".png");
}
} // namespace ovra::test
