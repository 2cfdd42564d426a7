/*
 * Checks how scripts add, find and remove modules, where in a chain these end up and which threads
 * may ask for it. Most cases compile a script that calls Synth methods and then inspect the
 * chain's handler from C++; others use a ModuleBuilder directly on the test's own thread. A
 * module's id ties the calls together: a request for an id that is already present or pending
 * returns that module instead of making a second one. Insertion and removal can finish after the
 * call that asked for them, so tests that depend on the outcome render blocks or pump messages
 * until the chain shows it.
 */
#include "tests/scripting/api/ApiTreeFixture.h"

#include "scripting/api/ModuleBuilder.h"
#include "vq_core/effects/EffectProcessor.h"
#include "vq_core/modulation/Modulator.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <thread>

namespace ModuleBuilderTest
{
using namespace ovra;
using namespace ovra::test;
using namespace ovra::ScriptingObjects;
using KSH = MainController::KillStateHandler;

// Counts the matches instead of stopping at the first, so that a duplicate shows. The read lock is
// held for the whole loop, as other threads may change the chain meanwhile. The chain must also be
// a Processor, because its controller is reached through that cast.
int countWithId (Chain* chain, const juce::String& id)
{
    const ScriptingApi::ScopedTreeReadLock sl (dynamic_cast<Processor*> (chain)->getMainController());
    int n = 0;
    auto* h = chain->getHandler();

    for (int i = 0; i < h->getNumProcessors(); ++i)
        n += h->getProcessor (i)->getId() == id ? 1 : 0;

    return n;
}

// A single note at the first sample of the block, enough to set off a script's onNoteOn.
juce::MidiBuffer noteOn() { return midiOf ({ { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0 } }); }

TEST (ModuleBuilder, AddsAtOnceOnTheScriptingThreadAndFindsTheModuleAgain)
{
    ApiTree t;
    t.prepare();
    t.block(); // audio runs: the compile goes to the scripting thread

    // This is the chain that index 1 stands for in addModulator, as the counts below confirm.
    auto* gain = t.mc.synth->getGainModulatorChain();
    const auto outcome = t.compile ("const var a = Synth.addModulator(1, \"LFO\", \"New\");\n"
                                    "const var b = Synth.addModulator(1, \"LFO\", \"New\");\n"
                                    "Probe.record(a);\nProbe.record(b);\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    ASSERT_EQ (t.p->probe.size(), 2);
    EXPECT_EQ (t.p->probe.get()[0].threadKind, (int) KSH::ScriptingThread);

    auto* first = t.recorded<ScriptingModulator> (0)->getModule();
    ASSERT_NE (first, nullptr);
    // The second call comes within the same script run, so the module must be findable as soon as
    // the first call has returned.
    EXPECT_EQ (t.recorded<ScriptingModulator> (1)->getModule(), first);
    EXPECT_EQ (countWithId (gain, "New"), 1);
    EXPECT_EQ (first->getParentProcessor (false), dynamic_cast<Processor*> (gain));

    // A recompile finds the module by id instead of making another.
    ASSERT_TRUE (t.compile ("Probe.record(Synth.addModulator(1, \"LFO\", \"New\"));").result.wasOk());
    EXPECT_EQ (countWithId (gain, "New"), 1);
}

TEST (ModuleBuilder, EffectsGoWhereTheIndexSays)
{
    ApiTree t;
    addModule (t.mc.synth->getEffectChain(), "SimpleGain", "First");
    t.prepare();

    // The chain starts as "First". Index 0 puts "Front" before it, -1 appends "Back", and 99 lies
    // past the end and appends as well, so nothing is refused for its position.
    ASSERT_TRUE (t.compile ("Synth.addEffect(\"SimpleGain\", \"Front\", 0);\n"
                            "Synth.addEffect(\"SimpleGain\", \"Back\", -1);\n"
                            "Synth.addEffect(\"SimpleGain\", \"PastEnd\", 99);\n")
                     .result.wasOk());

    auto* h = t.mc.synth->getEffectChain()->getHandler();
    juce::StringArray ids;
    for (int i = 0; i < h->getNumProcessors(); ++i)
        ids.add (h->getProcessor (i)->getId());

    EXPECT_EQ (ids.joinIntoString (" "), "Front First Back PastEnd");
}

TEST (ModuleBuilder, RefusalsAndFailures)
{
    struct Case
    {
        const char* script;
        const char* error; // nullptr: the compile succeeds
    };

    // An unknown type and a known type of the wrong kind, such as an effect asked for as a
    // modulator, stop the script with the same message. The other rows let the script go on and
    // answer through the returned value.
    const Case cases[] = {
        { "Synth.addEffect(\"Nope\", \"x\", 0);", "Module with type Nope could not be generated." },
        { "Synth.addModulator(1, \"SimpleGain\", \"x\");", "Module with type SimpleGain could not be generated." },
        { "Probe.record(Synth.addModulator(3, \"LFO\", \"x\"));", nullptr },
        { "Probe.record(Synth.removeModulator(5));", nullptr },
        { "Probe.record(Synth.removeEffect(Synth.getModulator(\"x\")));", nullptr },
        // The id of a module of another class: found, not created, and an invalid effect handle.
        { "Probe.record(Synth.addEffect(\"SimpleGain\", \"Gain\", 0));", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        ApiTree t;
        addModule (t.mc.synth->getEffectChain(), "SimpleGain", "Gain");
        addModule (t.mc.synth->getEffectChain(), "SimpleGain", "Other");
        t.prepare();
        // Both counts are taken before the compile and compared after it, so a refusal that left a
        // module behind would be noticed.
        const int modulatorsBefore = t.mc.synth->getGainModulatorChain()->getHandler()->getNumProcessors();
        const int effectsBefore = t.mc.synth->getEffectChain()->getHandler()->getNumProcessors();

        const auto outcome = t.compile (c.script);

        if (c.error != nullptr)
        {
            EXPECT_TRUE (outcome.result.getErrorMessage().contains (c.error)) << outcome.result.getErrorMessage();
        }
        else
        {
            ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
            ASSERT_EQ (t.p->probe.size(), 1);
            const auto v = t.value (0);
            EXPECT_TRUE (v.isVoid() || v.isBool() || v.getObject() != nullptr);

            // A truth value has to be false. An effect handle has to hold effect 0, the "Gain"
            // that was there before the script ran. Anything else must be void.
            if (v.isBool())
                EXPECT_FALSE ((bool) v);
            else if (auto* e = t.recorded<ScriptingEffect> (0))
                EXPECT_EQ (e->getEffect(), t.mc.synth->getEffectChain()->getHandler()->getProcessor (0));
            else
                EXPECT_TRUE (v.isVoid());
        }

        EXPECT_EQ (t.mc.synth->getGainModulatorChain()->getHandler()->getNumProcessors(), modulatorsBefore);
        EXPECT_EQ (t.mc.synth->getEffectChain()->getHandler()->getNumProcessors(), effectsBefore);
    }
}

TEST (ModuleBuilder, TheAudioThreadNeitherAddsNorRemoves)
{
    const struct
    {
        const char* call;
        const char* error;
    } cases[] = {
        { "Synth.removeEffect(fx);", "Effects can't be removed from the audio thread!" },
        { "Synth.addEffect(\"SimpleGain\", \"Late\", 0);", "Modules can't be added from the audio thread!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.call);
        ApiTree t;
        addModule (t.mc.synth->getEffectChain(), "SimpleGain", "Gain");
        t.prepare();
        // The call sits in onNoteOn, followed by a record. That record is reached only if the call
        // lets the script continue, so an empty probe proves that the callback ended at the call.
        ASSERT_TRUE (t.compile ("const var fx = Synth.getEffect(\"Gain\");",
                                juce::String ("function onNoteOn()\n{\n\t") + c.call + "\n\tProbe.record(1);\n}\n")
                         .result.wasOk());
        // The first block gets audio running; the second carries the note, so the callback runs as
        // part of rendering.
        t.block();
        t.block (noteOn());

        EXPECT_EQ (t.p->probe.size(), 0);
        EXPECT_TRUE (t.p->getLastCompileResult().getErrorMessage().contains (c.error)) << t.p->getLastCompileResult().getErrorMessage();

        // One more block gives anything put off until later a chance to happen. The count of 1
        // then shows both that "Gain" stayed and that "Late" never came.
        t.block();
        EXPECT_EQ (t.mc.synth->getEffectChain()->getHandler()->getNumProcessors(), 1);
    }
}

TEST (ModuleBuilder, RemovalOffTheAudioThreadTakesTheModuleOut)
{
    ApiTree t;
    addModule (t.mc.synth->getEffectChain(), "SimpleGain", "Gain");
    t.prepare();

    ASSERT_TRUE (t.compile ("const var fx = Synth.getEffect(\"Gain\");\nProbe.record(fx);\nProbe.record(Synth.removeEffect(fx));\n").result.wasOk());
    EXPECT_TRUE ((bool) t.value (1));

    auto* handle = t.recorded<ScriptingEffect> (0);
    // The call has already answered true, yet the module may leave the chain later. Once it is
    // gone the handle gives null instead of a stale pointer, which is what the wait looks for.
    ASSERT_TRUE (pumpUntil ([&] { return handle->getEffect() == nullptr; }));
    EXPECT_EQ (t.mc.synth->getEffectChain()->getHandler()->getNumProcessors(), 0);
}

TEST (ModuleBuilder, ASecondRequestForAPendingModuleReturnsIt)
{
    ApiTree t;
    t.prepare();
    t.block();

    // On the message thread with audio running the insertion waits for the sample-loading thread.
    auto* gain = t.mc.synth->getGainModulatorChain();
    // Used directly from the test's thread, without a script in between, to get a request that may
    // have to wait.
    ScriptingApi::ModuleBuilder builder (t.p);
    auto* first = builder.addModule (gain, "LFO", "Queued", -1);
    ASSERT_NE (first, nullptr);
    // Timing decides which of the two holds: the module has already been inserted, or it is still
    // listed as pending under its id.
    EXPECT_TRUE (countWithId (gain, "Queued") == 1 || ScriptingApi::ModuleBuilder::findPendingModule (gain, "Queued") == first);

    // The same pointer must come back, so a repeated request has to consult the pending modules as
    // well as the chain.
    EXPECT_EQ (builder.addModule (gain, "LFO", "Queued", -1), first);
    // Blocks keep being rendered during the wait, so the insertion has to succeed with audio going
    // on.
    ASSERT_TRUE (t.at.renderUntil ([&] { return countWithId (gain, "Queued") == 1; }));
    EXPECT_EQ (ScriptingApi::ModuleBuilder::findPendingModule (gain, "Queued"), nullptr);
    // The condition turns true on its eleventh check. The extra blocks would bring out a second
    // insertion, had the repeated request queued one.
    t.at.renderUntil ([n = 0]() mutable { return ++n > 10; });
    EXPECT_EQ (countWithId (gain, "Queued"), 1);
}

TEST (ModuleBuilder, ModulesComeAndGoWhileAudioRenders)
{
    ApiTree t;
    t.prepare();
    // A value above 0.5 adds an effect under a fresh name and 0 removes the newest one. Counting
    // up matters: with a fixed name an add could find the module whose removal is still under way.
    // When the compile restores the control, n is 0 and "G0" names no effect; removing that empty
    // handle still answers true, which accounts for the first record.
    ASSERT_TRUE (t.compile ("const var k = Content.addKnob(\"K\", 0, 0);\nreg n = 0;",
                            "function onControl(number, value)\n{\n"
                            "\tif (value > 0.5) { n = n + 1; Synth.addEffect(\"SimpleGain\", \"G\" + n, 0); }\n"
                            "\telse Probe.record(Synth.removeEffect(Synth.getEffect(\"G\" + n)));\n"
                            "}\n")
                     .result.wasOk());

    // Set by the test thread and read by the rendering thread, hence atomic.
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        while (! stop.load())
            t.block (noteOn());
    });

    for (int i = 1; i <= 20; ++i)
    {
        t.p->controlCallback (t.p->getContent()->getComponent (0), (double) i);
        t.p->controlCallback (t.p->getContent()->getComponent (0), 0.0);
        // Lets messages through for a moment between two pairs of calls, so that removals can
        // proceed while further requests arrive.
        pumpUntil ([] { return false; }, 5);
    }

    ASSERT_TRUE (waitForScriptThread (t.mc, t.p));
    // The script being done doesn't mean that the chain is empty, so this waits on. The lock is
    // taken anew for each check and released in between, which leaves room for the removals to
    // change the chain.
    EXPECT_TRUE (pumpUntil ([&] {
        const ScriptingApi::ScopedTreeReadLock sl (&t.mc);
        return t.mc.synth->getEffectChain()->getHandler()->getNumProcessors() == 0;
    }));
    // Audio stops only after the chain has emptied, so the removals have to complete alongside
    // rendering.
    stop.store (true);
    audio.join();
    EXPECT_TRUE (t.p->getLastCompileResult().wasOk()) << t.p->getLastCompileResult().getErrorMessage();

    // The compile's restore of the control ran one removal of nothing; then twenty real ones.
    EXPECT_EQ (t.p->probe.values(), juce::String::repeatedString ("1 ", 21).trim());
}

TEST (ModuleBuilder, GlobalModulatorReadersConnectOnlyToContainerModulators)
{
    ApiTree t;
    // The container sits beside the sine under the root and has its own gain chain. The modulators
    // placed there are global ones, while "LocalLFO" in the sine's chain is not.
    auto* container = dynamic_cast<ModulatorSynth*> (addModule (t.mc.root.get(), "GlobalModulatorContainer", "Globals"));
    ASSERT_NE (container, nullptr);
    auto* globalLfo = dynamic_cast<Modulator*> (addModule (container->getGainModulatorChain(), "LFO", "GlobalLFO"));
    auto* globalEnvelope = dynamic_cast<Modulator*> (addModule (container->getGainModulatorChain(), "AHDSR", "GlobalEnv"));
    auto* localLfo = dynamic_cast<Modulator*> (addModule (t.mc.synth->getGainModulatorChain(), "LFO", "LocalLFO"));
    ASSERT_TRUE (globalLfo != nullptr && globalEnvelope != nullptr && localLfo != nullptr);
    t.prepare();

    ScriptingApi::ModuleBuilder builder (t.p);
    auto* target = t.mc.synth->getGainModulatorChain();

    // Refusals are thrown as a juce::String; this turns one into a returned text, where empty
    // means that nothing was thrown.
    const auto failure = [&] (Modulator* source) -> juce::String
    {
        try
        {
            builder.connectToGlobalModulator (target, source, "Reader", false);
        }
        catch (const juce::String& s)
        {
            return s;
        }

        return {};
    };

    EXPECT_EQ (failure (nullptr), "Global Modulator does not exist");
    EXPECT_EQ (failure (localLfo), "The modulator you passed in is not a global modulator. You must specify a modulator in a Global Modulator Container");
    EXPECT_EQ (failure (globalEnvelope), "Not a global modulator");
    // The three refusals must come before anything is inserted, so no reader is left behind.
    EXPECT_EQ (countWithId (target, "Reader"), 0);

    auto* reader = builder.connectToGlobalModulator (target, globalLfo, "Reader", false);
    ASSERT_NE (reader, nullptr);
    // The source is an LFO, and the reader made for it is the time-variant kind.
    EXPECT_EQ (reader->getType().toString(), "GlobalTimeVariantModulator");
    EXPECT_EQ (countWithId (target, "Reader"), 1);
    // Connecting again under the same id returns the existing reader.
    EXPECT_EQ (builder.connectToGlobalModulator (target, globalLfo, "Reader", false), reader);
}

TEST (ModuleBuilder, AContainerOwnerCountsAndIndexesItsSynthesisers)
{
    ApiTree t (false);
    addModule (t.mc.root.get(), "SineSynth", "Other");
    // Attached to the root and not to the sine, so "Synth" in this script means a container with
    // two children: "Sine" at index 0 and "Other" at index 1.
    t.attachScript (t.mc.root.get());
    t.prepare();

    ASSERT_TRUE (t.compile ("Probe.record(Synth.getNumChildSynths());\n"
                            "Probe.record(Synth.getChildSynthByIndex(1));\n"
                            "Probe.record(Synth.getChildSynthByIndex(5));\n"
                            "Probe.record(Synth.getChildSynth(\"Sine\"));\n"
                            "Probe.record(Synth.getSlotFX(\"Other\"));\n")
                     .result.wasOk());
    EXPECT_EQ ((int) t.value (0), 2);
    EXPECT_EQ (t.recorded<ScriptingSynth> (1)->getSynth()->getId(), "Other");
    // An index past the last child gives a handle without a synthesiser, not a script error.
    EXPECT_EQ (t.recorded<ScriptingSynth> (2)->getSynth(), nullptr);
    EXPECT_EQ (t.recorded<ScriptingSynth> (3)->getSynth(), t.mc.synth);
    ASSERT_NE (t.recorded<ScriptingSlotFX> (4), nullptr);
    // "Other" exists but is a synthesiser, so the script gets a slot handle with nothing in it.
    EXPECT_EQ (t.recorded<ScriptingSlotFX> (4)->getSlotFX(), nullptr);
}
} // namespace ModuleBuilderTest
