// The step sequencer, MIDI source and timer inside a script effect: the script's slider packs,
// values through a script function, and a function the audio thread finds busy.
#include <gtest/gtest.h>

#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"
#include "tests/support/MessageLoop.h"
#include "tests/vq_modules/effects/EffectTestRig.h"

#include "scripting/processors/ScriptEffects.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/core/MidiSourceNode.h"
#include "vq_modules/nodes/core/TimerNode.h"

#include <thread>

namespace ScriptedSourceNodesTest
{
using namespace ovra;
using namespace ovra::test;

using MidiNode = vennet::OvraDspNodeBase<vennet::core::MidiSourceNode<1>>;
using TimerNode = vennet::OvraDspNodeBase<vennet::core::TimerNode<1>>;

/** A script effect whose script made the network "net" with the node "x" of the path inside a
    MIDI chain (where a mono network's events reach its nodes). */
struct ScriptedNode
{
    ScriptedNode (const juce::String& path, const juce::String& script, double sampleRate = 44100.0) : rig (sampleRate)
    {
        fx = new JavascriptMasterEffect (&rig.mc, "fx");
        rig.chain().getHandler()->add (fx, nullptr);
        const juce::String onInit = script + "\nconst var n = Engine.createDspNetwork(\"net\");\n"
                                             "const var c = n.create(\"container.midichain\", \"c\");\n"
                                             "c.setParent(n, -1);\n"
                                             "const var x = n.create(\"" + path + "\", \"x\");\n"
                                             "x.setParent(c, -1);\n";
        EXPECT_TRUE (compileSnippets (*fx, { { JavascriptMasterEffect::onInit, onInit } }).result.wasOk());
        network = fx->getActiveNetwork();
        EXPECT_NE (network, nullptr);
        node = network != nullptr ? network->findNode ("x") : nullptr;
        EXPECT_NE (node, nullptr);
    }

    /** Names the script function and waits until it is bound (or found missing). */
    void setCallback (vennet::ScriptFunctionManager& f, const juce::String& name)
    {
        auto t = node->getValueTree().getChildWithName (vennet::PropertyIds::Properties).getChildWithProperty (vennet::PropertyIds::ID, "Callback");
        ASSERT_TRUE (t.isValid());
        t.setProperty (vennet::PropertyIds::Value, name, nullptr);
        EXPECT_TRUE (pumpUntil ([&] { return f.getFunctionName().toString() == name && f.isValid(); }));
    }

    /** One note-on through the network's audio entry. */
    void noteOn (int number, int velocity)
    {
        OvraEventBuffer events;
        events.addEvent (OvraEvent (OvraEvent::Type::NoteOn, (juce::uint8) number, (juce::uint8) velocity, 1));
        juce::AudioSampleBuffer b (2, 16);
        b.clear();
        EXPECT_TRUE (network->process (b, &events));
    }

    /** Holds the interpreter on another thread for the lifetime of a Busy. */
    struct Busy
    {
        explicit Busy (MainController& mc)
            : thread ([this, &mc]
                      {
                          const LockHelpers::SafeLock sl (&mc, LockHelpers::ScriptLock);
                          held.signal();
                          release.wait (-1);
                      })
        {
            held.wait (-1);
        }

        ~Busy()
        {
            release.signal();
            thread.join();
        }

        juce::WaitableEvent held, release;
        std::thread thread;
    };

