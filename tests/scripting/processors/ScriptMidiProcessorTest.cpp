#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/TestPaths.h"
#include "tests/support/DebugLogRecords.h"
#include "tests/support/AllocationCounter.h"

#include "devtools/DebugLogger.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/components/ScriptingContent.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/events/EventIdHandler.h"
#include "vq_core/factory/FactoryTypeTables.h"
#include "vq_core/synth/ModulatorSynthVoice.h"
#include "vq_core/threading/ScopedPerformanceCheck.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/util/ModalDialogs.h"

#include <atomic>
#include <thread>

namespace ScriptMidiProcessorTest
{
using namespace ovra;
using namespace ovra::test;
using KSH = MainController::KillStateHandler;

/** The script processor with a Probe and one MessageHolder ("MessageHolder") for the scripts. */
struct ProbedMidiProcessor : public JavascriptMidiProcessor
{
    using JavascriptMidiProcessor::JavascriptMidiProcessor;

    void registerApiObjects() override
    {
        JavascriptMidiProcessor::registerApiObjects();
        getScriptEngine()->registerApiClass (new ProbeObject (*getMainController(), probe));
        holder = new ScriptingObjects::ScriptingMessageHolder (this);
        getScriptEngine()->registerApiClass (holder.get());
        getScriptEngine()->registerApiClass (new HeldObject (*this));
        getScriptEngine()->registerApiClass (new GateObject (*this));
    }

    /** "Gate.isClosed()": true while the test keeps the gate closed, so a callback can run for exactly as
        long as the test needs, whatever the machine's load; while it is closed, each call moves
        the running callback's deadline on. */
    struct GateObject : public ApiClass
    {
        explicit GateObject (ProbedMidiProcessor& p) : ApiClass (0), owner (p)
        {
            addFunction ("isClosed", [] (ApiClass* a) -> juce::var
                         {
                             auto& owner = static_cast<GateObject*> (a)->owner;
                             const bool closed = owner.gateClosed.load();
                             if (closed)
                                 owner.getScriptEngine()->extendTimeout (1000);
                             return closed;
                         });
        }

        juce::Identifier getObjectName() const override { return "Gate"; }
        ProbedMidiProcessor& owner;
    };

    /** "Held.get()": the same holder as a value a script can pass on. */
    struct HeldObject : public ApiClass
    {
        explicit HeldObject (ProbedMidiProcessor& p) : ApiClass (0), owner (p)
        {
            addFunction ("get", [] (ApiClass* a) -> juce::var { return juce::var (static_cast<HeldObject*> (a)->owner.holder.get()); });
        }

        juce::Identifier getObjectName() const override { return "Held"; }
        ProbedMidiProcessor& owner;
    };

    ProbeRecord probe;
    ScriptingObjects::ScriptingMessageHolder::Ptr holder;
    std::atomic<bool> gateClosed { false };
};

/** Root, sine synthesiser with the script processor in its MIDI chain, and a host audio thread. */
struct ScriptTree
{
    /** The processor goes into the sine synthesiser's MIDI chain, or into the root container's. */
    explicit ScriptTree (bool inRoot = false, const juce::String& id = "Script")
    {
        p = new ProbedMidiProcessor (&mc, id);
        ModulatorSynth* owner = inRoot ? static_cast<ModulatorSynth*> (mc.root.get()) : mc.synth;
        p->setOwnerSynth (owner);
        owner->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        mc.prepareToPlay (44100.0, 512);
    }

    /** Compiles before audio runs (the compile then finishes within the call). */
    JavascriptProcessor::CompileOutcome compile (const juce::String& onInit, const juce::String& callbacks)
    {
        setMidiScriptSnippets (*p, onInit, callbacks);

        JavascriptProcessor::CompileOutcome outcome { juce::Result::fail ("not finished"), -1 };
        p->requestCompile ([&outcome] (const JavascriptProcessor::CompileOutcome& o) { outcome = o; });
        return outcome;
    }

    juce::AudioSampleBuffer& block (juce::MidiBuffer midi = {}) { return at.block (512, midi); }

    /** The events the synthesiser rendered in the last block, in order. */
    juce::Array<OvraEvent> renderedEvents() const
    {
        juce::Array<OvraEvent> list;

        for (auto& e : mc.synth->getEventBuffer())
            list.add (e);

        return list;
    }

    juce::Array<OvraEvent> pendingEvents() const
    {
        juce::Array<OvraEvent> list;

        for (auto& e : mc.synth->getMidiProcessorChain()->getPendingEvents())
            list.add (e);

        return list;
    }

    AudioTestController mc;
    ProbedMidiProcessor* p = nullptr;
    HostAudioThread at { mc };
};

juce::MidiBuffer noteOn (int note, int sample) { return midiOf ({ { juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), sample } }); }

TEST (ScriptMidiProcessor, IsTheFirstMidiProcessorTypeWithItsIdentity)
{
    AudioTestController mc;
    ProbedMidiProcessor p (&mc, "s");
    EXPECT_EQ (p.getType().toString(), "ScriptProcessor");
    EXPECT_EQ (p.getName(), "Script Processor");
    EXPECT_EQ (p.getDescription(), "MIDI Processor that allows scripting.");
    EXPECT_EQ (juce::String (FactoryTypeTables::midiProcessors()[0].type), "ScriptProcessor");
    ASSERT_EQ (p.getSnippetCount(), 6);

    const char* ids[] = { "onInit", "onNoteOn", "onNoteOff", "onController", "onTimer", "onControl" };

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (p.snippetAt (i)->getCallbackName().toString(), ids[i]);

    EXPECT_EQ (p.getControlCallbackIndex(), 5);
    EXPECT_TRUE (p.addToFront (true));
    EXPECT_TRUE (p.isFront());
}

TEST (ScriptMidiProcessor, TwoPlayedNotesAndANoteOffEndOnlyTheSecondNote)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("reg a = 0; reg b = 0;\nSynth.setShouldKillRetriggeredNote(false);",
                            "function onNoteOn()\n{\n\tMessage.ignoreEvent(true);\n\ta = Synth.playNote(60, 100);\n"
                            "\tb = Synth.playNote(60, 100);\n\tSynth.noteOff(60);\n\tProbe.record(a);\n\tProbe.record(b);\n}\n")
                     .result.wasOk());

    t.block (noteOn (64, 96));
    ASSERT_EQ (t.p->probe.size(), 2);
    const int a = t.p->probe.get()[0].value;
    const int b = t.p->probe.get()[1].value;
    EXPECT_EQ (b, a + 1);

    int noteOns = 0, noteOffs = 0;

    for (auto& e : t.renderedEvents())
    {
        if (e.isNoteOn() && e.getNoteNumber() == 60)
        {
            ++noteOns;
            EXPECT_TRUE (e.isArtificial());
            EXPECT_EQ (e.getTimestamp(), 96); // at the incoming note's time
        }

        if (e.isNoteOff())
        {
            ++noteOffs;
            EXPECT_EQ ((int) e.getEventId(), b);
            EXPECT_TRUE (e.isArtificial());
        }

        if (e.isNoteOn() && e.getNoteNumber() == 64)
        {
            EXPECT_TRUE (e.isIgnored());
        }
    }

    EXPECT_EQ (noteOns, 2);
    EXPECT_EQ (noteOffs, 1);

    // The first note still sounds; the ignored host note never started a voice.
    t.block();
    EXPECT_EQ (t.mc.synth->getNumActiveVoices(), 1);
    EXPECT_GT (t.at.output.getMagnitude (0, 0, 512), 0.001f);
}

