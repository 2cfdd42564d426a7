// Errors the interpreter reports and goes on after (calling what is no function, a method of
// something undefined, a method of a module that does not exist) in a note callback on the audio
// thread, at 16-note chords: said once with the callback's name and line, then only counted (no
// allocation), and after the limit the callback is suspended as a raised error suspends it.
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/main/CodeHandler.h"

namespace ComposedErrorsTest
{
using namespace ovra;
using namespace ovra::test;

struct Case
{
    const char* name;
    const char* onInit;
    const char* statement; ///< on line 3 of onNoteOn
    const char* message;
};

const Case cases[] = {
    { "a call of a number", "var notAFunction = 5;", "notAFunction();", "This expression is not a function!" },
    { "a method of undefined", "var nothing;", "nothing.play(1);", "" },
    { "a method of a missing module", "const var missing = Synth.getEffect(\"Nowhere\");", "missing.setAttribute(0, 1.0);",
      "does not exist" },
};

/** The console's lines since the last call (the queue moved into the document first). */
juce::StringArray consoleLines (MainController& mc)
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

TEST (ComposedErrors, OnTheAudioThreadAreSaidOnceCountedWithoutAllocatingAndSuspendTheCallbackAtTheLimit)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AudioTestController mc;
        auto* p = new JavascriptMidiProcessor (&mc, "Script");
        p->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        mc.prepareToPlay (44100.0, 512);

        setMidiScriptSnippets (*p, c.onInit, juce::String ("function onNoteOn()\n{\n\t") + c.statement + "\n}\n");
        bool done = false, compiled = false;
        p->requestCompile ([&] (const JavascriptProcessor::CompileOutcome& o) { compiled = o.result.wasOk(); done = true; });
        ASSERT_TRUE (pumpUntil ([&] { return done; }));
        ASSERT_TRUE (compiled) << p->getLastCompileResult().getErrorMessage();
        consoleLines (mc);

        HostAudioThread at { mc };
        int allocations = -1, errorsBefore = 0, errorsAfter = 0;

        at.call ([&] {
            // The first event formats the message (and may size the interpreter's tables).
            OvraEvent first (OvraEvent::Type::NoteOn, 40, 100, 1);
            p->processEvent (first);
            errorsBefore = p->getNumComposedErrors();

            // The rest of a 16-note chord, each with the same error.
            ScopedAllocationCount counting;

            for (int note = 41; note < 40 + JavascriptProcessor::composedErrorCallLimit - 1; ++note)
            {
                OvraEvent on (OvraEvent::Type::NoteOn, note, 100, 1);
                p->processEvent (on);
            }

            allocations = allocationCount.load();
            errorsAfter = p->getNumComposedErrors();
        });

        EXPECT_EQ (allocations, 0);
        EXPECT_GE (errorsBefore, 1);
        EXPECT_EQ (errorsAfter - errorsBefore, (JavascriptProcessor::composedErrorCallLimit - 2) * errorsBefore) << "counted";
        EXPECT_FALSE (p->isCallbackSuspended (JavascriptMidiProcessor::onNoteOn));

        // The rest of the chord reaches the limit: the callback is suspended until the next compile.
        at.call ([&] {
            for (int note = 40 + JavascriptProcessor::composedErrorCallLimit - 1; note < 56; ++note)
            {
                OvraEvent on (OvraEvent::Type::NoteOn, note, 100, 1);
                p->processEvent (on);
            }
        });

        EXPECT_TRUE (p->isCallbackSuspended (JavascriptMidiProcessor::onNoteOn));
        EXPECT_EQ (p->getNumStoppedCallbacks(), 1);
        EXPECT_EQ (p->getNumSuspendedCallbackSkips(), 16 - JavascriptProcessor::composedErrorCallLimit);

        const auto lines = consoleLines (mc);
        ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].contains ("onNoteOn()")) << lines[0];
        EXPECT_TRUE (lines[0].contains (c.message)) << lines[0];
        EXPECT_TRUE (lines[1].contains ("The callback onNoteOn is suspended until the script compiles again")) << lines[1];
    }
}
} // namespace ComposedErrorsTest
