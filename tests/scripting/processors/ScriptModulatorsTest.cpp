/*
 * Tests script-driven modulators of three kinds: one value per voice start, one curve per block
 * for the whole synth, and one curve per voice. Three subclasses give each modulator its own probe
 * record, and three fixtures put one into the gain chain of a small synth tree. The tests compile
 * snippets of script, then either render the tree and read the output level, or call the modulator
 * directly with events, voice starts and a buffer of known values. For direct block calls the
 * order matters: the scratch buffer is set first, for an envelope also the current voice, and only
 * then is the block computed.
 */
#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/processors/ScriptModulators.h"

namespace ScriptModulatorsTest
{
using namespace ovra;
using namespace ovra::test;
// The modulators with the tests' "Probe" object (the most derived class builds the shared
// modulation base).
struct VoiceStart : public JavascriptVoiceStartModulator
{
    VoiceStart (MainController* mc, const juce::String& id, int n, Modulation::Mode m)
        : Modulation (m), JavascriptVoiceStartModulator (mc, id, n, m) {}

    void registerApiObjects() override
    {
        // The base class registers its own objects first, then the probe joins the same engine, so
        // a snippet can call Probe.record() beside the normal API.
        JavascriptVoiceStartModulator::registerApiObjects();
        getScriptEngine()->registerApiClass (new ProbeObject (*getMainController(), probe));
    }

    // One record per modulator, so the entries of two modulators in one test can't mix. It is
    // constructed after the base classes, so it isn't usable while they are being constructed.
    ProbeRecord probe;
};

struct TimeVariant : public JavascriptTimeVariantModulator
{
    TimeVariant (MainController* mc, const juce::String& id, Modulation::Mode m)
        : Modulation (m), JavascriptTimeVariantModulator (mc, id, m) {}

    void registerApiObjects() override
    {
        JavascriptTimeVariantModulator::registerApiObjects();
        getScriptEngine()->registerApiClass (new ProbeObject (*getMainController(), probe));
    }

    ProbeRecord probe;
};

struct Envelope : public JavascriptEnvelopeModulator
{
    Envelope (MainController* mc, const juce::String& id, int n, Modulation::Mode m)
        : Modulation (m), JavascriptEnvelopeModulator (mc, id, n, m) {}

    ProbeRecord probe;
};

// Takes the event by value, so it works on a temporary and leaves the caller's event unmarked.
OvraEvent artificial (OvraEvent e)
{
    e.setArtificial();
    return e;
}

// ---------------------------------------------------------------------------------- voice start

struct VoiceStartTree
{
    VoiceStartTree()
    {
        mod = tree.addTo (tree.synth->getGainModulatorChain(), new VoiceStart (&tree.mc, "vs", 8, Modulation::Mode::Gain));
    }

    bool compile (const juce::String& onVoiceStart, const juce::String& onVoiceStop = {})
    {
        return compileSnippets (*mod, { { JavascriptVoiceStartModulator::onVoiceStart, onVoiceStart },
                                        { JavascriptVoiceStartModulator::onVoiceStop, onVoiceStop } })
            .result.wasOk();
    }

    /** The gain of a new voice (the rendered level over the generator's gain). */
    float playNote (int eventId)
    {
        // The level is read from the block that contains the note-on. The note-off and one more
        // block follow so that the note is over before the next call plays the same key. With a
        // script value of 0.3, sample 100 is generatorGain * 0.3, and the division gives 0.3 back.
        const auto out = tree.render ({ KindTree::noteOn (60, eventId) });
        tree.render ({ KindTree::noteOff (60, eventId) });
        tree.render();
        return out[100] / KindTree::generatorGain;
    }