TEST (ScriptMidiProcessor, ASecondNoteOffByEventIdMovesThePendingNoteOffToZero)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("reg id = 0;",
                            "function onNoteOn()\n{\n\tid = Synth.addNoteOn(1, 60, 100, 0);\n"
                            "\tSynth.noteOffDelayedByEventId(id, 5000);\n\tProbe.record(id);\n}\n"
                            "function onController()\n{\n\tSynth.noteOffByEventId(id);\n}\n")
                     .result.wasOk());

    t.block (noteOn (64, 0));
    const int id = t.p->probe.get()[0].value;

    // 5000 minus the block on the audio thread: pending at 4488 - 512 after this block.
    auto pending = t.pendingEvents();
    ASSERT_EQ (pending.size(), 1);
    EXPECT_EQ ((int) pending[0].getEventId(), id);
    EXPECT_EQ (pending[0].getTimestamp(), 5000 - 512 - 512);

    t.block (midiOf ({ { juce::MidiMessage::controllerEvent (1, 1, 10), 0 } }));
    EXPECT_TRUE (t.pendingEvents().isEmpty());

    bool found = false;

    for (auto& e : t.renderedEvents())
        if (e.isNoteOff() && (int) e.getEventId() == id)
            found = e.getTimestamp() == 0;

    EXPECT_TRUE (found);

    // Nothing pending with that id any more: a third call changes nothing.
    t.block (midiOf ({ { juce::MidiMessage::controllerEvent (1, 1, 10), 0 } }));
    EXPECT_TRUE (t.pendingEvents().isEmpty());
}

TEST (ScriptMidiProcessor, KeyStateAndSustainFollowTheEvents)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("",
                            "function onController()\n{\n\tProbe.record(Synth.isSustainPedalDown());\n}\n"
                            "function onNoteOff()\n{\n\tProbe.record(Synth.getNumPressedKeys() + \":\" + Synth.isKeyDown(60));\n}\n")
                     .result.wasOk());

    // onNoteOn is empty: the key still counts.
    t.block (noteOn (60, 0));
    auto* synthObject = t.p->getSynthObject();
    ASSERT_NE (synthObject, nullptr);
    EXPECT_EQ (synthObject->getNumPressedKeys(), 1);
    EXPECT_TRUE (synthObject->isKeyDown (60));

    struct Case { int value; bool down; };
    const Case cases[] = { { 65, true }, { 64, false }, { 127, true }, { 0, false } };

    for (auto& c : cases)
    {
        t.p->probe.clear();
        t.block (midiOf ({ { juce::MidiMessage::controllerEvent (1, 64, c.value), 0 } }));
        EXPECT_EQ (t.p->probe.values(), c.down ? "1" : "0") << c.value;
    }

    t.p->probe.clear();
    t.block (midiOf ({ { juce::MidiMessage::noteOff (1, 60), 0 } }));
    EXPECT_EQ (t.p->probe.values(), "0:0");

    // Never below 0; artificial note-ons do not count.
    OvraEvent off (OvraEvent::Type::NoteOff, 61, 0, 1);
    synthObject->handleNoteCounter (off, false);
    EXPECT_EQ (synthObject->getNumPressedKeys(), 0);
    OvraEvent artificial (OvraEvent::Type::NoteOn, 62, 100, 1);
    artificial.setArtificial();
    synthObject->handleNoteCounter (artificial, true);
    EXPECT_EQ (synthObject->getNumPressedKeys(), 0);
    EXPECT_FALSE (synthObject->isKeyDown (62));
}

TEST (ScriptMidiProcessor, TimersTickInTheirSlotAndOnlyForTheirOwnTimerEvents)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("Synth.startTimer(0.1);", "function onTimer()\n{\n\tProbe.record(Message.getTimestamp());\n}\n").result.wasOk());
    EXPECT_EQ (t.p->timerSlotIndex, 0);
    EXPECT_DOUBLE_EQ (t.mc.synth->getTimerInterval (0), 0.1);

    for (int i = 0; i < 87; ++i) // one second
        t.block();

    const auto ticks = t.p->probe.get();
    EXPECT_GE (ticks.size(), 9);
    EXPECT_LE (ticks.size(), 11);

    for (auto& e : ticks)
    {
        EXPECT_EQ ((int) e.value % 8, 0);
        EXPECT_LT ((int) e.value, 512);
    }

    // A timer event of another slot, or one already ignored, runs nothing and stays as it was.
    t.p->probe.clear();
    auto other = OvraEvent::createTimerEvent (1, 0);
    auto ignored = OvraEvent::createTimerEvent (0, 0);
    ignored.ignoreEvent (true);
    auto own = OvraEvent::createTimerEvent (0, 0);
    t.at.call ([&] { t.p->processEvent (other); t.p->processEvent (ignored); t.p->processEvent (own); });
    EXPECT_FALSE (other.isIgnored());
    EXPECT_TRUE (ignored.isIgnored());
    EXPECT_TRUE (own.isIgnored());
    EXPECT_EQ (t.p->probe.size(), 1);
}

// A timer started by a key, ticking at intervals shorter than the block (several ticks, the
// first one among them, in one block of 4096): every tick's note lies in the block that holds
// its exact time, within the raster of it, at every block size.
TEST (ScriptMidiProcessor, TimerNotesKeepTheirExactTimeWhenSeveralTicksFallIntoOneBlock)
{
    struct Case
    {
        const char* what;
        const char* onTimer;
        double first, second; // the intervals before the odd and the even ticks, in seconds
    };

    const Case cases[] = {
        { "periodic 10 ms", "function onTimer()\n{\n\tSynth.addNoteOn(1, 72, 100, 0);\n\tSynth.addNoteOff(1, 72, 64);\n}\n", 0.01, 0.01 },
        { "restarted 15 / 5 ms",
          "function onTimer()\n{\n\tlong = !long;\n\tSynth.startTimer(long ? 0.015 : 0.005);\n"
          "\tSynth.addNoteOn(1, 72, 100, 0);\n\tSynth.addNoteOff(1, 72, 64);\n}\n",
          0.015, 0.005 },
    };

    for (const auto& c : cases)
    {
        for (int bs : { 7, 512, 4096 })
        {
            ScriptTree t;
            t.mc.prepareToPlay (44100.0, 4096);
            ASSERT_TRUE (t.compile ("var long = true;", "function onNoteOn()\n{\n\tSynth.startTimer(" + juce::String (c.first) + ");\n}\n" + c.onTimer).result.wasOk());

            // The key at 100 goes to the raster line before it.
            const juce::int64 duration = (juce::int64) ((bs < 64 ? 10.0 : 60.0) * 44100.0), keyTime = 100;
            std::vector<juce::int64> ticks;

            for (juce::int64 now = 0; now < duration; now += bs)
            {
                juce::MidiBuffer midi;

                if (keyTime >= now && keyTime < now + bs)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), (int) (keyTime - now));

                t.at.block (bs, midi);

                for (auto& e : t.mc.synth->getEventBuffer())
                    if (e.isNoteOn() && e.isArtificial() && ! e.isIgnored())
                        ticks.push_back (now + e.getTimestamp());
            }

            ASSERT_GT (ticks.size(), (size_t) (duration / 44100 * 60)) << c.what << " " << bs;

            double exact = (double) (keyTime - keyTime % 8);
            double worst = 0.0;
            size_t worstIndex = 0;

            for (size_t i = 0; i < ticks.size(); ++i)
            {
                exact += (i % 2 == 0 ? c.first : c.second) * 44100.0;

                if (const double d = std::abs ((double) ticks[i] - exact); d > worst)
                {
                    worst = d;
                    worstIndex = i;
                }
            }

            EXPECT_LT (worst, 8.0) << c.what << " block " << bs << " tick " << worstIndex << " at " << ticks[worstIndex];
        }
    }
}

