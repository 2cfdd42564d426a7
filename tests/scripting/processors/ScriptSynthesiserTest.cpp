/*
 * Plays notes through a JavascriptSynthesiser and checks what its DSP network renders, which
 * events reach which voice, how parameters and extra modulation chains are read, and that
 * rendering allocates nothing. SynthTree places the synthesiser in a processor tree, compiles a
 * script that creates the network and adds two nodes to it: SineNode makes the sound, a TestNode
 * logs its calls in a NodeLog. The network's voice index tells the nodes which voice a call
 * belongs to, with -1 outside any voice. The log is cleared after the setup, so its first entries
 * are those of the first note.
 */
#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include "scripting/processors/ScriptModulators.h"
#include "scripting/processors/ScriptSynthesiser.h"

#include <cmath>

namespace ScriptSynthesiserTest
{
using namespace ovra;
using namespace ovra::test;

/** A sine per voice at the note's frequency, from phase 0 at the voice's reset. */
class SineNode : public vennet::NodeBase
{
public:
    explicit SineNode (vennet::DspNetwork& n) : NodeBase (&n, testNodeTree ("sine")) {}

    // The rate is used only when a note starts, so a voice that is already sounding keeps the step
    // computed from the previous rate.
    void prepare (vennet::PrepareSpecs specs) override { rate = specs.sampleRate; }

    // Stores the phase step of the note for the current voice. Note 69 is 440 Hz, which at 44100
    // Hz gives about 0.0627 radians a sample. Other events and calls outside a voice change
    // nothing.
    void handleEvent (OvraEvent& e) override
    {
        if (e.isNoteOn() && voice() >= 0)
            increments[(size_t) voice()] = juce::MathConstants<double>::twoPi * juce::MidiMessage::getMidiNoteInHertz (e.getNoteNumber()) / rate;
    }

    // Clears the phase of the current voice alone, so a starting note leaves the others running.
    // Calls outside a voice, as preparing makes them, must be skipped, since -1 cast to size_t
    // would index far beyond the array.
    void reset() override
    {
        if (voice() >= 0)
            phases[(size_t) voice()] = 0.0;
    }

    // Adds to the channels instead of overwriting them, so voices can sum in the same buffer. The
    // phase moves on once per sample, outside the channel loop, which gives every channel the same
    // value.
    void process (vennet::ProcessBlockData& d) override
    {
        if (voice() < 0)
            return;

        auto& phase = phases[(size_t) voice()];

        for (int i = 0; i < d.numSamples; ++i)
        {
            const auto x = (float) std::sin (phase);
            phase += increments[(size_t) voice()];

            for (int c = 0; c < d.numChannels; ++c)
                d.data[c][i] += x;
        }
    }

private:
    // Limits the index to -1 to 255, where 0 to 255 are the slots of the two arrays. A negative
    // result means no voice, and callers have to test for it before they index.
    int voice() const noexcept { return juce::jlimit (-1, 255, getRootNetwork()->getVoiceIndex()); }

    // Starts at a usable rate because handleEvent divides by it.
    double rate = 44100.0;
    std::array<double, 256> phases {}, increments {};
};

// Setup shared by the tests. The synthesiser and the sine are created with new and not deleted
// here, because they are handed to the tree's handler and to the network's root chain; the members
// are plain pointers for access.
struct SynthTree
{
    explicit SynthTree (bool withNetwork = true)
    {
        synth = new JavascriptSynthesiser (&tree.mc, "Script", 8);
        synth->addProcessorsWhenEmpty();

        // With attack and release at zero the envelope holds a constant level during a note, so
        // the output can be compared with a bare sine times a constant.
        if (auto* env = dynamic_cast<SimpleEnvelope*> (synth->getGainModulatorChain()->getChildProcessor (0)))
        {
            env->setAttribute (SimpleEnvelopeRenderer::Attack, 0.0f, juce::dontSendNotification);
            env->setAttribute (SimpleEnvelopeRenderer::Release, 0.0f, juce::dontSendNotification);
        }

        tree.mc.root->getHandler()->add (synth, nullptr);
        // Keeps the tree's own synthesiser from mixing its voices into the output that the tests
        // compare.
        tree.synth->setBypassed (true);
        tree.mc.root->prepareToPlay (44100.0, 512);

        // The knob exists in both variants. With the network it gives the content a parameter that
        // can be told apart from the network's own.
        const juce::String onInit = withNetwork ? "const var k = Content.addKnob(\"K\", 0, 0);\nconst var n = Engine.createDspNetwork(\"s\");"
                                                : "const var k = Content.addKnob(\"K\", 0, 0);";
        EXPECT_TRUE (compileSnippets (*synth, { { JavascriptSynthesiser::onInit, onInit } }).result.wasOk());

        if (withNetwork)
        {
            // The network exists only once onInit has run, so the nodes are added after the
            // compile. They must be in before prepareToPlay, which hands SineNode its rate.
            auto& n = *synth->getActiveNetwork();
            sine = new SineNode (n);
            rootChain (n).addNode (sine);
            node = addTestNode (n, log);
            n.prepareToPlay (44100.0, 512);
            log.count = 0; // preparing resets every node once, outside any voice
        }
    }