    KindTree tree;
    // A plain pointer for reaching the modulator in the tree; this struct doesn't delete it.
    VoiceStart* mod = nullptr;
};

TEST (ScriptVoiceStartModulator, EachVoiceGetsWhatOnVoiceStartReturned)
{
    VoiceStartTree t;

    // Empty: every voice gets 1.0.
    ASSERT_TRUE (t.compile ("", ""));
    EXPECT_FLOAT_EQ (t.playNote (1), 1.0f);

    ASSERT_TRUE (t.compile ("function onVoiceStart(voiceIndex)\n{\n\treturn 0.3;\n}\n"));
    EXPECT_FLOAT_EQ (t.playNote (2), 0.3f);

    // Emptied since: the last value stays.
    t.mod->snippetAt (JavascriptVoiceStartModulator::onVoiceStart)->replaceText ("");
    ASSERT_TRUE (t.compile (""));
    EXPECT_FLOAT_EQ (t.playNote (3), 0.3f);

    // Nothing returned, or no number: 0.
    ASSERT_TRUE (t.compile ("function onVoiceStart(voiceIndex)\n{\n\tvar x = voiceIndex;\n}\n"));
    // A callback that runs without returning a value gives 0, unlike an empty one, which leaves
    // the 0.3 from before in place.
    EXPECT_FLOAT_EQ (t.playNote (4), 0.0f);
    ASSERT_TRUE (t.compile ("function onVoiceStart(voiceIndex)\n{\n\treturn \"loud\";\n}\n"));
    EXPECT_FLOAT_EQ (t.playNote (5), 0.0f);
}

TEST (ScriptVoiceStartModulator, NoteOffsRunOnVoiceStopAndArtificialNoteOnsAreNotCounted)
{
    VoiceStartTree t;
    ASSERT_TRUE (t.compile ("function onVoiceStart(voiceIndex)\n{\n\tProbe.record(\"start\");\n\treturn 1;\n}\n",
                            "function onVoiceStop(voiceIndex)\n{\n\tProbe.record(voiceIndex);\n}\n"));
    auto* synth = t.mod->getSynthObject();
    ASSERT_NE (synth, nullptr);

    t.mod->handleEvent (KindTree::noteOn (60, 1));
    // A real note-on counts the key but runs no script: onVoiceStart belongs to startVoice(), so
    // the probe is still empty after both note-ons.
    EXPECT_EQ (synth->getNumPressedKeys(), 1);
    t.mod->handleEvent (artificial (KindTree::noteOn (61, 2)));
    EXPECT_EQ (synth->getNumPressedKeys(), 1);
    EXPECT_EQ (t.mod->probe.size(), 0);

    // The artificial note-off runs onVoiceStop just as the real one does.
    t.mod->handleEvent (artificial (KindTree::noteOff (61, 2)));
    t.mod->handleEvent (KindTree::noteOff (60, 1));
    EXPECT_EQ (synth->getNumPressedKeys(), 0);
    // One entry per note-off, both 0: the callback gets 0 here, not the index of a voice that was
    // started.
    EXPECT_EQ (t.mod->probe.values(), "0 0");

    // A voice of the generator: the script's pitch and gain values start at 1.
    t.tree.synth->getSynthVoice (3)->setScriptGainValue (0.1f);
    // The gain was set to 0.1 just before, so reading 1.0 afterwards shows that startVoice()
    // itself resets it.
    EXPECT_FLOAT_EQ (t.mod->startVoice (3), 1.0f);
    EXPECT_FLOAT_EQ (t.tree.synth->getSynthVoice (3)->getScriptGainValue(), 1.0f);
    EXPECT_FLOAT_EQ (t.mod->getVoiceValue (3), 1.0f);
}

TEST (ScriptVoiceStartModulator, WhileTheInterpreterIsBusyTheVoiceKeepsThePreviousValue)
{
    VoiceStartTree t;
    ASSERT_TRUE (t.compile ("function onVoiceStart(voiceIndex)\n{\n\treturn 0.5 + voiceIndex;\n}\n"));
    // 0.5 + voice index 0 gives 0.5, the value that the blocked call below falls back on.
    EXPECT_FLOAT_EQ (t.mod->startVoice (0), 0.5f);

    {
        ScriptLockHeldElsewhere busy (t.tree.mc);
        // With the lock held elsewhere the script can't run, and the call doesn't wait for it.
        // Voice 2 gets 0.5, last computed for voice 0, so the kept value is shared by the voices
        // and not stored per voice.
        EXPECT_FLOAT_EQ (t.mod->startVoice (2), 0.5f);
    }

    EXPECT_EQ (t.mod->getAudioCallback().getNumSkippedCallbacks(), 1);
    // The lock is released at the end of the scope above, so the script runs again: 0.5 + 2 = 2.5.
    // The result isn't limited to 1.
    EXPECT_FLOAT_EQ (t.mod->startVoice (2), 2.5f);
}

// ---------------------------------------------------------------------------------- time variant

struct TimeVariantTree
{
    TimeVariantTree()
    {
        mod = tree.addTo (tree.synth->getGainModulatorChain(), new TimeVariant (&tree.mc, "tv", Modulation::Mode::Gain));
        // Prepared only once the modulator is in the tree, so that the call from the root reaches
        // it too.
        tree.mc.root->prepareToPlay (44100.0, 512);
    }

