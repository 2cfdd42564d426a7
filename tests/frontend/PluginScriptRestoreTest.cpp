// The built VST 3 bundle restores host states with unusable script texts without a display.
#include "tests/support/SpawnedProcess.h"
#include "tests/frontend/PluginScriptRestoreCases.h"
#include "tests/support/TestPaths.h"

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/util/ModalDialogs.h"

namespace pluginScriptRestoreTest
{
// Drives one rule from three sides: a stored script that cannot be used must neither replace the
// running one nor open a window. The first test hands such states to the loaded bundle in this
// process, the second passes one as a file to a separate host program. The third skips the bundle
// and restores into a processor made from the embedded data, where the console, the overlay and
// the dialog calls can be observed directly.
TEST (PluginScriptRestore, UnusableScriptTextsInAHostStateKeepTheRunningScriptHeadless)
{
    juce::String error;
    auto host = ovra::testhost::PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (host, nullptr) << error;
    ovra::test::pluginScriptRestore::restoreUnusableScripts (*host);
}

TEST (PluginScriptRestore, TheTestHostLoadsAStateFileWithAnUnusableScriptAndRenders)
{
    juce::String error;
    auto host = ovra::testhost::PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (host, nullptr) << error;

    // A host's preset or project file is the host state written out: the host program reads it.
    const auto chunk = ovra::test::pluginScriptRestore::stateWithInterfaceScript (*host, "var x = 1;");
    // The host's own current state serves as the envelope, so the file differs from a normal one
    // just in the plug-in's chunk.
    const auto bytes = ovra::testhost::PluginHost::withPluginChunk (host->getState(), chunk);
    // TemporaryFile deletes its file when it goes out of scope, so both objects have to live until
    // the child process has ended and the size is checked.
    const juce::TemporaryFile state (".state"), wav (".wav");
    ASSERT_TRUE (state.getFile().replaceWithData (bytes.getData(), bytes.getSize()));

    juce::String output;
    const auto hostBinary = ovra::test::binaryDir().getChildFile ("bin/ovra-host");
    EXPECT_EQ (ovra::test::runToEnd ({ hostBinary.getFullPathName(), "--plugin", ovra::test::vst3Bundle().getFullPathName(),
                                       "--load-state", state.getFile().getFullPathName(), "--length", "0.5",
                                       "--out", wav.getFile().getFullPathName() },
                                     output, 300000),
               0)
        << output;
    // The header of a plain PCM WAV file takes 44 bytes, so an empty render would not pass.
    EXPECT_GT (wav.getFile().getSize(), 44) << output;
}

namespace
{
// Stands in for the real dialogs: each call returns at once and raises one shared counter, so a
// window that would have blocked the test shows up as a number instead.
struct CountingDialogs : public ovra::ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override { ++windows; }
    bool askYesNo (const juce::String&, const juce::String&, int) override { ++windows; return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { ++windows; return {}; }

    int windows = 0;
};
} // namespace

TEST (PluginScriptRestore, TheProcessorSaysWhyItKeptItsScriptOnTheConsoleAndTheOverlay)
{
    ovra::test::ScopedHome home;
    CountingDialogs dialogs;
    // Declared after the handler it refers to and before the processor, so dialogs are counted
    // from the processor's construction to its destruction.
    ovra::ModalDialogs::ScopedHandler scoped (dialogs);
    std::unique_ptr<ovra::FrontendProcessor> p (ovra::createFrontendProcessorFromEmbeddedData());

    juce::ValueTree module ("Processor");
    module.setProperty ("Type", "ScriptProcessor", nullptr);
    module.setProperty ("ID", "Interface", nullptr);
    module.setProperty ("Script", "var x = 1;", nullptr);

    auto& console = p->getConsoleHandler();
    ovra::MainController::CodeHandler::ConsoleMessage m;
    // Empties the queue of start-up messages, so that what is popped after the restore comes from
    // the restore.
    while (console.popMessage (m)) {}

    // The interface processor's own restore, as a registered module's state restore or a user
    // preset reaches it (a host state restores only the modules the interface registered).
    p->getFrontInterfaceProcessor()->restoreFromValueTree (module);

    juce::StringArray said;
    while (console.popMessage (m))
        said.add (m.text);

    EXPECT_TRUE (said.joinIntoString ("\n").contains ("Interface: The stored script cannot be used, the previous script stays: "))
        << said.joinIntoString ("\n");
    EXPECT_EQ (p->getCurrentOverlayState(), ovra::OverlayMessageBroadcaster::CustomErrorState);
    // The overlay text has to name a callback that "var x = 1;" lacks, which tells the user why
    // the script was refused.
    EXPECT_TRUE (p->getCurrentOverlayMessage().contains ("function onControl(")) << p->getCurrentOverlayMessage();
    EXPECT_EQ (dialogs.windows, 0);
}
} // namespace pluginScriptRestoreTest