TEST (ScriptMidiProcessor, WithAllFourSlotsTakenStartTimerStartsNothing)
{
    ScriptTree t;

    for (int i = 0; i < 4; ++i)
        t.mc.synth->startTimer (i, 1.0, 0);

    ASSERT_TRUE (t.compile ("Synth.startTimer(0.1);\nProbe.record(Synth.isTimerRunning());", "function onTimer()\n{\n\tProbe.record(1);\n}\n")
                     .result.wasOk());
    EXPECT_EQ (t.p->timerSlotIndex, -1);
    EXPECT_EQ (t.p->probe.values(), "0");

    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ (t.mc.synth->getTimerInterval (i), 1.0);
}

TEST (ScriptMidiProcessor, AnEndlessNoteCallbackStopsInTimeWithALocatedErrorAndLaterBlocksRender)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("Synth.startTimer(0.05);",
                            "function onNoteOn()\n{\n\twhile (true) {}\n}\n"
                            "function onTimer()\n{\n\tProbe.record(1);\n}\n")
                     .result.wasOk());

    // The block returns, the callback was stopped by its own short limit (not the 15 s default);
    // how long that takes is measured in scripting_bench (EndlessCallback).
    t.block (noteOn (60, 0));
    const auto error = t.p->getLastCompileResult().getErrorMessage();
    EXPECT_TRUE (error.startsWith ("onNoteOn() - Line 3")) << error;
    EXPECT_TRUE (error.contains ("Execution timed out")) << error;
    EXPECT_EQ (t.p->getLastStoppedCallbackLimit(), JavascriptMidiProcessor::eventCallbackTimeLimit);

    // onTimer waits for a good result; the blocks go on.
    t.p->probe.clear();

    for (int i = 0; i < 20; ++i)
        t.block();

    EXPECT_EQ (t.p->probe.size(), 0);
    EXPECT_GT (t.at.output.getMagnitude (0, 0, 512), 0.01f); // the note itself plays
}

TEST (ScriptMidiProcessor, AnEndlessTimerCallbackStopsWithinItsLimit)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("Synth.startTimer(0.01);", "function onTimer()\n{\n\tProbe.record(1);\n\twhile (true) {}\n}\n").result.wasOk());

    // A timer event in every block (10 ms against 11.6 ms blocks). The blocks all return; the
    // first callback is stopped by the timer's own limit and the callback stays suspended, so
    // it runs once. How long the stopped block takes is measured in scripting_bench
    // (EndlessCallback), not here: a loaded machine stretches any wall-clock bound.
    for (int i = 0; i < 6; ++i)
        t.block();

    const auto error = t.p->getLastCompileResult().getErrorMessage();
    EXPECT_TRUE (error.startsWith ("onTimer() - Line 4")) << error;
    EXPECT_TRUE (error.contains ("Execution timed out")) << error;
    EXPECT_EQ (t.p->getLastStoppedCallbackLimit(), JavascriptMidiProcessor::timerCallbackTimeLimit);
    EXPECT_EQ (t.p->probe.values(), "1");
}

TEST (ScriptMidiProcessor, WhileAnotherThreadIsInsideTheInterpreterEventsPassUnchangedAndAreCounted)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("", "function onNoteOn()\n{\n\tMessage.setNoteNumber(10);\n}\n").result.wasOk());

    {
        LockHelpers::SafeLock sl (&t.mc, LockHelpers::ScriptLock);
        t.block (noteOn (60, 0));
    }

    EXPECT_EQ (t.p->getNumSkippedEvents(), 1);
    EXPECT_EQ (t.renderedEvents()[0].getNoteNumber(), 60);

    t.block (noteOn (61, 0));
    EXPECT_EQ (t.renderedEvents()[0].getNoteNumber(), 10);
    EXPECT_EQ (t.p->getNumSkippedEvents(), 1);
}

TEST (ScriptMidiProcessor, ALongControlCallbackNeverHoldsUpTheAudioThread)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("const var k = Content.addKnob(\"K\", 0, 0);",
                            "function onNoteOn()\n{\n\tMessage.setNoteNumber(10);\n}\n"
                            "function onControl(number, value)\n{\n\tProbe.record(\"start\");\n\twhile (Gate.isClosed()) {}\n\tProbe.record(\"end\");\n}\n")
                     .result.wasOk());
    // The compile's restore of the controls ran onControl once already (through the open gate).
    t.block();
    t.p->probe.clear();

    // Whatever fails below, the gate opens before the tree goes.
    t.p->gateClosed.store (true);
    struct OpenAtExit
    {
        ~OpenAtExit() { flag.store (false); }
        std::atomic<bool>& flag;
    } openAtExit { t.p->gateClosed };

    t.p->controlCallback (t.p->getContent()->getComponent (0), 1.0);
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() >= 1; }));

    // The callback runs until the gate opens. A block that waited for it would never return
    // here; one that ran the script would have changed the note. Every note passes unchanged
    // and is counted as skipped.
    const int skippedBefore = t.p->getNumSkippedEvents();
    constexpr int numBlocks = 20;

    for (int i = 0; i < numBlocks; ++i)
    {
        t.block (noteOn (60, 0));
        const auto events = t.renderedEvents();
        EXPECT_EQ (events.size(), 1);
        EXPECT_EQ (events.isEmpty() ? -1 : events[0].getNoteNumber(), 60) << i;
    }

    t.p->gateClosed.store (false);
    ASSERT_TRUE (waitForScriptThread (t.mc, t.p));

    // The callback ran to its end, so it was inside during every block.
    EXPECT_EQ (t.p->probe.values(), "start end");
    EXPECT_EQ (t.p->getNumSkippedEvents() - skippedBefore, numBlocks);
}

