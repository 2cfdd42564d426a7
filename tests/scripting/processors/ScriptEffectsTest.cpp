/*
 * Checks the master and the polyphonic script effect: which audio reaches the script, when a
 * network replaces it, what happens on errors or a held script lock, and that rendering does not
 * allocate. MasterRig and PolyTree each place an effect in a processor tree and compile its
 * callbacks. Tests then send audio or events through and look at the output, the probe that
 * scripts record into, or the log of a test node. Compiling comes before rendering in both, and
 * the network exists only after onInit has created it.
 */
#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/effects/EffectTestRig.h"

#include "scripting/processors/ScriptEffects.h"

#include <cmath>

namespace ScriptEffectsTest
{
using namespace ovra;
using namespace ovra::test;
using MasterFX = Probed<JavascriptMasterEffect>;
using PolyFX = Probed<JavascriptPolyphonicEffect>;

// Touches channel 0 only, so channel 1 can serve as the untouched reference.
constexpr const char* halveFirstChannel = "function processBlock(channels)\n{\n\tchannels[0] *= 0.5;\n}\n";

// Puts one master effect into the rig's chain. The pointer stays valid as long as the rig, which
// is declared first and therefore exists when the constructor body uses it.
struct MasterRig
{
    MasterRig()
    {
        fx = new MasterFX (&rig.mc, "fx");
        rig.chain().getHandler()->add (fx, nullptr);
    }

    JavascriptProcessor::CompileOutcome compile (const juce::String& onInit, const juce::String& processBlock,
                                                  const juce::String& prepare = {})
    {
        std::map<int, juce::String> texts { { JavascriptMasterEffect::onInit, onInit },
                                            { JavascriptMasterEffect::processBlock, processBlock } };

        // Left out when empty, so that a test without a prepareToPlay text doesn't pass an empty
        // one for that callback.
        if (prepare.isNotEmpty())
            texts[JavascriptMasterEffect::prepareToPlayCallback] = prepare;

        return compileSnippets (*fx, texts);
    }

    EffectRig rig;
    MasterFX* fx = nullptr;
};

TEST (ScriptFX, TheScriptGetsOneBufferPerConnectedSourceChannelInSourceOrder)
{
    struct Case
    {
        std::vector<int> sources;
        int expectedBuffers;
    };

    // The second case leaves a gap at channel 1, which tells the number of connected channels from
    // the highest index. The last case has no connection at all.
    const Case cases[] = { { { 0, 1 }, 2 }, { { 0, 2, 3 }, 3 }, { {}, 0 } };

    for (const auto& c : cases)
    {
        MasterRig t;
        auto& m = t.fx->getMatrix();
        m.setNumSourceChannels (4);
        m.setNumDestinationChannels (4);
        // Connections present from the start would add buffers of their own, so the matrix is
        // emptied before the case's sources are connected.
        m.clearAllConnections();

        for (int s : c.sources)
            m.addConnection (s, s);

        ASSERT_TRUE (t.compile ("", "function processBlock(channels)\n{\n\tProbe.record(channels.length);\n"
                                    "\tfor (c in channels) c *= 2.0;\n}\n")
                         .result.wasOk());

        juce::Array<int> expected;
        for (int s : c.sources)
            expected.add (s);
        EXPECT_EQ (t.fx->getChannelIndexes(), expected);

        juce::AudioSampleBuffer b (4, 16);
        for (int ch = 0; ch < 4; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, 16);

        t.fx->renderWholeBuffer (b);
        // The probe holds a single number, so the callback ran exactly once. With no connections
        // it still runs and records 0.
        ASSERT_EQ (t.fx->probe.values(), juce::String (c.expectedBuffers)) << c.expectedBuffers;

        // Exactly the connected channels were handed to the script (and doubled by it).
        for (int ch = 0; ch < 4; ++ch)
        {
            const bool connected = std::find (c.sources.begin(), c.sources.end(), ch) != c.sources.end();
            EXPECT_FLOAT_EQ (b.getSample (ch, 15), connected ? 2.0f : 1.0f) << ch;
        }
    }
}

TEST (ScriptFX, HalvingTheFirstChannelLowersItBySixDecibelsInEveryBlockSize)
{
    for (int blockSize : { 1, 7, 64, 512 })
    {
        MasterRig t;
        ASSERT_TRUE (t.compile ("", halveFirstChannel).result.wasOk());

        // 1031 is no multiple of 7, 64 or 512; blocks of 64, for example, leave 7 samples over.
        const auto out = t.rig.process (constant (1031, 0.8f), blockSize);

        for (size_t i = 0; i < out[0].size(); ++i)
        {
            ASSERT_FLOAT_EQ (out[0][i], 0.4f) << blockSize << " " << i;
            ASSERT_FLOAT_EQ (out[1][i], 0.8f) << blockSize << " " << i;
        }

        // Half the amplitude in decibels: 20 * log10(0.4 / 0.8) = -6.0206.
        EXPECT_NEAR (20.0 * std::log10 (out[0][5] / 0.8), -6.0206, 1e-3);
    }
}

TEST (ScriptFX, ApplyEffectHandsTheChannelsFromTheStartSample)
{
    MasterRig t;
    ASSERT_TRUE (t.compile ("", halveFirstChannel).result.wasOk());

    juce::AudioSampleBuffer b (2, 10);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), 1.0f, 10);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), 1.0f, 10);
    // Start 3 and length 4 cover the samples 3 to 6; the loop below also checks that the ones
    // before and after keep their 1.0.
    t.fx->applyEffect (b, 3, 4);

    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (b.getSample (0, i), (i >= 3 && i < 7) ? 0.5f : 1.0f) << i;
}