    bool compile (const std::map<int, juce::String>& texts) { return compileSnippets (*mod, texts).result.wasOk(); }

    /** One block of the modulator's own, on values the test chose. */
    void compute (std::vector<float>& values)
    {
        // The modulator works in place on the caller's memory, so the vector must stay alive and
        // keep its size until computeBlock() returns.
        mod->referToScratch (values.data(), (int) values.size());
        mod->computeBlock (0, (int) values.size());
    }

    KindTree tree;
    TimeVariant* mod = nullptr;
};

TEST (ScriptTimeVariantModulator, ProcessBlockWritesTheBlockAndLeavesWhatItDoesNotWrite)
{
    TimeVariantTree t;
    ASSERT_TRUE (t.compile ({ { JavascriptTimeVariantModulator::processBlock,
                                "function processBlock(buffer)\n{\n\tif (buffer.length > 4) buffer[1] = 0.5;\n}\n" } }));

    std::vector<float> values (8, 0.7f);
    t.compute (values);
    // The length 8 is above 4, so only index 1 is written. The other samples keep the 0.7 they
    // came with, since the buffer isn't cleared before the script runs.
    EXPECT_EQ (values, std::vector<float> ({ 0.7f, 0.5f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f }));

    std::vector<float> shortBlock (3, 0.2f); // odd and short: nothing written
    t.compute (shortBlock);
    EXPECT_EQ (shortBlock, std::vector<float> (3, 0.2f));

    // Rendered: the script's values are the voices' gain.
    ASSERT_TRUE (t.compile ({ { JavascriptTimeVariantModulator::onInit, "reg i = 0;" },
                              { JavascriptTimeVariantModulator::processBlock,
                                "function processBlock(buffer)\n{\n\tfor (i = 0; i < buffer.length; i++) buffer[i] = 0.5;\n}\n" } }));
    t.tree.render ({ KindTree::noteOn (60, 1) });

    // Let 20 more blocks pass, so the check is about the steady level and not the start of the
    // note.
    for (int i = 0; i < 20; ++i)
        t.tree.render();

    const auto out = t.tree.render();
    EXPECT_NEAR (out[300] / KindTree::generatorGain, 0.5f, 1e-4);
}

TEST (ScriptTimeVariantModulator, AProcessBlockThatFailedStaysSuspendedUntilTheScriptCompilesAgain)
{
    TimeVariantTree t;
    // The script writes 0.9 before it enters the endless loop, so a test can tell whether the
    // callback ran at all. The note-on callback clears the flag that leads into the loop.
    ASSERT_TRUE (t.compile ({ { JavascriptTimeVariantModulator::onInit, "reg fail = 1;" },
                              { JavascriptTimeVariantModulator::processBlock,
                                "function processBlock(buffer)\n{\n\tbuffer[0] = 0.9;\n\tif (fail == 1) while (true) {}\n}\n" },
                              { JavascriptTimeVariantModulator::onNoteOn, "function onNoteOn()\n{\n\tfail = 0;\n}\n" } }));

    std::vector<float> values (8, 0.1f);
    t.compute (values);
    // Stopping the callback doesn't undo what it had already written.
    EXPECT_FLOAT_EQ (values[0], 0.9f);
    EXPECT_TRUE (t.mod->getLastCompileResult().failed());

    // Filled again, so that a new 0.9 could come only from another run of the callback.
    values.assign (8, 0.1f);
    t.compute (values);
    EXPECT_FLOAT_EQ (values[0], 0.1f);

    // Another callback that succeeds does not bring it back: it would only fail again.
    t.mod->handleEvent (KindTree::noteOn (60, 1));
    // The result now reports the note-on callback's success, so it doesn't tell whether
    // processBlock is still suspended.
    EXPECT_TRUE (t.mod->getLastCompileResult().wasOk());
    t.compute (values);
    EXPECT_FLOAT_EQ (values[0], 0.1f);
    // Of the three blocks so far the first was stopped and the next two were skipped, hence 1 and
    // 2.
    EXPECT_EQ (t.mod->getNumStoppedCallbacks(), 1);
    EXPECT_EQ (t.mod->getNumSuspendedCallbackSkips(), 2);

    // A compile does.
    ASSERT_TRUE (t.compile ({ { JavascriptTimeVariantModulator::onInit, "reg fail = 0;" } }));
    t.compute (values);
    EXPECT_FLOAT_EQ (values[0], 0.9f);
}

TEST (ScriptTimeVariantModulator, PreparesItsNetworkForTheControlRate)
{
    TimeVariantTree t;
    ASSERT_TRUE (t.compile ({ { JavascriptTimeVariantModulator::onInit, "const var n = Engine.createDspNetwork(\"tv\");" },
                              { JavascriptTimeVariantModulator::prepareToPlayCallback,
                                "function prepareToPlay(sampleRate, samplesPerBlock)\n{\n\tProbe.record(sampleRate);\n\tProbe.record(samplesPerBlock);\n}\n" } }));
    // The compile has already run the prepare callback once, so its entries are dropped before the
    // call under test.
    t.mod->probe.clear();

    t.mod->prepareToPlay (48000.0, 512);
    auto* n = t.mod->getActiveNetwork();
    ASSERT_NE (n, nullptr);
    // The network runs at an eighth of the audio rate: 48000 / 8 = 6000, and blocks of 512 / 8 =
    // 64. The script callback is still given the undivided 48000 and 512.
    EXPECT_EQ (n->getSampleRate(), 6000.0);
    EXPECT_EQ (n->getPreparedBlockSize(), 64);
    EXPECT_EQ (t.mod->probe.values(), "48000.0 512");

    // The network computes the values; the parameters are the network's.
    NodeLog log;
    addTestNode (*n, log, 1.0, 0.25);
    std::vector<float> values (8, 0.9f);
    t.compute (values);
    // The 0.9 in the buffer doesn't add to the result: with a network the block is replaced, not
    // modified.
    EXPECT_EQ (values, std::vector<float> (8, 0.25f));
    EXPECT_FLOAT_EQ (t.mod->getAttribute (1), 0.25f);
    EXPECT_EQ (t.mod->getIdentifierForParameterIndex (1), juce::Identifier ("Offset"));
    EXPECT_FLOAT_EQ (t.mod->getAttribute (5), 0.0f);
}

TEST (ScriptTimeVariantModulator, ACompileBeforeAnyPreparationLeavesTheNetworkUnprepared)
{
    SynthTestMainController mc;
    TimeVariant mod (&mc, "tv", Modulation::Mode::Gain);
    ASSERT_TRUE (compileSnippets (mod, { { JavascriptTimeVariantModulator::onInit, "const var n = Engine.createDspNetwork(\"tv\");" },
                                         { JavascriptTimeVariantModulator::prepareToPlayCallback,
                                           "function prepareToPlay(sampleRate, samplesPerBlock)\n{\n\tProbe.record(sampleRate);\n\tProbe.record(samplesPerBlock);\n}\n" } })
                     .result.wasOk());

    // The callback runs on compile even without a preparation, and then sees -1 for both the rate
    // and the block size.
    EXPECT_EQ (mod.probe.values(), "-1.0 -1");
    EXPECT_FALSE (mod.getActiveNetwork()->isPrepared());
}

// ---------------------------------------------------------------------------------- envelope

struct EnvelopeTree
{
    explicit EnvelopeTree (int numVoices = 8) : tree (numVoices, false)
    {
        env = tree.addTo (tree.synth->getGainModulatorChain(), new Envelope (&tree.mc, "env", numVoices, Modulation::Mode::Gain));
        tree.mc.root->prepareToPlay (44100.0, 512);
        // The compile creates the network, so it has to come before the node is added. The check
        // is an EXPECT because the ASSERT macros return from the function, which a constructor
        // doesn't allow.
        EXPECT_TRUE (compileSnippets (*env, { { JavascriptEnvelopeModulator::onInit, "const var n = Engine.createDspNetwork(\"env\");" } })
                         .result.wasOk());
        node = addTestNode (*env->getActiveNetwork(), log, 1.0, 1.0);
    }