TEST (ScriptMidiProcessor, NotesMadeOffTheAudioThreadArriveAtTheNextBlockWithTheReturnedId)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("const var k = Content.addKnob(\"K\", 0, 0);",
                            "function onControl(number, value)\n{\n\tProbe.record(Synth.addNoteOn(1, 72, 100, 600));\n}\n")
                     .result.wasOk());

    // The compile's restore of the controls ran onControl once already.
    t.block();
    t.block();
    t.p->probe.clear();
    ASSERT_TRUE (t.pendingEvents().isEmpty());

    t.p->controlCallback (t.p->getContent()->getComponent (0), 1.0);
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 1; }));
    ASSERT_TRUE (waitForScriptThread (t.mc, t.p));
    EXPECT_NE (t.p->probe.get()[0].threadKind, (int) KSH::AudioThread);
    const int id = t.p->probe.get()[0].value;

    t.block();
    auto pending = t.pendingEvents();
    ASSERT_EQ (pending.size(), 1);
    EXPECT_EQ ((int) pending[0].getEventId(), id);
    EXPECT_EQ (pending[0].getTimestamp(), 600 - 512); // no audio-thread step off the audio thread

    // The stored note-on is found by its id.
    t.block();
    const auto stored = t.mc.getEventHandler().popNoteOnFromEventId ((juce::uint16) id);
    EXPECT_EQ (stored.getNoteNumber(), 72);
}

TEST (ScriptMidiProcessor, DeferredCallbacksRunOnTheScriptThreadWithReadOnlyEvents)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("Synth.deferCallbacks(true);",
                            "function onNoteOn()\n{\n\tMessage.setNoteNumber(10);\n\tMessage.ignoreEvent(true);\n"
                            "\tProbe.record(Message.getNoteNumber());\n}\n")
                     .result.wasOk());
    ASSERT_TRUE (t.p->isDeferred());

    t.block (noteOn (60, 0));
    EXPECT_EQ (t.renderedEvents()[0].getNoteNumber(), 60);
    EXPECT_FALSE (t.renderedEvents()[0].isIgnored());

    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 1; }));
    EXPECT_EQ (t.p->probe.values(), "60");
    EXPECT_EQ (t.p->probe.get()[0].threadKind, (int) KSH::ScriptingThread);

    // Artificial events never reach the script; a 1,024th pending event is lost.
    t.p->probe.clear();
    OvraEvent artificial (OvraEvent::Type::NoteOn, 62, 100, 1);
    artificial.setArtificial();
    t.at.call ([&] {
        t.p->processEvent (artificial);

        for (int i = 0; i < 1100; ++i)
        {
            OvraEvent e (OvraEvent::Type::Controller, 1, 1, 1);
            t.p->processEvent (e);
        }
    });

    EXPECT_EQ (t.p->getNumPendingDeferredEvents(), 1023);
    t.p->handleDeferredEventsNow();
    EXPECT_EQ (t.p->getNumPendingDeferredEvents(), 0);
    ASSERT_TRUE (waitForScriptThread (t.mc, t.p));
    EXPECT_EQ (t.p->probe.size(), 0);
}

TEST (ScriptMidiProcessor, InDeferredModeAShortTimerRunsTheOwnTimerAtOneMillisecond)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("Synth.deferCallbacks(true);\nSynth.startTimer(0.0005);\nProbe.record(Synth.getTimerInterval());",
                            "function onTimer()\n{\n\tProbe.record(\"tick\");\n}\n")
                     .result.wasOk());

    EXPECT_EQ (t.p->probe.values(), "0.001");
    EXPECT_TRUE (t.p->isTimerRunning());
    EXPECT_EQ (t.p->getTimerInterval(), 1);
    EXPECT_EQ (t.p->timerSlotIndex, -1);

    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() > 3; }));
    EXPECT_EQ (t.p->probe.get()[1].threadKind, (int) KSH::MessageThread);
}

TEST (ScriptMessage, FieldRules)
{
    AudioTestController mc;
    ProbedMidiProcessor p (&mc, "s");
    ScriptingApi::Message m (&p);

    struct Case
    {
        const char* name;
        std::function<void (ScriptingApi::Message&)> call;
        std::function<int (const OvraEvent&)> read;
        int expected;
    };

    const Case cases[] = {
        { "setNoteNumber(200)", [] (auto& x) { x.setNoteNumber (200); }, [] (auto& e) { return (int) e.getNoteNumber(); }, 127 },
        { "setNoteNumber(-1)", [] (auto& x) { x.setNoteNumber (-1); }, [] (auto& e) { return (int) e.getNoteNumber(); }, 127 },
        { "setNoteNumber(300)", [] (auto& x) { x.setNoteNumber (300); }, [] (auto& e) { return (int) e.getNoteNumber(); }, 44 },
        { "setGain(50)", [] (auto& x) { x.setGain (50); }, [] (auto& e) { return e.getGain(); }, 36 },
        { "setGain(-200)", [] (auto& x) { x.setGain (-200); }, [] (auto& e) { return e.getGain(); }, -100 },
        { "setTransposeAmount(200)", [] (auto& x) { x.setTransposeAmount (200); }, [] (auto& e) { return e.getTransposeAmount(); }, -56 },
        { "setChannel(17)", [] (auto& x) { x.setChannel (17); }, [] (auto& e) { return (int) e.getChannel(); }, 17 },
        { "setControllerValue(100)", [] (auto& x) { x.setControllerValue (100); }, [] (auto& e) { return (int) e.getVelocity(); }, 100 },
        { "delayEvent(-1000)", [] (auto& x) { x.delayEvent (-1000); }, [] (auto& e) { return e.getTimestamp(); }, 0 },
        { "delayEvent keeps ignored", [] (auto& x) { x.ignoreEvent (true); x.delayEvent (8); }, [] (auto& e) { return (int) e.isIgnored() * 1000 + e.getTimestamp(); }, 1208 },
    };

    for (auto& c : cases)
    {
        OvraEvent e (OvraEvent::Type::NoteOn, 60, 100, 1);
        e.setTimestamp (200);
        m.bindEvent (e);
        c.call (m);
        EXPECT_EQ (c.read (e), c.expected) << c.name;
    }

    OvraEvent bend (OvraEvent::Type::PitchBend, 3, 64, 1);
    m.bindEvent (bend);
    EXPECT_EQ ((int) m.getControllerNumber(), 128);
    EXPECT_EQ ((int) m.getControllerValue(), 64 * 128 + 3);
    EXPECT_EQ (m.getProgramChangeNumber(), -1);

    OvraEvent on (OvraEvent::Type::NoteOn, 60, 100, 1);
    m.bindEvent (on);
    EXPECT_TRUE (m.getControllerNumber().isUndefined());
    EXPECT_TRUE (m.getControllerValue().isUndefined());
}