    KindTree tree { 8, false };
    JavascriptSynthesiser* synth = nullptr;
    SineNode* sine = nullptr;
    TestNode* node = nullptr;
    NodeLog log;
};

TEST (ScriptSynth, WithoutANetworkNothingRenders)
{
    SynthTree t (false);
    const auto out = t.tree.render ({ KindTree::noteOn (69, 1) });

    for (auto x : out)
        ASSERT_EQ (x, 0.0f);

    // The children do not depend on a network. Index 6 is one past the last and gives a null
    // pointer.
    EXPECT_EQ (t.synth->getNumChildProcessors(), 6);
    EXPECT_EQ (t.synth->getChildProcessor (JavascriptSynthesiser::Extra1)->getId(), "Extra1");
    EXPECT_EQ (t.synth->getChildProcessor (JavascriptSynthesiser::Extra2)->getId(), "Extra2");
    EXPECT_EQ (t.synth->getChildProcessor (6), nullptr);
}

TEST (ScriptSynth, VoicesRenderThroughTheNetwork)
{
    SynthTree t;
    const auto out = t.tree.render ({ KindTree::noteOn (69, 1) });
    const double increment = juce::MathConstants<double>::twoPi * 440.0 / 44100.0;

    // Compares 14 samples, from 16 to 497. One period is about 100.2 samples long, so steps of 37
    // land on different phases and a wrong frequency or start phase shows.
    for (int i = 16; i < 512; i += 37)
        ASSERT_NEAR (out[(size_t) i], 0.25 * std::sin (increment * i), 1e-3) << i;

    // The network got the note before its first block, then the reset, for the voice's index.
    ASSERT_GE (t.log.count, 2);
    EXPECT_EQ (t.log.entries[0].what, 'e');
    EXPECT_EQ (t.log.entries[1].what, 'r');
    EXPECT_EQ (t.log.entries[0].voiceIndex, t.log.entries[1].voiceIndex);
}

TEST (ScriptSynth, ANoteOffReachesOnlyItsVoiceAndAControllerEveryVoice)
{
    SynthTree t;
    t.tree.render ({ KindTree::noteOn (60, 1), KindTree::noteOn (64, 2) });
    const auto starts = t.log.voicesOf ('e', (int) OvraEvent::Type::NoteOn);
    ASSERT_EQ (starts.size(), 2u);
    EXPECT_NE (starts[0], starts[1]);

    // Drops the two note-ons from the log, so that voicesOf sees only what the second render adds.
    t.log.count = 0;
    t.tree.render ({ KindTree::noteOff (64, 2), OvraEvent (OvraEvent::Type::Controller, 1, 64, 1) });

    // The second voice logged is the one of note 64. Comparing whole lists also rules out a second
    // delivery of the note-off.
    EXPECT_EQ (t.log.voicesOf ('e', (int) OvraEvent::Type::NoteOff), std::vector<int> ({ starts[1] }));
    auto controllers = t.log.voicesOf ('e', (int) OvraEvent::Type::Controller);
    // The order in which the voices get the controller is left open, so both lists are sorted. A
    // missing or doubled voice still makes them differ.
    std::sort (controllers.begin(), controllers.end());
    auto expected = starts;
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (controllers, expected);
    // After the block the index has to be back at -1, or later calls outside a voice would be
    // taken for the last one's.
    EXPECT_EQ (t.synth->getActiveNetwork()->getVoiceIndex(), -1);
}

TEST (ScriptSynth, NodesReadTheExtraChainsAtTheControlRate)
{
    SynthTree t;
    struct Extra1Values : public JavascriptTimeVariantModulator
    {
        // Modulation is a virtual base, so the most derived class has to construct it; the call
        // made by the direct base is ignored.
        Extra1Values (MainController* mc) : Modulation (Modulation::Mode::Gain), JavascriptTimeVariantModulator (mc, "ramp", Modulation::Mode::Gain) {}
    };

    auto* ramp = new Extra1Values (&t.tree.mc);
    dynamic_cast<Chain*> (t.synth->getChildProcessor (JavascriptSynthesiser::Extra1))->getHandler()->add (ramp, nullptr);
    // The modulator joined after the constructor had prepared the tree, so the tree is prepared
    // again before the script compiles.
    t.tree.mc.root->prepareToPlay (44100.0, 512);
    ASSERT_TRUE (compileSnippets (*ramp, { { JavascriptTimeVariantModulator::onInit, "reg i = 0;" },
                                           { JavascriptTimeVariantModulator::processBlock,
                                             "function processBlock(buffer)\n{\n\tfor (i = 0; i < buffer.length; i++) buffer[i] = 0.01 * i;\n}\n" } })
                     .result.wasOk());

    // Starts at -1, which neither chain is expected to give, so a process callback that never ran
    // is noticed.
    float extra1 = -1.0f, extra2 = -1.0f;
    t.node->onProcess = [&] (vennet::ProcessBlockData&)
    {
        extra1 = t.synth->getModulationValueForNode (JavascriptSynthesiser::Extra1ChainIndex, 100);
        extra2 = t.synth->getModulationValueForNode (JavascriptSynthesiser::Extra2ChainIndex, 7);
    };

    t.tree.render ({ KindTree::noteOn (60, 1) });

    // Each block overwrites both values, so the last one decides.
    for (int i = 0; i < 20; ++i)
        t.tree.render();

    // Sample 100 reads entry 12 of the ramp, 12 * 0.01 = 0.12: one control value covers eight
    // samples, and 100 / 8 is rounded down. A value interpolated to 0.125 would miss the
    // tolerance.
    EXPECT_NEAR (extra1, 0.12f, 1e-4);
    EXPECT_FLOAT_EQ (extra2, 1.0f); // no modulator: the chain's constant
}

TEST (ScriptSynth, AVoiceStartBeyondTheBlockIsHeldAtTheBlockSize)
{
    SynthTree t;
    // The start is announced directly, without rendering. An offset of 700 lies beyond the
    // prepared block of 512 samples and is held there, while 40 stays as it is.
    t.synth->notifyVoiceStart (0, KindTree::noteOn (60, 1, 700));
    EXPECT_EQ (t.synth->getLastVoiceStartOffset(), 512);
    t.synth->notifyVoiceStart (1, KindTree::noteOn (60, 2, 40));
    EXPECT_EQ (t.synth->getLastVoiceStartOffset(), 40);
}

TEST (ScriptSynth, ParametersAreTheContentsUnlessTheNetworkTakesTheControls)
{
    SynthTree t;
    t.synth->getActiveNetwork()->storeParameterValue (0, 0.75);
    EXPECT_TRUE (t.synth->getActiveNetwork()->isForwardingControlsToParameters()) << "forwarding is on by default";
    t.synth->getActiveNetwork()->setForwardControlsToParameters (false);

    // Parameters from index 4 on belong to the content or to the network. With forwarding off,
    // index 4 is the knob K at 0, and the 0.75 stored in the network must not show through. With
    // it on, 4 is network parameter 0 and 5 is network parameter 1.
    EXPECT_FLOAT_EQ (t.synth->getAttribute (ModulatorSynth::Gain), t.synth->getGain());
    EXPECT_FLOAT_EQ (t.synth->getAttribute (4), 0.0f);
    EXPECT_EQ (t.synth->getIdentifierForParameterIndex (4), juce::Identifier ("K"));

    t.synth->getActiveNetwork()->setForwardControlsToParameters (true);
    EXPECT_FLOAT_EQ (t.synth->getAttribute (4), 0.75f);
    EXPECT_EQ (t.synth->getIdentifierForParameterIndex (4), juce::Identifier ("Gain"));
    t.synth->setAttribute (5, 0.5f, juce::dontSendNotification);
    EXPECT_FLOAT_EQ ((float) t.synth->getActiveNetwork()->getParameterValue (1), 0.5f);
}

TEST (ScriptSynth, RenderingAllocatesNothing)
{
    SynthTree t;
    // The voices start and one more block passes before the counting, so the count covers running
    // voices, a changing controller and a note-off, but not the note starts.
    t.tree.render ({ KindTree::noteOn (60, 1), KindTree::noteOn (64, 2) });
    t.tree.renderBlock();

    int allocations = -1;
    {
        ScopedAllocationCount counting;

        for (int i = 0; i < 10; ++i)
            t.tree.renderBlock ({ OvraEvent (OvraEvent::Type::Controller, 1, (juce::uint8) i, 1) });

        t.tree.renderBlock ({ KindTree::noteOff (64, 2) });
        // Copied while the counting scope is still open; the comparison comes after it, so that
        // whatever the test framework allocates is not counted.
        allocations = allocationCount.load();
    }

    EXPECT_EQ (allocations, 0);
}
} // namespace ScriptSynthesiserTest