    KindTree tree;
    Envelope* env = nullptr;
    NodeLog log;
    TestNode* node = nullptr;
};

TEST (ScriptEnvelopeModulator, TheNetworkShapesEachVoiceAndItsResetRequestEndsTheVoice)
{
    EnvelopeTree t;
    EXPECT_TRUE (t.env->getActiveNetwork()->isPolyphonic());
    t.node->resetWhenReleased = true;

    const auto first = t.tree.render ({ KindTree::noteOn (60, 1) });
    EXPECT_FLOAT_EQ (first[200], KindTree::generatorGain);
    ASSERT_EQ (t.env->getActiveVoices().size(), 1);
    // Read while the note sounds, since the list is empty once the voice has ended.
    const int voice = t.env->getActiveVoices()[0].voiceIndex;
    EXPECT_TRUE (t.env->isPlaying (voice));

    // The note-off reaches the network; in the next block the node asks the voice to end.
    t.tree.render ({ KindTree::noteOff (60, 1) });
    // Both states are accepted here: the voice may still ring off or may already have ended within
    // this block. One block later it must be gone.
    EXPECT_TRUE (t.env->isRingingOff (voice) || ! t.env->isPlaying (voice));
    t.tree.render();
    EXPECT_FALSE (t.env->isPlaying (voice));
    EXPECT_EQ (t.env->getActiveVoices().size(), 0);

    const auto after = t.tree.render();
    EXPECT_EQ (t.tree.synth->getNumActiveVoices(), 0);
    EXPECT_FLOAT_EQ (after[200], 0.0f);
}

TEST (ScriptEnvelopeModulator, EveryVoiceOfANoteOnGetsItsNoteOffAlsoWith256Voices)
{
    EnvelopeTree t (256);

    // Two voices of one note-on.
    t.env->handleEvent (KindTree::noteOn (60, 5));
    t.env->startVoice (1);
    t.env->startVoice (2);
    // Restarts the log, so only events from here on are compared.
    t.log.count = 0;
    t.env->handleEvent (KindTree::noteOff (60, 5));
    EXPECT_EQ (t.log.voicesOf ('e', (int) OvraEvent::Type::NoteOff), std::vector<int> ({ 1, 2 }));
    t.env->reset (1);
    t.env->reset (2);

    for (int v = 0; v < 256; ++v)
    {
        // There are 256 voices but only 128 note numbers, so voices 0 and 128 share note 0. Only
        // the event ids, 1000 and 1128, tell them apart.
        t.env->handleEvent (KindTree::noteOn (v % 128, 1000 + v));
        t.env->startVoice (v);
    }

    ASSERT_EQ (t.env->getActiveVoices().size(), 256);
    t.log.count = 0;

    for (int v = 0; v < 256; ++v)
        t.env->handleEvent (KindTree::noteOff (v % 128, 1000 + v));

    const auto voices = t.log.voicesOf ('e', (int) OvraEvent::Type::NoteOff);
    ASSERT_EQ (voices.size(), 256u);
    // The note-offs are sent in voice order, so the last entry must be the highest index.
    EXPECT_EQ (voices.back(), 255);

    // Out-of-range voices change nothing.
    EXPECT_FALSE (t.env->isPlaying (300));
    t.env->reset (-1);
    EXPECT_EQ (t.env->getActiveVoices().size(), 256);
}

TEST (ScriptEnvelopeModulator, ResetRequestInABlockAndWithoutANetworkNothingIsWritten)
{
    EnvelopeTree t;
    t.env->handleEvent (KindTree::noteOn (60, 1));
    t.env->startVoice (4);
    t.node->resetVoice = 4;

    std::vector<float> values (8, 0.3f);
    t.env->referToScratch (values.data(), 8);
    // computeBlock() takes its voice from this field, so it must be set before each direct call.
    t.env->currentVoice = 4;
    t.env->computeBlock (0, 8);
    // The block in which the voice ends is still written in full.
    EXPECT_EQ (values, std::vector<float> (8, 1.0f));
    EXPECT_FALSE (t.env->isPlaying (4));
    EXPECT_EQ (t.env->getActiveVoices().size(), 0);
    // After the block the network is back to no current voice, so later calls don't act on voice 4
    // by accident.
    EXPECT_EQ (t.env->getActiveNetwork()->getVoiceIndex(), -1);

    SynthTestMainController mc;
    // No script is compiled for this one, so it has no network: the block keeps its content, and
    // nothing asks the voice to end.
    Envelope plain (&mc, "plain", 4, Modulation::Mode::Gain);
    plain.startVoice (0);
    std::vector<float> untouched (8, 0.3f);
    plain.referToScratch (untouched.data(), 8);
    plain.currentVoice = 0;
    plain.computeBlock (0, 8);
    EXPECT_EQ (untouched, std::vector<float> (8, 0.3f));
    EXPECT_TRUE (plain.isPlaying (0));
}

TEST (ScriptModulators, TheRenderPathsAllocateNothing)
{
    VoiceStartTree vs;
    ASSERT_TRUE (vs.compile ("function onVoiceStart(voiceIndex)\n{\n\treturn 0.5;\n}\n",
                             "function onVoiceStop(voiceIndex)\n{\n\tvoiceIndex;\n}\n"));
    TimeVariantTree tv;
    ASSERT_TRUE (tv.compile ({ { JavascriptTimeVariantModulator::onInit, "reg i = 0;" },
                               { JavascriptTimeVariantModulator::processBlock,
                                 "function processBlock(buffer)\n{\n\tfor (i = 0; i < buffer.length; i++) buffer[i] = 0.5 * buffer[i];\n}\n" } }));
    EnvelopeTree envelope;
    std::vector<float> values (64, 1.0f);

    // First calls may size what they keep.
    vs.mod->startVoice (0);
    tv.compute (values);
    envelope.env->handleEvent (KindTree::noteOn (60, 1));
    envelope.env->startVoice (0);

    // Starts at -1, so the final check can pass only if the counter was really read.
    int allocations = -1;
    {
        // The scope holds just the calls to be measured; building the fixtures and the check at
        // the end stay outside it.
        ScopedAllocationCount counting;

        for (int i = 0; i < 10; ++i)
        {
            vs.mod->handleEvent (KindTree::noteOn (60, 10 + i));
            // The modulator has 8 voices, so the index wraps: passes 8 and 9 use voices 0 and 1
            // again.
            vs.mod->startVoice (i % 8);
            vs.mod->handleEvent (KindTree::noteOff (60, 10 + i));
            tv.mod->referToScratch (values.data(), 64);
            tv.mod->computeBlock (0, 64);
            envelope.env->handleEvent (KindTree::noteOn (61, 10 + i));
            envelope.env->startVoice (1);
            envelope.env->referToScratch (values.data(), 64);
            envelope.env->currentVoice = 1;
            envelope.env->computeBlock (0, 64);
            envelope.env->handleEvent (KindTree::noteOff (61, 10 + i));
            // Frees voice 1, so each pass starts it anew and the list of active voices doesn't
            // grow.
            envelope.env->reset (1);
        }

        allocations = allocationCount.load();
    }

    EXPECT_EQ (allocations, 0);
}
} // namespace ScriptModulatorsTest