TEST (ScriptMessage, MakeArtificialPairsNoteOffsWithItsNoteOnsOnce)
{
    AudioTestController mc;
    ProbedMidiProcessor p (&mc, "s");
    ScriptingApi::Message m (&p);
    auto& h = mc.getEventHandler();

    OvraEvent on (OvraEvent::Type::NoteOn, 60, 100, 1);
    m.bindEvent (on);
    const auto before = h.peekNextEventId();
    const int id = m.makeArtificial();
    EXPECT_EQ (id, (int) before);
    EXPECT_EQ (m.makeArtificial(), id); // twice: one id
    EXPECT_EQ (h.peekNextEventId(), (juce::uint16) (before + 1));
    EXPECT_TRUE (on.isArtificial());

    OvraEvent off (OvraEvent::Type::NoteOff, 60, 0, 1);
    m.bindEvent (off);
    EXPECT_EQ (m.makeArtificial(), id);
    EXPECT_FALSE (off.isIgnored());
    EXPECT_TRUE (h.popNoteOnFromEventId ((juce::uint16) id).isEmpty());

    OvraEvent second (OvraEvent::Type::NoteOff, 60, 0, 1);
    m.bindEvent (second);
    EXPECT_EQ (m.makeArtificial(), 0);
    EXPECT_TRUE (second.isIgnored());

    OvraEvent cc (OvraEvent::Type::Controller, 1, 10, 1);
    cc.setEventId (7);
    m.bindEvent (cc);
    EXPECT_EQ (m.makeArtificial(), 7);
    EXPECT_TRUE (cc.isArtificial());
    EXPECT_EQ (h.peekNextEventId(), (juce::uint16) (before + 1));
}

TEST (ScriptMessage, AfterItsCallbackTheMessageReadsItsCopyAndWritesNothing)
{
    AudioTestController mc;
    ProbedMidiProcessor p (&mc, "s");
    ScriptingApi::Message m (&p);

    EXPECT_FALSE (m.isArtificial());
    EXPECT_EQ (m.makeArtificial(), 0);

    OvraEvent e (OvraEvent::Type::NoteOn, 60, 100, 1);
    m.bindEvent (e);
    m.setVelocity (90);
    m.finishCallback();

    // The buffer slot is reused for another event.
    e = OvraEvent (OvraEvent::Type::Controller, 7, 1, 1);
    EXPECT_EQ (m.getNoteNumber(), 60);
    EXPECT_EQ (m.getVelocity(), 90);

    m.setNoteNumber (20);
    m.ignoreEvent (true);
    EXPECT_EQ (e.getNoteNumber(), 7);
    EXPECT_FALSE (e.isIgnored());
    EXPECT_EQ (m.getNoteNumber(), 60);

    // A read-only binding reads but never writes.
    OvraEvent ro (OvraEvent::Type::NoteOn, 50, 100, 1);
    m.bindReadOnlyEvent (ro);
    m.setVelocity (1);
    EXPECT_EQ (m.getVelocity(), 100);
    EXPECT_EQ (ro.getVelocity(), 100);

    ScriptingObjects::ScriptingMessageHolder::Ptr holder (new ScriptingObjects::ScriptingMessageHolder (&p));
    m.store (juce::var (holder.get()));
    EXPECT_EQ (holder->getMessageCopy().getNoteNumber(), 50);
    m.store (juce::var (3)); // not a holder: nothing
}

TEST (ScriptMessageHolder, FieldRulesThroughAScript)
{
    ScriptTree t;
    const auto outcome = t.compile ("MessageHolder.setVelocity(300); Probe.record(MessageHolder.getVelocity());\n"
                                    "MessageHolder.setChannel(17); Probe.record(MessageHolder.getChannel());\n"
                                    "MessageHolder.setType(1); MessageHolder.setType(14); Probe.record(MessageHolder.isNoteOn());\n"
                                    "MessageHolder.ignoreEvent(true); MessageHolder.setTimestamp(2000000000);\n"
                                    "Probe.record(MessageHolder.getTimestamp());\n"
                                    "MessageHolder.setNoteNumber(-1); Probe.record(MessageHolder.getNoteNumber());\n"
                                    "MessageHolder.setGain(50); Probe.record(MessageHolder.getGain());\n"
                                    "Probe.record(MessageHolder.dump());",
                                    "");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();

    EXPECT_EQ (t.p->probe.values(),
               "44 17 1 268435455 127 36 Type: NoteOn, Channel: 17, Number: 127, Value: 44, EventId: 0, Timestamp: 268435455, ");
    EXPECT_TRUE (t.p->holder->getMessageCopy().isIgnored());
}

TEST (ScriptSynth, NoteOnTimesAndRefusals)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("",
                            "function onNoteOn()\n{\n\tProbe.record(Synth.playNote(60, 0));\n"
                            "\tProbe.record(Synth.addNoteOn(0, 60, 100, 0));\n"
                            "\tProbe.record(Synth.addNoteOn(1, 128, 100, 0));\n"
                            "\tProbe.record(Synth.addNoteOn(1, 60, 100, -1) );\n"
                            "\tSynth.addNoteOn(1, 64, 0, 0);\n"
                            "\tSynth.addNoteOn(1, 65, 90, 512 + 48);\n"
                            "\tSynth.addNoteOn(1, 66, 90, 200);\n"
                            "\tSynth.sendController(129, 8192);\n}\n")
                     .result.wasOk());

    t.block (noteOn (50, 104));
    EXPECT_EQ (t.p->probe.values(), "-1 -1 -1 -1");

    juce::StringArray seen;

    for (auto& e : t.renderedEvents())
        if (e.isArtificial() || e.isPitchWheel())
            seen.add (juce::String (OvraEvent::getTypeName (e.getType())) + " " + juce::String ((int) e.getNoteNumber()) + " "
                      + juce::String ((int) e.getVelocity()) + " @" + juce::String (e.getTimestamp()));

    // Velocity 0 is allowed for addNoteOn; 512 + 48 and 200 lose the block on the audio thread.
    EXPECT_TRUE (seen.contains ("NoteOn 64 0 @104")) << seen.joinIntoString (", ");
    EXPECT_TRUE (seen.contains ("NoteOn 65 90 @152")) << seen.joinIntoString (", ");
    EXPECT_TRUE (seen.contains ("NoteOn 66 90 @104")) << seen.joinIntoString (", ");
    EXPECT_TRUE (seen.contains ("PitchBend 0 64 @104")) << seen.joinIntoString (", ");
}
TEST (ScriptMidiProcessor, SteadyStateEventCallbacksAndDeferredPushesAllocateNothing)
{
    struct Case { const char* name; juce::String onInit; };
    const Case cases[] = {
        { "synchronous", "reg n = 0; reg v = 0;" },
        { "deferred", "reg n = 0; reg v = 0;\nSynth.deferCallbacks(true);" },
    };

    for (auto& c : cases)
    {
        ScriptTree t;
        ASSERT_TRUE (t.compile (c.onInit,
                                "function onNoteOn()\n{\n\tn = Message.getNoteNumber();\n\tv = Message.getVelocity();\n"
                                "\tMessage.setTransposeAmount(12);\n\tMessage.setGain(-3);\n\tMessage.delayEvent(8);\n"
                                "\tSynth.addNoteOn(1, n + 7, v, 0);\n}\n")
                         .result.wasOk());
        t.block (noteOn (60, 0));
        t.block();

        int allocations = -1;
        t.at.call ([&] {
            OvraEvent e (OvraEvent::Type::NoteOn, 60, 100, 1);
            t.p->processEvent (e); // the first event of the callback may still size its tables

            ScopedAllocationCount counting;

            for (int i = 0; i < 20; ++i)
            {
                OvraEvent on (OvraEvent::Type::NoteOn, 60, 100, 1);
                t.p->processEvent (on);
            }

            allocations = allocationCount.load();
        });

        EXPECT_EQ (allocations, 0) << c.name;
        EXPECT_TRUE (t.p->getLastCompileResult().wasOk()) << c.name;
    }
}
TEST (ScriptMidiProcessor, ControlCallbacksAddNotesWhileAudioRenders)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("const var k = Content.addKnob(\"K\", 0, 0);\nreg last = 0;",
                            "function onNoteOn()\n{\n\tMessage.setTransposeAmount(1);\n}\n"
                            "function onControl(number, value)\n{\n\tSynth.noteOffByEventId(last);\n"
                            "\tlast = Synth.addNoteOn(1, 60, 100, 64);\n}\n")
                     .result.wasOk());
    t.block();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread renderer ([&]
                          {
                              while (! stop.load())
                              {
                                  t.block (noteOn (50, 0));
                                  ++blocks;
                              }
                          });

    auto* knob = t.p->getContent()->getComponent (0);

    for (int i = 0; i < 100; ++i)
    {
        t.p->controlCallback (knob, (double) i);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    ASSERT_TRUE (waitForScriptThread (t.mc, t.p));
    stop = true;
    renderer.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_TRUE (t.p->getLastCompileResult().wasOk()) << t.p->getLastCompileResult().getErrorMessage();
}
//==============================================================================
/** "Type channel/number/value #id @time" of an event, fades with their own fields. */
juce::String describeEvent (const OvraEvent& e)
{
    juce::String s (OvraEvent::getTypeName (e.getType()));

    if (e.getType() == OvraEvent::Type::VolumeFade)
        return s + " " + juce::String (e.getFadeTime()) + "ms " + juce::String (e.getGain()) + "dB #" + juce::String ((int) e.getEventId());

    if (e.getType() == OvraEvent::Type::PitchFade)
        return s + " " + juce::String (e.getFadeTime()) + "ms " + juce::String (e.getCoarseDetune()) + "/" + juce::String (e.getFineDetune())
               + " #" + juce::String ((int) e.getEventId());

    return s + " " + juce::String ((int) e.getChannel()) + "/" + juce::String ((int) e.getNoteNumber()) + "/" + juce::String ((int) e.getVelocity())
           + " #" + juce::String ((int) e.getEventId()) + " @" + juce::String (e.getTimestamp()) + (e.isArtificial() ? " artificial" : "");
}

