// The core on its own: this program links the core's library and JUCE and nothing of the layers
// above it (no scripting, settings, sampler, pools or front end), so nothing installed a service
// of theirs. A main controller with an empty root chain still builds, renders host blocks with
// MIDI through the host-block adapter, stores its root's state and goes away, and its render path
// allocates nothing.

#include "tests/support/AllocationCounter.h"
#include "tests/support/CountingAllocator.inc"
#include "tests/support/JobThread.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace ovra
{
namespace
{
using test::allocationCount;
using test::ScopedAllocationCount;

class CoreAloneController : public MainController
{
public:
    CoreAloneController() { root = std::make_unique<ModulatorSynthChain> (this, "Master Chain", 256); }

    ~CoreAloneController() override
    {
        stopWorkerThreads();
        setDeletionPending();
        root.reset();
    }

    ModulatorSynthChain* getMainSynthChain() override { return root.get(); }
    const ModulatorSynthChain* getMainSynthChain() const override { return root.get(); }

    std::unique_ptr<ModulatorSynthChain> root;
};

bool isSilentAndFinite (const juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)) || b.getSample (c, i) != 0.0f)
                return false;

    return true;
}

TEST (CoreAlone, AnEmptyRootChainRendersHostBlocksWithoutAllocating)
{
    CoreAloneController mc;

    // Nothing above the core is linked, so none of its services exists.
    EXPECT_EQ (mc.getFaultRecorder(), nullptr);
    EXPECT_EQ (mc.getScriptThread(), nullptr);
    EXPECT_EQ (mc.getEditSelection(), nullptr);
    EXPECT_FALSE (mc.hasExpansionHandler());
    EXPECT_EQ (mc.getUserPresetLoader(), nullptr);
    EXPECT_EQ (mc.getMacroAutomation(), nullptr);
    EXPECT_EQ (mc.getSampleManager().getProjectFiles(), nullptr);

    // Host blocks of 441 samples: the adapter hands the engine multiples of 8.
    constexpr int hostBlock = 441;
    mc.getHostBlockAdapter().prepareToPlay (44100.0, hostBlock);

    test::JobThread audio ("Host Audio Thread", juce::Thread::Priority::highest);
    juce::AudioSampleBuffer out (2, hostBlock);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    // One block to settle what is made lazily, with a note for the event path; then 100 counted.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    audio.call ([&] { mc.getHostBlockAdapter().processBlock (out, midi); });

    std::atomic<int> allocations { -1 };
    std::atomic<int> loudBlocks { 0 };

    audio.call ([&] {
        ScopedAllocationCount counting;

        for (int i = 0; i < 100; ++i)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) 100), (i * 37) % hostBlock);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1 + i % 8, i % 128), (i * 11) % hostBlock);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60 + (i + 6) % 12), (i * 53) % hostBlock);
            mc.getHostBlockAdapter().processBlock (out, midi);

            if (! isSilentAndFinite (out))
                ++loudBlocks;
        }

        allocations = allocationCount.load();
    });

    EXPECT_EQ (allocations.load(), 0);
    // Nothing in the chain sounds: every block passes through silent and finite.
    EXPECT_EQ (loudBlocks.load(), 0);
}

TEST (CoreAlone, TheRootStateRoundTripsWithoutTheAutomationLayer)
{
    CoreAloneController mc;
    auto* root = mc.getMainSynthChain();

    root->setMacroControl (2, 64.0f, juce::dontSendNotification);
    const auto state = root->exportAsValueTree();

    // The macros are the root's own; the learned controllers and MPE belong to the layer that is
    // not there.
    EXPECT_TRUE (state.getChildWithName ("macro_controls").isValid());
    EXPECT_FALSE (state.getChildWithName ("MidiAutomation").isValid());
    EXPECT_FALSE (state.getChildWithName ("MPEData").isValid());

    root->setMacroControl (2, 0.0f, juce::dontSendNotification);
    root->restoreFromValueTree (state);
    root->loadMacrosFromValueTree (state);

    EXPECT_FLOAT_EQ (root->getMacroControlData (2)->getCurrentValue(), 64.0f);
    EXPECT_FALSE (mc.isMpeEnabled());
    EXPECT_EQ (mc.getMpeConnections(), nullptr);
}
} // namespace
} // namespace ovra

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
