// A main controller made while no layer above the core has installed its services (fault
// recorder, script thread, expansions, user presets, macro manager, file handler, look-and-feel) still builds, renders and goes away: every
// path that reaches one of them copes with its absence, and the render path stays free of
// allocations without them.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "vq_core/main/ExpansionLibrary.h"
#include "vq_core/main/GlobalLookAndFeelHolder.h"
#include "vq_core/main/MacroAutomation.h"
#include "vq_core/main/ProjectFiles.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/main/UserPresetLoader.h"
#include "vq_core/threading/FaultRecorder.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/threading/ScriptThread.h"

#include <gtest/gtest.h>

namespace ovra
{
namespace
{
using test::allocationCount;
using test::ScopedAllocationCount;

/** A root chain and nothing else above the core: not even the settings base. */
class BareController : public MainController
{
public:
    BareController() { root = std::make_unique<ModulatorSynthChain> (this, "Master Chain", 256); }

    ~BareController() override
    {
        stopWorkerThreads();
        setDeletionPending();
        root.reset();
    }

    ModulatorSynthChain* getMainSynthChain() override { return root.get(); }
    const ModulatorSynthChain* getMainSynthChain() const override { return root.get(); }

    std::unique_ptr<ModulatorSynthChain> root;
};

/** Takes the creators the program's start-up installed away for one test, and puts them back. */
class MainControllerWithoutServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        recorder = FaultRecorder::setCreator (nullptr);
        scriptThread = ScriptThread::setCreator (nullptr);
        expansions = ExpansionLibrary::setCreator (nullptr);
        presets = UserPresetLoader::setCreator (nullptr);
        macros = MacroAutomation::setCreator (nullptr);
        files = ProjectFiles::setCreator (nullptr);
        look = GlobalLookAndFeelHolder::setInterfaceLook ({});
    }

    void TearDown() override
    {
        FaultRecorder::setCreator (recorder);
        ScriptThread::setCreator (scriptThread);
        ExpansionLibrary::setCreator (expansions);
        UserPresetLoader::setCreator (presets);
        MacroAutomation::setCreator (macros);
        ProjectFiles::setCreator (files);
        GlobalLookAndFeelHolder::setInterfaceLook (look);
    }

    FaultRecorder::Creator recorder = nullptr;
    ScriptThread::Creator scriptThread = nullptr;
    ExpansionLibrary::Creator expansions = nullptr;
    UserPresetLoader::Creator presets = nullptr;
    MacroAutomation::Creator macros = nullptr;
    ProjectFiles::Creator files = nullptr;
    GlobalLookAndFeelHolder::InterfaceLook look;
};

TEST_F (MainControllerWithoutServices, RendersAnEmptyRootChainWithoutAllocating)
{
    BareController mc;

    ASSERT_EQ (mc.getFaultRecorder(), nullptr);
    ASSERT_EQ (mc.getScriptThread(), nullptr);
    ASSERT_FALSE (mc.hasExpansionHandler());
    ASSERT_EQ (mc.getUserPresetLoader(), nullptr);
    ASSERT_EQ (mc.getMacroAutomation(), nullptr);
    ASSERT_EQ (mc.getSampleManager().getProjectFiles(), nullptr);

    mc.prepareToPlay (44100.0, 512);
    test::HostAudioThread at (mc);

    juce::AudioSampleBuffer out (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    // A block to settle what is made lazily, with a note for the event path; then 100 counted.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    at.process (out, midi);

    std::atomic<int> allocations { -1 };
    std::atomic<int> nonSilent { 0 };

    at.call ([&] {
        ScopedAllocationCount counting;

        for (int i = 0; i < 100; ++i)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) 100), (i * 37) % 512);
            mc.processBlockCommon (out, midi);

            if (out.getMagnitude (0, 512) != 0.0f)
                ++nonSilent;
        }

        allocations = allocationCount.load();
    });

    EXPECT_EQ (allocations.load(), 0);
    // Nothing in the chain sounds: the blocks pass through silent.
    EXPECT_EQ (nonSilent.load(), 0);
}

TEST_F (MainControllerWithoutServices, TheScriptLockTheConsoleAndPresetLoadsStillWork)
{
    BareController mc;

    // The script lock is a lock of no owner, which the ordered locks still take and release.
    auto& scriptLock = LockHelpers::getLockUnchecked (&mc, LockHelpers::ScriptLock);
    EXPECT_TRUE (scriptLock.tryEnter());
    scriptLock.exit();

    // Messages reach the console without a fault recorder to copy them to.
    mc.writeToConsole ("no recorder");
    mc.writeToDebugLog ("no recorder either");

    // A preset handed over without a handler to apply it is refused, the tree untouched.
    mc.loadUserPresetFromValueTree (juce::ValueTree ("Preset"));
    EXPECT_EQ (mc.getMainSynthChain()->getHandler()->getNumProcessors(), 0);

    // The root's state holds no learned controllers without a macro manager, it restores, and
    // MPE stays off.
    const auto state = mc.getMainSynthChain()->exportAsValueTree();
    EXPECT_FALSE (state.getChildWithName ("MidiAutomation").isValid());
    mc.getMainSynthChain()->restoreFromValueTree (state);
    EXPECT_FALSE (mc.isMpeEnabled());
    EXPECT_EQ (mc.getMpeConnections(), nullptr);

    // The global look-and-feel falls back to JUCE's own.
    EXPECT_FALSE (mc.isGlobalLookAndFeelScripted());
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V4*> (&mc.getGlobalLookAndFeel()), nullptr);
}
} // namespace
} // namespace ovra