juce::StringArray describeAll (const juce::Array<OvraEvent>& events)
{
    juce::StringArray list;

    for (auto& e : events)
        list.add (describeEvent (e));

    return list;
}

TEST (ScriptMidiProcessor, EditorStatesAndTheSharedSymbol)
{
    AudioTestController mc;
    ProbedMidiProcessor p (&mc, "s");

    const char* names[] = { "contentShown", "onInitOpen", "onNoteOnOpen", "onNoteOffOpen", "onControllerOpen",
                            "onTimerOpen", "onControlOpen", "externalPopupShown" };

    // After the processor's own four, in order; the interface and onInit start open.
    EXPECT_EQ (p.getCallbackEditorStateOffset(), (int) JavascriptMidiProcessor::contentShown);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (p.getEditorStateForIndex (Processor::numEditorStates + i).toString(), names[i]);
        EXPECT_EQ (p.getEditorState (Processor::numEditorStates + i), i < 2) << names[i];
    }

    EXPECT_TRUE (p.getEditorStateForIndex (JavascriptMidiProcessor::numScriptEditorStates).isNull());

    // One symbol for every instance; the page is filled, the inside of the page is not.
    const auto symbol = p.getSymbol();
    ProbedMidiProcessor other (&mc, "t");
    EXPECT_FALSE (symbol.isEmpty());
    EXPECT_EQ (symbol.getBounds(), juce::Rectangle<float> (14.0f, 2.0f, 72.0f, 96.0f));
    EXPECT_EQ (other.getSymbol().toString(), symbol.toString());
    EXPECT_TRUE (symbol.contains (16.0f, 50.0f)) << "the page's border";
    EXPECT_FALSE (symbol.contains (25.0f, 50.0f)) << "the page";
    EXPECT_TRUE (symbol.contains (37.0f, 50.0f)) << "the opening brace";
    EXPECT_TRUE (symbol.contains (63.0f, 50.0f)) << "the closing brace";
}

TEST (ScriptMidiProcessor, ExportAndRestoreCarryScriptValuesAndEditorStates)
{
    const juce::String onInit = "const var k = Content.addKnob(\"K\", 0, 0);\nk.set(\"max\", 10);";

    juce::ValueTree state;
    {
        ScriptTree a;
        ASSERT_TRUE (a.compile (onInit, "function onNoteOn()\n{\n\tProbe.record(k.getValue());\n}\n").result.wasOk());
        a.p->setAttribute (0, 7.0f, juce::dontSendNotification);
        a.p->setEditorState (JavascriptMidiProcessor::onNoteOnOpen, true);
        a.p->setEditorState (JavascriptMidiProcessor::contentShown, false);
        state = a.p->exportAsValueTree();
    }

    // The editor states travel as texts; restoring reads none of them (they belong to the editor).
    const auto editorStates = state.getChildWithName ("EditorStates");
    EXPECT_EQ (editorStates.getProperty ("onNoteOnOpen").toString(), "1");
    EXPECT_EQ (editorStates.getProperty ("contentShown").toString(), "0");
    EXPECT_TRUE (state.getChildWithName ("Content").isValid());
    EXPECT_TRUE (state.getChildWithName ("UIData").isValid());
    EXPECT_TRUE (state.getProperty ("Script").toString().contains ("Probe.record(k.getValue())"));

    // A fresh processor in a tree: the restore compiles the script and then sets the values.
    ScriptTree b;
    b.p->restoreFromValueTree (state);
    ASSERT_TRUE (b.p->wasLastCompileSuccessful()) << b.p->getLastCompileResult().getErrorMessage();
    EXPECT_EQ (b.p->getIdentifierForParameterIndex (0).toString(), "K");
    EXPECT_FLOAT_EQ (b.p->getAttribute (0), 7.0f);
    EXPECT_TRUE (b.p->getEditorState (JavascriptMidiProcessor::contentShown));

    // The restored callbacks run with the restored value.
    b.block (noteOn (60, 0));
    ASSERT_EQ (b.p->probe.size(), 1);
    EXPECT_EQ ((double) b.p->probe.get()[0].value, 7.0);

    juce::String restored;
    b.p->joinSnippets (restored, {});
    EXPECT_EQ (restored, state.getProperty ("Script").toString());
}

