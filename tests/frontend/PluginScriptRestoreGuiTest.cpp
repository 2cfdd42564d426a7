// The built VST 3 bundle restores host states with unusable script texts under a display, where
// a window would open and wait for a click, and the restore would never return.
#include "tests/frontend/PluginScriptRestoreCases.h"
#include "tests/support/TestPaths.h"

namespace pluginScriptRestoreGuiTest
{
TEST (PluginScriptRestore, UnusableScriptTextsInAHostStateKeepTheRunningScriptUnderADisplay)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "runs under a display (Xvfb)";

    juce::String error;
    auto host = ovra::testhost::PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (host, nullptr) << error;
    ovra::test::pluginScriptRestore::restoreUnusableScripts (*host);
}
} // namespace pluginScriptRestoreGuiTest