TEST (ScriptFX, AnActiveNetworkProcessesInsteadOfTheScript)
{
    MasterRig t;
    ASSERT_TRUE (t.compile ("const var n = Engine.createDspNetwork(\"fx\");",
                            "function processBlock(channels)\n{\n\tProbe.record(1);\n\tchannels[0] *= 0.5;\n}\n")
                     .result.wasOk());
    NodeLog log;
    ASSERT_NE (t.fx->getActiveNetwork(), nullptr);
    // The factor 0.25 can't be confused with the script's work, which would give 0.5 on the first
    // channel and leave the second at 1.0. The empty probe confirms that the callback didn't run.
    addTestNode (*t.fx->getActiveNetwork(), log, 0.25);

    const auto out = t.rig.process (constant (512, 1.0f), 512);

    EXPECT_FLOAT_EQ (out[0][100], 0.25f);
    EXPECT_FLOAT_EQ (out[1][100], 0.25f);
    EXPECT_EQ (t.fx->probe.size(), 0);
}

TEST (ScriptFX, AGoodCompileRunsPrepareToPlayAtOnce)
{
    MasterRig t;
    ASSERT_TRUE (t.compile ("", halveFirstChannel,
                            "function prepareToPlay(sampleRate, blockSize)\n{\n\tProbe.record(sampleRate);\n\tProbe.record(blockSize);\n}\n")
                     .result.wasOk());

    EXPECT_EQ (t.fx->probe.values(), "44100.0 512");

    // A compile that fails does not run it.
    t.fx->probe.clear();
    // The broken onInit makes the whole compile fail. The halving callback compiled before must
    // not linger either, hence the full level of 1.0 in the output.
    EXPECT_TRUE (t.compile ("x = ;", halveFirstChannel).result.failed());
    EXPECT_EQ (t.fx->probe.size(), 0);
    const auto out = t.rig.process (constant (64, 1.0f), 64);
    EXPECT_FLOAT_EQ (out[0][0], 1.0f);
}

TEST (ScriptFX, WhileTheInterpreterIsBusyOrAfterAnErrorTheInputPasses)
{
    MasterRig t;
    ASSERT_TRUE (t.compile ("", halveFirstChannel).result.wasOk());

    {
        // The inner scope ends the lock before the next render, which then has to be processed by
        // the script again.
        ScriptLockHeldElsewhere busy (t.rig.mc);
        const auto out = t.rig.process (constant (64, 1.0f), 64);
        EXPECT_FLOAT_EQ (out[0][10], 1.0f);
    }

    // 64 samples in a block of 64 are one callback, so exactly one skip is counted.
    EXPECT_EQ (t.fx->getAudioCallback().getNumSkippedCallbacks(), 1);
    EXPECT_FLOAT_EQ (t.rig.process (constant (64, 1.0f), 64)[0][10], 0.5f);

    // An endless callback is stopped by its limit, the audio goes on and the error keeps the
    // script out of the following blocks.
    ASSERT_TRUE (t.compile ("", "function processBlock(channels)\n{\n\tchannels[0] *= 0.5;\n\twhile (true) {}\n}\n").result.wasOk());
    // This block's output isn't checked, since the halving precedes the endless loop and may
    // already have been applied when the limit strikes.
    t.rig.process (constant (64, 1.0f), 64);
    // A run-time error shows up in the compile result, although the compile itself went well.
    EXPECT_TRUE (t.fx->getLastCompileResult().failed());
    const auto after = t.rig.process (constant (64, 1.0f), 64);
    EXPECT_FLOAT_EQ (after[0][10], 1.0f);
}

