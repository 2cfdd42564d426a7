// The MIDI script's own timer on the audio thread: a callback that computes allocates nothing in
// the blocks it ticks in, and one that never ends is stopped by the timer's short limit once,
// said on the console with its name and line, and suspended until the script compiles again.
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageLoop.h"

#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/main/CodeHandler.h"

namespace AudioThreadTimerTest
{
using namespace ovra;
using namespace ovra::test;

struct Rig
{
    explicit Rig (const juce::String& onTimerBody, const juce::String& moreInit = {})
    {
        p = new JavascriptMidiProcessor (&mc, "Script");
        p->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        mc.prepareToPlay (44100.0, 512);
        setMidiScriptSnippets (*p, "reg ticks = 0;\nreg sum = 0.0;\nconst var table = [1, 2, 3, 4];\n" + moreInit + "Synth.startTimer(0.01);",
                               "function onTimer()\n{\n\t" + onTimerBody + "\n}\n");
        p->requestCompile ([this] (const JavascriptProcessor::CompileOutcome& o) { compiled = o.result.wasOk(); done = true; });
    }

    juce::StringArray consoleLines()
    {
        auto& console = mc.getConsoleHandler();
        console.drain();
        juce::StringArray lines;

        for (const auto& line : juce::StringArray::fromLines (console.getConsoleData().getAllContent()))
            if (line.trim().isNotEmpty())
                lines.add (line);

        console.getConsoleData().replaceAllContent ({});
        return lines;
    }

    /** The heap allocations of 20 blocks of 512 samples on the audio thread: a 10 ms timer
        ticks in almost every block of 11.6 ms. */
    int allocationsOverTwentyBlocks()
    {
        int allocations = -1;
        juce::AudioSampleBuffer buffer (2, 512);
        juce::MidiBuffer midi;
        at.call ([&] {
            ScopedAllocationCount counting;

            for (int i = 0; i < 20; ++i)
            {
                midi.clear();
                mc.processBlockCommon (buffer, midi);
            }

            allocations = allocationCount.load();
        });

        return allocations;
    }

    AudioTestController mc;
    JavascriptMidiProcessor* p = nullptr;
    HostAudioThread at { mc };
    bool done = false, compiled = false;
};

TEST (AudioThreadTimer, ACallbackThatComputesAllocatesNothingInTheBlocksItTicksIn)
{
    // The timer's limit is 2 ms of wall time: a callback preempted for longer on a busy machine
    // is stopped, whatever it computes, so the loop is short enough that the chance is small.
    Rig rig ("ticks++;\n\tfor (i = 0; i < 20; i++)\n\t\tsum = sum + table[i % 4] * 0.5;");
    ASSERT_TRUE (pumpUntil ([&] { return rig.done; }));
    ASSERT_TRUE (rig.compiled) << rig.p->getLastCompileResult().getErrorMessage();

    for (int i = 0; i < 4; ++i)
        rig.at.block (512);

    EXPECT_EQ (rig.allocationsOverTwentyBlocks(), 0);
    EXPECT_GE ((int) rig.p->getScriptEngine()->evaluate ("ticks"), 15);
    EXPECT_TRUE (rig.p->getLastCompileResult().wasOk()) << rig.p->getLastCompileResult().getErrorMessage();
}

TEST (AudioThreadTimer, ACallbackThatBuildsTextsAndArraysAllocatesNothingOnceWarm)
{
    struct Case
    {
        const char* name;
        const char* body;
        const char* check; // an expression that is true after the blocks
    };

    const Case cases[] = {
        { "a text into a register", "label = \"tick \" + ticks;", "label == \"tick \" + ticks" },
        { "a text of many pieces", "label = \"tick \" + ticks + \" of \" + table[ticks % 4] + \"!\";", "label == \"tick \" + ticks + \" of \" + table[ticks % 4] + \"!\"" },
        { "a text in a callback variable", "var t = \"n\" + ticks;\n\tsum = sum + t.length;", "sum > 0" },
        { "an array into a register", "list = [ticks, sum, 3];", "list[0] == ticks && list.length == 3" },
        { "an array in a callback variable", "var a = [ticks, 2, 3, 4];\n\tsum = sum + a[0] + a.length;", "sum > 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig (juce::String ("ticks++;\n\t") + c.body, "reg label = \"\";\nreg list = [];\n");
        ASSERT_TRUE (pumpUntil ([&] { return rig.done; }));
        ASSERT_TRUE (rig.compiled) << rig.p->getLastCompileResult().getErrorMessage();

        for (int i = 0; i < 8; ++i)
            rig.at.block (512);

        EXPECT_EQ (rig.allocationsOverTwentyBlocks(), 0);
        EXPECT_GE ((int) rig.p->getScriptEngine()->evaluate ("ticks"), 20);
        EXPECT_TRUE (rig.p->getScriptEngine()->evaluate (c.check)) << c.check;
        EXPECT_TRUE (rig.p->getLastCompileResult().wasOk()) << rig.p->getLastCompileResult().getErrorMessage();
    }
}

TEST (AudioThreadTimer, AnEndlessCallbackStopsOnceSaysSoAndIsSuspended)
{
    Rig rig ("ticks++;\n\twhile (true) { sum = sum + 1; }");
    ASSERT_TRUE (pumpUntil ([&] { return rig.done; }));
    ASSERT_TRUE (rig.compiled) << rig.p->getLastCompileResult().getErrorMessage();
    rig.consoleLines();

    for (int i = 0; i < 10; ++i)
        rig.at.block (512);

    EXPECT_EQ (rig.p->getNumStoppedCallbacks(), 1);
    EXPECT_EQ (rig.p->getLastStoppedCallbackLimit(), JavascriptMidiProcessor::timerCallbackTimeLimit);
    EXPECT_TRUE (rig.p->isCallbackSuspended (JavascriptMidiProcessor::onTimer));
    EXPECT_EQ ((int) rig.p->getScriptEngine()->evaluate ("ticks"), 1);

    const auto lines = rig.consoleLines();
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].contains ("onTimer() - Line 4")) << lines[0];
    EXPECT_TRUE (lines[0].contains ("The callback onTimer is suspended until the script compiles again")) << lines[0];
}
} // namespace AudioThreadTimerTest
