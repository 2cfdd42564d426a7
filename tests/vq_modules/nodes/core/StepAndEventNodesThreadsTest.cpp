// The message thread changes what the step sequencer, the expression node and the timer use while
// an audio thread renders them: every block is processed wholly by one state, and nothing is read
// after its release (run under ThreadSanitizer and AddressSanitizer).
#include <gtest/gtest.h>

#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"
#include "tests/support/MessageLoop.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "tests/vq_modules/nodes/core/SequencerNodeRig.h"

#include "scripting/processors/ScriptEffects.h"
#include "vq_modules/nodes/core/SimpleJitNode.h"
#include "vq_modules/nodes/core/TimerNode.h"

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

namespace StepAndEventNodesThreadsTest
{
using namespace vennet;
using namespace vennet::sourcetest;
using namespace vennet::seqtest;

/** Renders blocks of a mono network on a thread of its own until stopped; each block starts as
    `input` on both channels and is handed to `check` (the block's samples, whether it rendered). */
struct AudioLoop
{
    template <class Check>
    AudioLoop (DspNetwork& network, float input, Check check)
        : thread ([this, &network, input, check]
                  {
                      juce::AudioSampleBuffer b (2, 64);

                      while (! stop.load())
                      {
                          for (int c = 0; c < 2; ++c)
                              juce::FloatVectorOperations::fill (b.getWritePointer (c), input, 64);

                          const bool rendered = network.process (b, nullptr);
                          check (b, rendered);
                          ++blocks;
                      }
                  })
    {
    }

    ~AudioLoop() { finish(); }

    void finish()
    {
        stop.store (true);

        if (thread.joinable())
            thread.join();
    }

    /** Waits until the loop has rendered n more blocks. */
    void waitForBlocks (int n)
    {
        const int target = blocks.load() + n;

        while (blocks.load() < target)
            std::this_thread::yield();
    }

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

/** The one value of a block, or NaN when its samples differ. */
float uniformValue (const juce::AudioSampleBuffer& b)
{
    const float v = b.getSample (0, 0);

    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (b.getSample (c, i) != v)
                return std::numeric_limits<float>::quiet_NaN();

    return v;
}

TEST (StepAndEventNodesThreads, AThousandCodeChangesWhileAudioRendersGiveBlocksOfTheOldOrTheNewExpression)
{
    Rig rig (false);
    auto* node = dynamic_cast<OvraDspNodeBase<core::simple_jit>*> (rig.add (withProperty (nodeTree ("j", "core.simple_jit"), "Code", "input * 0")));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (44100.0, 64);

    // Code k gives k for the input 1: blocks must be uniform and never go back.
    std::atomic<int> mixedBlocks { 0 }, backwards { 0 };
    float last = 0.0f;

    AudioLoop loop (rig.network, 1.0f, [&] (const juce::AudioSampleBuffer& b, bool rendered)
                    {
                        if (! rendered)
                            return;

                        const float v = uniformValue (b);

                        if (std::isnan (v) || v != std::floor (v))
                            ++mixedBlocks;
                        else if (v < last)
                            ++backwards;
                        else
                            last = v;
                    });

    for (int k = 1; k <= 1000; ++k)
    {
        node->getObject().getCodeValue() = "input * " + juce::String (k);

        if (k % 100 == 0)
            loop.waitForBlocks (2);
    }

    loop.waitForBlocks (2);
    loop.finish();

    EXPECT_EQ (mixedBlocks.load(), 0);
    EXPECT_EQ (backwards.load(), 0);
    EXPECT_EQ (last, 1000.0f);
}

TEST (StepAndEventNodesThreads, SelectingDeselectingAndAddingPacksWhileAudioRendersReadsOnlyKeptPacks)
{
    PackRig rig (false);
    rig.addPacks (4, 8);
    auto* seq = rig.add (nodeTree ("s", "core.seq"));
    ASSERT_NE (seq, nullptr);
    rig.network.prepareToPlay (44100.0, 64);

    // The input 0.5 is step 4 of every pack; a block is the input (no pack) or one pack's value.
    std::set<float> allowed { 0.5f };

    for (int p = 0; p < 12; ++p)
        allowed.insert (packValue (p, 4));

    std::atomic<int> unknown { 0 };

    AudioLoop loop (rig.network, 0.5f, [&] (const juce::AudioSampleBuffer& b, bool)
                    {
                        if (allowed.count (uniformValue (b)) == 0)
                            ++unknown;
                    });

    auto* parameter = seq->getParameter (0);

    for (int round = 0; round < 200; ++round)
    {
        // Select a pack, deselect (an index beyond the count), select another.
        parameter->setValueAndStoreAsync ((double) (round % 4));
        loop.waitForBlocks (1);
        parameter->setValueAndStoreAsync (99.0);
        loop.waitForBlocks (1);
        parameter->setValueAndStoreAsync ((double) ((round + 1) % 4));

        // The owner grows, and the next prepare takes its packs again.
        if (round % 25 == 0 && rig.holder.packs.size() < 12)
        {
            rig.addPacks (1, 8);
            rig.network.prepareToPlay (44100.0, 64);
        }
    }

    loop.waitForBlocks (2);
    loop.finish();
    EXPECT_EQ (unknown.load(), 0);
}

TEST (StepAndEventNodesThreads, BindingAndUnbindingTheTimersFunctionWhileAudioRendersGivesKnownValues)
{
    using namespace ovra;
    using namespace ovra::test;

    EffectRig effects (1000.0);
    auto* fx = new JavascriptMasterEffect (&effects.mc, "fx");
    effects.chain().getHandler()->add (fx, nullptr);
    const juce::String onInit = "inline function half(x) { return 0.5; }\n"
                                "const var n = Engine.createDspNetwork(\"net\");\n"
                                "const var t = n.create(\"core.timer\", \"t\");\n"
                                "t.setParent(n, -1);\n";
    ASSERT_TRUE (compileSnippets (*fx, { { JavascriptMasterEffect::onInit, onInit } }).result.wasOk());
    auto* network = fx->getActiveNetwork();
    ASSERT_NE (network, nullptr);
    auto* node = network->findNode ("t");
    ASSERT_NE (node, nullptr);
    node->getParameter (0)->setValueAndStoreAsync (1.0); // a tick every sample at 1 kHz

    // A tick gives 0.5 through the function, 0 without it or while the interpreter is busy.
    std::atomic<int> unknown { 0 };

    AudioLoop loop (*network, 0.25f, [&] (const juce::AudioSampleBuffer& b, bool)
                    {
                        for (int i = 0; i < b.getNumSamples(); ++i)
                        {
                            const float v = b.getSample (0, i);

                            if (v != 0.0f && v != 0.5f && v != 0.25f)
                                ++unknown;
                        }
                    });

    auto callback = node->getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "Callback");
    ASSERT_TRUE (callback.isValid());

    for (int round = 0; round < 100; ++round)
    {
        callback.setProperty (PropertyIds::Value, round % 2 == 0 ? "half" : "undefined", nullptr);
        runMessageLoopFor (1);
    }

    loop.waitForBlocks (2);
    loop.finish();
    EXPECT_EQ (unknown.load(), 0);
}
} // namespace StepAndEventNodesThreadsTest