    EffectRig rig;
    JavascriptMasterEffect* fx = nullptr;
    vennet::DspNetwork* network = nullptr;
    vennet::NodeBase* node = nullptr;
};

TEST (ScriptedSourceNodes, TheSequencerReadsTheScriptsPacksAndPacksMadeLaterFromTheNextPrepare)
{
    ScriptedNode t ("core.seq", "const var p0 = Engine.createAndRegisterSliderPackData(0);\n"
                                "const var p1 = Engine.createAndRegisterSliderPackData(1);\n"
                                "p1.setValue(8, 0.625);\n");
    ASSERT_NE (t.node, nullptr);
    EXPECT_DOUBLE_EQ ((double) t.node->getParameter (0)->data[vennet::PropertyIds::MaxValue], 2.0);

    // A peak of 0.5 is step 8 of the 16 sliders a script pack starts with.
    t.node->getParameter (0)->setValueAndStoreAsync (1.0);
    EXPECT_EQ (t.rig.process (constant (64, 0.5f), 64), constant (64, 0.625f));

    auto* later = t.fx->getOrCreateSliderPackData (2);
    ASSERT_NE (later, nullptr);
    later->setValue (8, 0.375);
    t.node->getParameter (0)->setValueAndStoreAsync (2.0);
    EXPECT_EQ (t.rig.process (constant (64, 0.5f), 64), constant (64, 0.5f));

    t.network->prepareToPlay (t.rig.rate, t.rig.block);
    EXPECT_EQ (t.rig.process (constant (64, 0.5f), 64), constant (64, 0.375f));
    EXPECT_EQ (later->getSliderPackData().getDisplayedIndex(), 8);
}

TEST (ScriptedSourceNodes, ABoundFunctionShapesTheMidiValuesAndABusyInterpreterPassesThemCounted)
{
    ScriptedNode t ("core.midi", "inline function twice(x) { return x * 2; }");
    auto* node = dynamic_cast<MidiNode*> (t.node);
    ASSERT_NE (node, nullptr);
    auto& midi = node->getObject();
    t.setCallback (midi.getCallback(), "twice");

    struct Case
    {
        double mode;
        int number, velocity;
        double unshaped;
    };

    const Case cases[] { { 1, 60, 64, 64.0 / 127.0 }, { 2, 60, 100, 60.0 / 127.0 }, { 0, 60, 100, 1.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + juce::String (c.mode));
        node->getParameter (0)->setValueAndStoreAsync (c.mode);
        t.noteOn (c.number, c.velocity);
        EXPECT_DOUBLE_EQ (midi.getOutput (0).value, 2.0 * c.unshaped);

        const int skipped = midi.getCallback().getNumSkippedCalls();
        {
            const ScriptedNode::Busy busy (t.rig.mc);
            t.noteOn (c.number, c.velocity);
        }
        EXPECT_DOUBLE_EQ (midi.getOutput (0).value, c.unshaped);
        EXPECT_EQ (midi.getCallback().getNumSkippedCalls(), skipped + 1);
    }
}

TEST (ScriptedSourceNodes, TheTimerFillsWithItsFunctionsResultFromEachTicksSampleAtEveryBlockSize)
{
    // 10 ms at 100 kHz: ticks on samples 999, 1999 and 2999; the function counts them.
    constexpr int length = 3000;

    for (const int blockSize : { 1, 7, 64, 500, 512 })
    {
        SCOPED_TRACE ("block size " + juce::String (blockSize));
        ScriptedNode t ("core.timer", "var ticks = 0;\ninline function count(x) { ticks = ticks + 1; return ticks * 0.25 + x; }", 100000.0);
        auto* node = dynamic_cast<TimerNode*> (t.node);
        ASSERT_NE (node, nullptr);
        t.setCallback (node->getObject().getCallback(), "count");
        node->getParameter (0)->setValueAndStoreAsync (10.0);

        // Prepared again with the new interval: the countdown starts at the first sample.
        t.network->prepareToPlay (t.rig.rate, t.rig.block);
        const auto y = t.rig.process (constant (length, 0.9f), blockSize);

        for (int i = 0; i < length; ++i)
        {
            const int ticks = (i >= 999 ? 1 : 0) + (i >= 1999 ? 1 : 0) + (i >= 2999 ? 1 : 0);
            ASSERT_EQ (y[0][(size_t) i], 0.25f * (float) ticks) << "sample " << i;
            ASSERT_EQ (y[1][(size_t) i], y[0][(size_t) i]);
        }

        // A tick while the interpreter is busy outputs 0 and counts the skip.
        auto& timer = node->getObject();
        const int skipped = timer.getCallback().getNumSkippedCalls();
        {
            const ScriptedNode::Busy busy (t.rig.mc);
            juce::AudioSampleBuffer b (2, 500);

            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE (t.network->process (b, nullptr));
        }
        EXPECT_EQ (timer.getValue (0), 0.0);
        EXPECT_EQ (timer.getCallback().getNumSkippedCalls(), skipped + 1);
    }
}
} // namespace ScriptedSourceNodesTest