TEST (ScriptSynth, FadesCarryTheirFieldsAndAFadeToSilenceEndsItsNote)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("const var k = Content.addKnob(\"K\", 0, 0);\nreg id = 0;",
                            "function onControl(number, value)\n{\n"
                            "\tid = Synth.addNoteOn(1, 60, 100, 0);\n"
                            "\tSynth.addVolumeFade(id, 20000, 50);\n"   // 14-bit fade time, gain limited to 36
                            "\tSynth.addVolumeFade(id, 10, 200);\n"     // low 8 bits, signed
                            "\tSynth.addPitchFade(id, 100, 300, -300);\n"
                            "\tSynth.addVolumeFade(0, 10, 0);\n"        // refused: id
                            "\tSynth.addVolumeFade(id, -1, 0);\n"       // refused: fade time
                            "\tSynth.addPitchFade(-5, 10, 1, 1);\n"     // refused: id
                            "\tSynth.addVolumeFade(id, 500, -100);\n"
                            "\tProbe.record(id);\n}\n")
                     .result.wasOk());

    // The compile's restore of the controls ran onControl once already.
    t.block();
    t.p->probe.clear();

    // Outside an event callback (the "Javascript Thread"): base time 0, handed over at the next block.
    t.p->controlCallback (t.p->getContent()->getComponent (0), 1.0);
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 1; }));
    const juce::String id (t.p->probe.get()[0].value.toString());

    t.block();
    juce::StringArray expected { "NoteOn 1/60/100 #" + id + " @0 artificial",
                                 "VolumeFade 3616ms 36dB #" + id,
                                 "VolumeFade 10ms -56dB #" + id,
                                 "PitchFade 100ms 44/-44 #" + id,
                                 "VolumeFade 500ms -100dB #" + id };
    EXPECT_EQ (describeAll (t.renderedEvents()).joinIntoString (", "), expected.joinIntoString (", "));

    // The fade to -100 dB also ends the note, 500 ms at 44,100 Hz later (22,051), less this block.
    // (The compile's own onControl call left its note's note-off pending as well.)
    auto pendingFor = [&t] (const juce::String& eventId)
    {
        juce::StringArray found;

        for (auto& e : t.pendingEvents())
            if (juce::String ((int) e.getEventId()) == eventId)
                found.add (describeEvent (e));

        return found.joinIntoString (", ");
    };

    EXPECT_EQ (pendingFor (id), "NoteOff 1/60/1 #" + id + " @" + juce::String (22051 - 512) + " artificial");
    const int numPending = t.pendingEvents().size();

    // Its note-on is taken out of the table: a second fade to silence ends nothing.
    t.p->getSynthObject()->addVolumeFade (id.getIntValue(), 10, -100);
    t.block();
    EXPECT_EQ (describeAll (t.renderedEvents()).joinIntoString (", "), "VolumeFade 10ms -100dB #" + id);
    EXPECT_EQ (t.pendingEvents().size(), numPending);
    EXPECT_EQ (pendingFor (id), "NoteOff 1/60/1 #" + id + " @" + juce::String (22051 - 1024) + " artificial");
}

TEST (ScriptSynth, HeldMessagesAreQueuedAsArtificialCopies)
{
    ScriptTree t;
    ASSERT_TRUE (t.compile ("const var k = Content.addKnob(\"K\", 0, 0);\nconst var h = Held.get();",
                            "function onControl(number, value)\n{\n"
                            "\th.setType(1); h.setChannel(2); h.setNoteNumber(62); h.setVelocity(90); h.setTimestamp(40);\n"
                            "\tProbe.record(Synth.addMessageFromHolder(h));\n"
                            "\th.setType(2); h.setTimestamp(300);\n"
                            "\tProbe.record(Synth.addMessageFromHolder(h));\n"
                            "\th.setType(3); h.setControllerNumber(7); h.setControllerValue(20); h.setTimestamp(8);\n"
                            "\tProbe.record(Synth.addMessageFromHolder(h));\n"
                            "\tProbe.record(Synth.addMessageFromHolder(5));\n}\n")
                     .result.wasOk()) << t.p->getLastCompileResult().getErrorMessage();
    t.block();
    t.p->probe.clear();

    t.p->controlCallback (t.p->getContent()->getComponent (0), 1.0);
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 4; }));
    const auto values = t.p->probe.get();
    const juce::String id (values[0].value.toString());

    // Note-on: a new id; note-off: its timestamp; anything else and a non-holder: 0.
    EXPECT_GT (id.getIntValue(), 0);
    EXPECT_EQ (values[1].value.toString() + " " + values[2].value.toString() + " " + values[3].value.toString(), "300 0 0");

    // A held message with no event data is refused as well.
    ScriptingObjects::ScriptingMessageHolder::Ptr empty (new ScriptingObjects::ScriptingMessageHolder (t.p));
    EXPECT_EQ (t.p->getSynthObject()->addMessageFromHolder (juce::var (empty.get())), 0);

    // The held timestamps as they are (no base time; the synthesiser snaps 300 to its raster of 8);
    // the held note-off, with event id 0, gets the id of the last script note-on of its channel
    // and note.
    t.block();
    EXPECT_EQ (describeAll (t.renderedEvents()).joinIntoString (", "),
               "Controller 2/7/20 #0 @8 artificial, NoteOn 2/62/90 #" + id + " @40 artificial, NoteOff 2/62/90 #" + id + " @296 artificial");
}

TEST (ScriptSynth, MacroClockAndVoiceFactors)
{
    // Macros: only an owner that is a container synthesiser, only slots 1 to 8.
    {
        ScriptTree inRoot (true);
        ASSERT_TRUE (inRoot.compile ("Synth.setMacroControl(8, 64);\nSynth.setMacroControl(9, 30);\nSynth.setMacroControl(0, 30);", "")
                         .result.wasOk());

        for (int i = 0; i < 8; ++i)
            EXPECT_FLOAT_EQ (inRoot.mc.root->getMacroControlData (i)->getCurrentValue(), i == 7 ? 64.0f : 0.0f) << i;

        ScriptTree inSynth;
        ASSERT_TRUE (inSynth.compile ("Synth.setMacroControl(1, 64);", "").result.wasOk());
        EXPECT_FLOAT_EQ (inSynth.mc.root->getMacroControlData (0)->getCurrentValue(), 0.0f);
    }

    ScriptTree t;
    ASSERT_TRUE (t.compile ("const var k = Content.addKnob(\"K\", 0, 0);\n"
                            "Synth.setVoiceGainValue(1, 0.5);\nSynth.setVoicePitchValue(-3, 2.0);\n"
                            "Synth.setVoicePitchValue(2, 1.1);\nSynth.setVoiceGainValue(8, 0.1);\nSynth.setVoicePitchValue(8, 3.0);",
                            "function onControl(number, value)\n{\n\tSynth.setClockSpeed(value);\n}\n")
                     .result.wasOk());

    // Clock: the note division gives the exponent; an unknown division changes nothing.
    struct ClockCase { int division; int exponent; };
    const ClockCase clockCases[] = { { 4, 0 }, { 1, -2 }, { 2, -1 }, { 8, 1 }, { 16, 2 }, { 32, 3 }, { 3, 3 }, { 0, ModulatorSynth::clockOff } };
    auto* knob = t.p->getContent()->getComponent (0);

    for (auto& c : clockCases)
    {
        t.p->controlCallback (knob, c.division);
        EXPECT_EQ (t.mc.synth->getClockExponent(), c.exponent) << c.division;
    }

    // Voice factors: below 0 means voice 0, the number of voices and beyond change nothing; the
    // pitch factor keeps 32-bit precision.
    ASSERT_EQ (t.mc.synth->getNumVoices(), 8);
    auto voice = [&] (int i) { return dynamic_cast<ModulatorSynthVoice*> (t.mc.synth->getVoice (i)); };

    for (int i = 0; i < 8; ++i)
    {
        ASSERT_NE (voice (i), nullptr);
        EXPECT_FLOAT_EQ (voice (i)->getScriptGainValue(), i == 1 ? 0.5f : 1.0f) << i;
        const double pitch = i == 0 ? 2.0 : (i == 2 ? (double) 1.1f : 1.0);
        EXPECT_EQ (voice (i)->getScriptPitchValue(), pitch) << i;
    }
}