TEST (ScriptFX, RenderingAllocatesNothing)
{
    MasterRig t;
    ASSERT_TRUE (t.compile ("", halveFirstChannel).result.wasOk());
    juce::AudioSampleBuffer b (2, 512);
    b.clear();
    // One block is rendered before counting, so that any set-up done on first use isn't counted.
    t.rig.processBlock (b);

    // Starts at -1 so that a count that was never taken can't pass as zero. The check itself
    // stands outside the counting scope, where an allocation by the test framework does no harm.
    int allocations = -1;
    {
        ScopedAllocationCount counting;

        for (int i = 0; i < 20; ++i)
            t.rig.processBlock (b);

        allocations = allocationCount.load();
    }

    EXPECT_EQ (allocations, 0);
}

// ---------------------------------------------------------------------------------- polyphonic

struct PolyTree
{
    // Builds a synth tree with one polyphonic effect. With a network, a test node of factor 0.5 is
    // added that logs what it receives; without one, node stays null and must not be used.
    explicit PolyTree (bool withNetwork = true)
    {
        fx = new PolyFX (&tree.mc, "fx", 256);
        tree.synth->getEffectChain()->getHandler()->add (fx, nullptr);
        tree.mc.root->prepareToPlay (44100.0, 512);

        const juce::String onInit = withNetwork ? "const var n = Engine.createDspNetwork(\"poly\");" : "";
        // A non-fatal check, because the fatal ASSERT macros return from the function and can't be
        // used in a constructor.
        EXPECT_TRUE (compileSnippets (*fx, { { JavascriptPolyphonicEffect::onInit, onInit } }).result.wasOk());

        if (withNetwork)
            node = addTestNode (*fx->getActiveNetwork(), log, 0.5);
    }

    KindTree tree { 8 };
    PolyFX* fx = nullptr;
    NodeLog log;
    TestNode* node = nullptr;
};

TEST (PolyScriptFX, WithoutANetworkEveryVoiceAndEventIsIgnored)
{
    PolyTree t (false);
    const auto out = t.tree.render ({ KindTree::noteOn (60, 1) });

    // The generator's level arrives unscaled, so the effect lets the voice through, and it doesn't
    // list the voice either.
    EXPECT_FLOAT_EQ (out[100], KindTree::generatorGain);
    EXPECT_EQ (t.fx->getVoiceTable().size(), 0);
}

TEST (PolyScriptFX, VoicesRenderThroughTheNetworkAndNoteOffsFindTheirVoice)
{
    PolyTree t;
    const auto out = t.tree.render ({ KindTree::noteOn (60, 1), KindTree::noteOn (64, 2) });

    // Two voices, each scaled by the network.
    EXPECT_FLOAT_EQ (out[100], 2.0f * KindTree::generatorGain * 0.5f);
    ASSERT_EQ (t.fx->getVoiceTable().size(), 2);
    // Entries follow the order of the note-ons, so index 1 belongs to note 64. The voice index is
    // read from the table instead of being assumed.
    const int secondVoice = t.fx->getVoiceTable()[1].voiceIndex;

    // Setting the count back discards the note-on entries, so the following check sees only what
    // comes next.
    t.log.count = 0;
    t.tree.render ({ KindTree::noteOff (64, 2) });
    EXPECT_EQ (t.log.voicesOf ('e', (int) OvraEvent::Type::NoteOff), std::vector<int> ({ secondVoice }));

    // An id the table does not know reaches it with the current voice index.
    t.log.count = 0;
    // Id 99 was never started, and a controller belongs to no single voice. Both arrive with -1,
    // the index in force while no voice is being rendered.
    t.fx->handleEventForChains (KindTree::noteOff (70, 99));
    t.fx->handleEventForChains (OvraEvent (OvraEvent::Type::Controller, 1, 64, 1));
    EXPECT_EQ (t.log.voicesOf ('e'), std::vector<int> ({ -1, -1 }));
}

