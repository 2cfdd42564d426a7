// The debug logger's strip inside a real plug-in editor and main controller: hidden while the
// logger is off, at the bottom at full width while it records (whatever the scale), drawn over the
// interface, and its buttons revealing the log folder and stopping the logger.
#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "devtools/profiler/RealPaintProfiler.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace EditorDebugLoggerStripGuiTest
{
using namespace ovra;
using namespace ovra::test;

struct RevealedFiles
{
    RevealedFiles() { DebugLogger::setFileRevealer ([this] (const juce::File& f) { files.add (f); }); }
    ~RevealedFiles() { DebugLogger::setFileRevealer (nullptr); }
    juce::Array<juce::File> files;
};

std::unique_ptr<FrontendProcessor> createProcessor()
{
    std::unique_ptr<FrontendProcessor> p (createFrontendProcessorFromEmbeddedData());
    p->setInterfaceSize (900, 600);
    return p;
}

juce::Rectangle<int> stripInEditor (FrontendProcessorEditor& e)
{
    auto* strip = e.getDebugLoggerPanel();
    return e.getLocalArea (strip, strip->getLocalBounds());
}

TEST (FrontendEditorDebugLogger, TheStripShowsAtTheBottomAtFullWidthOnlyWhileTheLoggerRecords)
{
    const ScopedHome home;
    RevealedFiles revealed;
    auto p = createProcessor();
    auto& logger = getDebugLogger (*p);

    auto editor = std::make_unique<FrontendProcessorEditor> (*p);
    auto& e = *editor;
    ASSERT_EQ (e.getScaleFactor(), 1.0f) << "the test display is expected to hold the editor";
    auto* strip = e.getDebugLoggerPanel();
    ASSERT_NE (strip, nullptr);
    EXPECT_FALSE (strip->isVisible());
    EXPECT_EQ (strip->getParentComponent(), e.getContainer());

    // Above the interface and its overlay, below the layer of background jobs.
    auto* holder = e.getContainer();
    EXPECT_GT (holder->getIndexOfChildComponent (strip), holder->getIndexOfChildComponent (e.getDeactiveOverlay()));
    EXPECT_LT (holder->getIndexOfChildComponent (strip), holder->getIndexOfChildComponent (e.getProgressOverlay()));

    ScopedWindow window (e, e.getWidth(), e.getHeight());
    const auto before = e.createComponentSnapshot (e.getLocalBounds()).getPixelAt (8, 600 - 30);

    logger.startLogging();
    EXPECT_TRUE (strip->isVisible());
    EXPECT_EQ (stripInEditor (e), juce::Rectangle<int> (0, e.getHeight() - 90, e.getWidth(), 90));

    // Black at 0xcc over what lay there.
    const auto shot = e.createComponentSnapshot (e.getLocalBounds());
    const auto after = shot.getPixelAt (8, 600 - 30);
    EXPECT_NEAR (after.getRed(), before.getRed() * 0x33 / 255, 2);
    EXPECT_NEAR (after.getGreen(), before.getGreen() * 0x33 / 255, 2);
    EXPECT_NEAR (after.getBlue(), before.getBlue() * 0x33 / 255, 2);
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("FrontendEditor_debug_logger_strip")));

    // Scaled, the strip stays the interface's bottom 90 units.
    e.setGlobalScaleFactor (1.5f);
    EXPECT_EQ (stripInEditor (e), juce::Rectangle<int> (0, 765, 1350, 135));
    e.setGlobalScaleFactor (1.0f);

    // A second editor made while logging shows its strip at once.
    {
        FrontendProcessorEditor second (*p);
        ASSERT_NE (second.getDebugLoggerPanel(), nullptr);
        EXPECT_TRUE (second.getDebugLoggerPanel()->isVisible());
    }

    strip->getOpenLogFolderButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return revealed.files.size() == 1; }));
    EXPECT_EQ (revealed.files[0], home.appData().getChildFile ("Logs"));

    const auto file = logger.getCurrentLogFile();
    strip->getStopAndShowButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return revealed.files.size() == 2; }));
    EXPECT_EQ (revealed.files[1], file);
    EXPECT_FALSE (logger.isEnabled());
    EXPECT_FALSE (strip->isVisible());

    // The strip goes with its editor: the logger tells nobody that is gone.
    editor.reset();
    logger.startLogging();
    logger.stopLogging();
}

TEST (FrontendEditorDebugLogger, TheEnvironmentSwitchStartsAPaintProfileWhenTheEditorOpens)
{
    const ScopedHome home;
    auto p = createProcessor();
    juce::RealPaintProfiler::Manager::deleteInstance();

    ::setenv (juce::RealPaintProfiler::Manager::environmentSwitch, "1", 1);
    {
        FrontendProcessorEditor e (*p);
        EXPECT_NE (juce::RealPaintProfiler::Manager::getInstanceWithoutCreating(), nullptr);
    }
    ::unsetenv (juce::RealPaintProfiler::Manager::environmentSwitch);

    juce::RealPaintProfiler::Manager::deleteInstance();
    EXPECT_TRUE (juce::RealPaintProfiler::Manager::getReportFolder().getChildFile ("Profile.log").existsAsFile());

    FrontendProcessorEditor e (*p);
    EXPECT_EQ (juce::RealPaintProfiler::Manager::getInstanceWithoutCreating(), nullptr) << "no switch, no run";
}
} // namespace EditorDebugLoggerStripGuiTest