TEST (ScriptMidiProcessor, TheDebugLoggerTimesTheEventCallbacks)
{
    ScriptTree t;
    // Only the recorded note runs the long loop: under a sanitizer's slowdown the loop may reach the
    // callback limit, which suspends the callback, and an unrecorded note must not use that up. A
    // stopped callback still took far beyond its share, so it warns either way.
    ASSERT_TRUE (t.compile ("reg x = 0;", "function onNoteOn()\n{\n\tif (Message.getNoteNumber() == 62)\n"
                                          "\t\tfor (i = 0; i < 60000; i++)\n\t\t\tx = x + 1;\n}\n").result.wasOk());
    auto& logger = getDebugLogger (t.mc);

    // At the strictest level the callback may take its bare share, so the loop stands far beyond
    // it however fast the machine runs it.
    logger.setWarningLevel (2);

    auto scriptWarnings = [&]
    {
        int n = 0;

        for (auto& w : ovra::test::takeLoggedWarnings (logger))
            if (w.location == DebugLogger::ScriptMidiEventCallback)
                ++n;

        return n;
    };

    // Not recording: the callback is not timed.
    t.block (noteOn (60, 0));
    EXPECT_EQ (scriptWarnings(), 0);

    // Recording: a callback far beyond its share of the block (4 %) is reported. The audio thread
    // enters the script by try-lock only, so the script thread must be idle for the callback to run.
    // One warning is latched process-wide until its location is probed again: earlier tests may
    // have left one, so probe that location once first.
    ASSERT_TRUE (waitForScriptThread (t.mc, t.p));
    {
        const ScopedPerformanceCheck clearLatch (ScopedPerformanceCheck::getWarnedLocation(), nullptr);
    }
    const ovra::test::ScopedHome logHome; // the log file goes into a fresh application-data folder
    logger.startLogging();
    t.block (noteOn (62, 0));
    logger.stopLogging();
    EXPECT_EQ (scriptWarnings(), 1);
    EXPECT_GT (ScopedPerformanceCheck::getNumMeasurements (DebugLogger::ScriptMidiEventCallback), 0);
}

/** Counts the windows that would have opened. */
struct CountingDialogs : public ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override { ++windows; }
    bool askYesNo (const juce::String&, const juce::String&, int) override { ++windows; return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { ++windows; return {}; }

    int windows = 0;
};

TEST (ScriptMidiProcessor, ARestoredUnusableScriptOpensNoWindowKeepsTheRunningScriptAndSaysWhy)
{
    CountingDialogs dialogs;
    ModalDialogs::ScopedHandler scoped (dialogs);

    ScriptTree t;
    ASSERT_TRUE (t.compile ("Content.addKnob(\"K\", 0, 0);", "function onNoteOn()\n{\n\tProbe.record(Message.getNoteNumber());\n}\n")
                     .result.wasOk());

    juce::String running;
    t.p->joinSnippets (running, {});
    const auto good = t.p->exportAsValueTree();

    struct Case
    {
        const char* script;
        const char* reason;
    };

    const Case cases[] = {
        { "var x = 1;", "The callback function onControl( is not defined." },
        { "function onNoteOn()\n{\n}\n", "The callback function onControl( is not defined." },
        { "{EXTERNAL_SCRIPT}Missing.js", "the external script \"Missing.js\"" },
        { "{EXTERNAL_SCRIPT}Missing.cjs", "the external script \"Missing.cjs\"" },
    };

    for (const auto& c : cases)
    {
        auto state = good.createCopy();
        state.setProperty ("Script", c.script, nullptr);
        state.getChildWithName ("UIData").removeAllChildren (nullptr);

        MainController::CodeHandler::ConsoleMessage m;
        while (t.mc.getConsoleHandler().popMessage (m)) {}

        t.p->restoreFromValueTree (state);

        juce::String now;
        t.p->joinSnippets (now, {});
        EXPECT_EQ (now, running) << c.script;
        EXPECT_TRUE (t.p->getExternalScriptReference().isEmpty()) << c.script;
        EXPECT_EQ (t.p->getContent()->getNumComponents(), 1) << "the interface data stayed: " << c.script;

        juce::StringArray console;
        while (t.mc.getConsoleHandler().popMessage (m))
            console.add (m.text);

        ASSERT_EQ (console.size(), 1) << c.script;
        EXPECT_TRUE (console[0].startsWith ("Script: The stored script cannot be used, the previous script stays: ")) << console[0];
        EXPECT_TRUE (console[0].contains (c.reason)) << console[0];
        EXPECT_EQ (t.mc.getCurrentOverlayState(), OverlayMessageBroadcaster::CustomErrorState);
        EXPECT_EQ (t.mc.getCurrentOverlayMessage(), console[0]);

        // The running script still handles the notes.
        t.p->probe.clear();
        t.block (noteOn (61, 0));
        EXPECT_EQ (t.p->probe.values(), "61") << c.script;
    }

    EXPECT_EQ (dialogs.windows, 0);
}

TEST (ScriptMidiProcessor, OnInitErrorsOfTheApiCarryTheirLineAndColumn)
{
    struct Case
    {
        const char* onInit;
        const char* expected;
    };

    const Case cases[] = {
        { "var a = 1;\nconst var t = Engine.createTimerObject();\nt.startTimer(1);", "Line 3, column 13: Go easy on the timer" },
        { "var a = 1;\nvar b = Engine.getSampleRate(1);", "Line 2, column 30: Too many arguments in API call Engine.getSampleRate(). Expected: 0" },
        { "var a = ;", "Line 1, column 9: Found ';' when expecting an expression" },
    };

    for (const auto& c : cases)
    {
        ScriptTree t;
        const auto outcome = t.compile (c.onInit, {});
        EXPECT_EQ (outcome.snippetIndex, 0) << c.onInit;
        EXPECT_EQ (outcome.result.getErrorMessage().trimEnd(), c.expected) << c.onInit;
        EXPECT_EQ (t.p->getLastCompileResult().getErrorMessage().trimEnd(), c.expected);
    }
}
} // namespace ScriptMidiProcessorTest
