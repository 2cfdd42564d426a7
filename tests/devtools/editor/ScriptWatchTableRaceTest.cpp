// The watch table of a running script: its values are read (and their arrays copied) only while
// the script holds still, never while the audio thread's onNoteOn pushes, clears and replaces the
// arrays and objects they show. Run under ThreadSanitizer this is the race check; in a plain build
// it checks that the table shows what the script left.

#include "devtools/editor/ScriptWatchTable.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/MessageLoop.h"
#include "vq_core/chains/MidiProcessorChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ScriptWatchTableRaceTest
{
using namespace ovra;
using namespace ovra::test;

struct EngineHolder : public ApiProviderBase::Holder
{
    explicit EngineHolder (JavascriptProcessor& p) : processor (p) {}
    ApiProviderBase* getProviderBase() override { return processor.getScriptEngine(); }
    JavascriptProcessor& processor;
};

juce::MidiBuffer notes (int block)
{
    juce::MidiBuffer m;
    m.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 40, (juce::uint8) 100), 0);
    m.addEvent (juce::MidiMessage::noteOff (1, 40 + block % 40), 256);
    return m;
}

TEST (ScriptWatchTableRace, TheTableRefreshingEvery10msReadsNothingTheAudioThreadChanges)
{
    AudioTestController mc;
    auto* p = new JavascriptMidiProcessor (&mc, "Script");
    p->setOwnerSynth (mc.synth);
    mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
    mc.prepareToPlay (44100.0, 512);

    p->snippetAt (0)->replaceText ("const var list = [];\nvar obj = {};\nreg r = 0;\nGlobals.g = [];\n");
    p->snippetAt (1)->replaceText ("function onNoteOn()\n{\n"
                                   "    list.push(Message.getNoteNumber());\n"
                                   "    if (list.length > 40)\n        list.clear();\n"
                                   "    r = [list.length, [1, 2, 3, 4, 5, 6]];\n"
                                   "    obj = { \"a\": [list.length, list] };\n"
                                   "    Globals.g = [r, obj, list];\n"
                                   "}\n");

    bool compiled = false, done = false;
    p->requestCompile ([&] (const JavascriptProcessor::CompileOutcome& o) { compiled = o.result.wasOk(); done = true; });
    ASSERT_TRUE (pumpUntil ([&] { return done; }, 10000));
    ASSERT_TRUE (compiled) << p->getLastCompileResult().getErrorMessage();

    EngineHolder holder (*p);
    ScriptWatchTable table;
    table.setSize (600, 400);
    table.setHolder (&holder);
    table.rebuildLines();
    ASSERT_GT (table.getNumShownRows(), 4);

    HostAudioThread at { mc };
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        for (int b = 0; ! stop.load(); ++b)
        {
            at.block (512, notes (b));
            blocks.fetch_add (1);
        }
    });

    // Refreshes for as long as it takes the audio thread to play 400 notes, with a rebuild now
    // and then (the records are made again then and read at once).
    for (int round = 0; blocks.load() < 400 && round < 6000; ++round)
    {
        table.refreshChangedValues();

        if (round % 25 == 0)
            table.rebuildLines();

        runMessageLoopFor (10);
    }

    stop.store (true);
    audio.join();
    EXPECT_GE (blocks.load(), 400);

    // Quiet again: the table shows what the last onNoteOn left.
    table.rebuildLines();
    juce::String listText, objText;

    for (int i = 0; i < table.getNumShownRows(); ++i)
    {
        if (auto* row = table.getShownRow (i))
        {
            if (row->name == "list")
                listText = row->value;
            else if (row->name == "obj")
                objText = row->dataType;
        }
    }

    EXPECT_TRUE (listText.startsWith ("[")) << listText;
    EXPECT_EQ (objText, "Object");
    table.setHolder (nullptr);
}
} // namespace ScriptWatchTableRaceTest