TEST (PolyScriptFX, TheVoiceTableCountsTo256AndResetMovesTheLastEntry)
{
    PolyTree t;

    // Notes repeat after 128 voices, so voices 72 and 200 both play note 72. Only the ids 1000 + v
    // are unique, which forces the lookup to go by id.
    for (int v = 0; v < 256; ++v)
        t.fx->startVoice (v, KindTree::noteOn (v % 128, 1000 + v));

    ASSERT_EQ (t.fx->getVoiceTable().size(), 256);

    // The 256th voice still gets its note-off.
    t.log.count = 0;
    t.fx->handleEventForChains (KindTree::noteOff (255 % 128, 1255));
    EXPECT_EQ (t.log.voicesOf ('e', (int) OvraEvent::Type::NoteOff), std::vector<int> ({ 255 }));

    // Removal fills the gap with the last entry: slot 100 now holds voice 255. Table positions
    // therefore must not be taken for voice indexes once a voice has been reset.
    t.fx->reset (100);
    EXPECT_EQ (t.fx->getVoiceTable().size(), 255);
    EXPECT_EQ (t.fx->getVoiceTable()[100].voiceIndex, 255);
    t.fx->reset (100); // no longer listed: nothing happens
    EXPECT_EQ (t.fx->getVoiceTable().size(), 255);
}

TEST (PolyScriptFX, AThrowWhileForwardingRestoresTheVoiceIndex)
{
    PolyTree t;
    t.fx->startVoice (3, KindTree::noteOn (60, 7));
    t.node->throwOnEvents = true;
    // Set to a value other than the voice's 3, so an index left behind by the aborted forwarding
    // would be seen. The exception must also stay inside handleEventForChains, or the test would
    // fail.
    t.fx->getActiveNetwork()->setVoiceIndex (-1);

    t.fx->handleEventForChains (KindTree::noteOff (60, 7));

    EXPECT_EQ (t.fx->getActiveNetwork()->getVoiceIndex(), -1);
}

TEST (PolyScriptFX, OnControlReceivesTheComponentAndItsValueByName)
{
    PolyTree t;
    ASSERT_TRUE (compileSnippets (*t.fx, { { JavascriptPolyphonicEffect::onInit, "const var k = Content.addKnob(\"K\", 0, 0);" },
                                           { JavascriptPolyphonicEffect::onControl,
                                             "function onControl(number, value)\n{\n\tProbe.record(number.get(\"text\") + \" \" + value);\n}\n" } })
                     .result.wasOk());
    // Drops whatever was recorded up to here, so the wait below can only end on the callback
    // triggered next.
    t.fx->probe.clear();

    t.fx->controlCallback (t.fx->getContent()->getComponent (0), 0.5);
    // The callback may run later than controlCallback returns, so messages are pumped until the
    // script has recorded something.
    ASSERT_TRUE (pumpUntil ([&] { return t.fx->probe.size() > 0; }));
    EXPECT_EQ (t.fx->probe.values(), "K 0.5");
}

TEST (PolyScriptFX, RenderingAllocatesNothing)
{
    PolyTree t;
    // Both voices are started outside the counted part, which leaves steady rendering to be
    // measured first.
    t.tree.render ({ KindTree::noteOn (60, 1), KindTree::noteOn (64, 2) });

    int allocations = -1;
    {
        ScopedAllocationCount counting;

        for (int i = 0; i < 10; ++i)
            t.tree.renderBlock ({ OvraEvent (OvraEvent::Type::Controller, 1, (juce::uint8) i, 1) });

        t.tree.renderBlock ({ KindTree::noteOff (64, 2) });
        // Starting and resetting a voice changes the voice table, and that must also work without
        // memory being allocated.
        t.fx->startVoice (5, KindTree::noteOn (70, 50));
        t.fx->reset (5);

        allocations = allocationCount.load();
    }

    EXPECT_EQ (allocations, 0);
}
} // namespace ScriptEffectsTest
