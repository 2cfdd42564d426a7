#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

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

bool ScopedWindow::saveScreenshot (const juce::File& png)
{
    if (content == nullptr)
        return false;

    auto image = content->createComponentSnapshot (content->getLocalBounds());
    png.getParentDirectory().createDirectory();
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
