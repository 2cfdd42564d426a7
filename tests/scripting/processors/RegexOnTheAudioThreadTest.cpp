// Engine.matchesRegex and Engine.getRegexMatches in a note callback on the audio thread, at
// 16-note chords: once a pattern has run they allocate nothing (either matcher, with or without
// groups), the groups agree with std::regex, and a pattern that backtracks without end is ended by
// the callback's own time limit: the first note reaches it, the callback is suspended and the rest
// of the chord is skipped (read from the processor's counters, not a clock).
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/chains/MidiProcessorChain.h"

#include <regex>

namespace RegexOnTheAudioThreadTest
{
using namespace ovra;
using namespace ovra::test;

struct Rig
{
    explicit Rig (const juce::String& onInit, const juce::String& onNoteOn)
    {
        p = new JavascriptMidiProcessor (&mc, "Script");
        p->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        mc.prepareToPlay (44100.0, 512);
        setMidiScriptSnippets (*p, onInit, "function onNoteOn()\n{\n\t" + onNoteOn + "\n}\n");
        p->requestCompile ([this] (const JavascriptProcessor::CompileOutcome& o) { compiled = o.result.wasOk(); done = true; });
    }

    /** The notes of a chord from `first`, each through the callback on the audio thread. */
    void chord (int first, int count)
    {
        at.call ([&] {
            for (int note = first; note < first + count; ++note)
            {
                OvraEvent on (OvraEvent::Type::NoteOn, note, 100, 1);
                p->processEvent (on);
            }
        });
    }

    AudioTestController mc;
    JavascriptMidiProcessor* p = nullptr;
    HostAudioThread at { mc };
    bool done = false, compiled = false;
};

TEST (RegexOnTheAudioThread, AfterTheFirstSearchEitherMatcherAllocatesNothing)
{
    struct Case
    {
        const char* name;
        const char* pattern; // script text
        int expectedHits;
    };

    // RE2 takes the first two; the back-reference goes to PCRE2.
    const Case cases[] = {
        { "linear, matching", R"("b+c")", 16 },
        { "linear, not matching", R"("x[0-9]+y")", 0 },
        { "back-reference", R"("(abc)\\1")", 16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Rig rig ("reg hits = 0;\nconst var text = \"xyzabcabcbbc\";",
                 juce::String ("if (Engine.matchesRegex(text, ") + c.pattern + ")) hits = hits + 1;");
        ASSERT_TRUE (pumpUntil ([&] { return rig.done; }));
        ASSERT_TRUE (rig.compiled) << rig.p->getLastCompileResult().getErrorMessage();

        rig.chord (40, 1); // compiles the pattern once

        int allocations = -1;
        rig.at.call ([&] {
            ScopedAllocationCount counting;

            for (int note = 41; note < 57; ++note)
            {
                OvraEvent on (OvraEvent::Type::NoteOn, note, 100, 1);
                rig.p->processEvent (on);
            }

            allocations = allocationCount.load();
        });

        EXPECT_EQ (allocations, 0);
        EXPECT_TRUE (rig.p->getLastCompileResult().wasOk()) << rig.p->getLastCompileResult().getErrorMessage();
        EXPECT_EQ ((int) rig.p->getScriptEngine()->evaluate ("hits") - (c.expectedHits > 0 ? 1 : 0), c.expectedHits);
    }
}

TEST (RegexOnTheAudioThread, GroupsAfterTheFirstSearchAllocateNothingAndAgreeWithStdRegex)
{
    struct Case
    {
        const char* name;
        const char* pattern; // as the script text holds it and as std::regex reads it
    };

    // RE2 takes all but the back-reference, which goes to PCRE2; "(z)?" takes no part.
    const Case cases[] = {
        { "linear with groups", R"((b+)(c))" },
        { "linear without groups", R"(b+c)" },
        { "linear, not matching", R"(x[0-9]+y)" },
        { "a group that takes no part", R"((z)?(abc))" },
        { "back-reference", R"((abc)\1)" },
    };

    const std::string text = "xyzabcabcbbc";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto scriptPattern = juce::String (c.pattern).replace ("\\", "\\\\");
        Rig rig ("reg hits = 0;\nreg last;\nconst var text = \"" + juce::String (text) + "\";",
                 "last = Engine.getRegexMatches(text, \"" + scriptPattern + "\");\n\tif (isDefined(last)) hits = hits + last.length;");
        ASSERT_TRUE (pumpUntil ([&] { return rig.done; }));
        ASSERT_TRUE (rig.compiled) << rig.p->getLastCompileResult().getErrorMessage();

        rig.chord (40, 1); // compiles the pattern once

        int allocations = -1;
        rig.at.call ([&] {
            ScopedAllocationCount counting;

            for (int note = 41; note < 57; ++note)
            {
                OvraEvent on (OvraEvent::Type::NoteOn, note, 100, 1);
                rig.p->processEvent (on);
            }

            allocations = allocationCount.load();
        });

        EXPECT_EQ (allocations, 0);
        ASSERT_TRUE (rig.p->getLastCompileResult().wasOk()) << rig.p->getLastCompileResult().getErrorMessage();

        std::smatch expected;
        const std::regex reference (c.pattern, std::regex::ECMAScript);
        const bool found = std::regex_search (text, expected, reference);
        auto* engine = rig.p->getScriptEngine();
        EXPECT_EQ ((int) engine->evaluate ("hits"), found ? 17 * (int) expected.size() : 0);

        if (! found)
        {
            EXPECT_TRUE (engine->evaluate ("last").isUndefined());
            continue;
        }

        const auto last = engine->evaluate ("last");
        ASSERT_TRUE (last.isArray());
        ASSERT_EQ (last.size(), (int) expected.size());

        for (int i = 0; i < last.size(); ++i)
            EXPECT_EQ (last[i].toString(), juce::String (expected[(size_t) i].matched ? expected[(size_t) i].str() : std::string())) << "group " << i;
    }
}

TEST (RegexOnTheAudioThread, MatchesTheScriptKeepsAreNeverOverwritten)
{
    // Six results held at once, more than the arrays that are reused, through two notes.
    Rig rig ("reg a; reg b; reg c; reg d; reg e; reg f;\nconst var p = \"([a-z])(\\\\d)\";",
             "a = Engine.getRegexMatches(\"a1\", p); b = Engine.getRegexMatches(\"b2\", p); c = Engine.getRegexMatches(\"c3\", p);\n\t"
             "d = Engine.getRegexMatches(\"d4\", p); e = Engine.getRegexMatches(\"e5\", p); f = Engine.getRegexMatches(\"f6\", p);");
    ASSERT_TRUE (pumpUntil ([&] { return rig.done; }));
    ASSERT_TRUE (rig.compiled) << rig.p->getLastCompileResult().getErrorMessage();

    rig.chord (40, 2);

    ASSERT_TRUE (rig.p->getLastCompileResult().wasOk()) << rig.p->getLastCompileResult().getErrorMessage();
    EXPECT_EQ (rig.p->getScriptEngine()->evaluate ("[a.join(\"\"), b.join(\"\"), c.join(\"\"), d.join(\"\"), e.join(\"\"), f.join(\"\")].join(\",\")").toString(),
               "a1a1,b2b2,c3c3,d4d4,e5e5,f6f6");
}

TEST (RegexOnTheAudioThread, ABacktrackingPatternWithoutEndCostsOneNoteOfAChord)
{
    // Exponential in the length of the run of a's, with a back-reference so that PCRE2 runs it.
    Rig rig ("const var text = \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab\";",
             R"(Engine.matchesRegex(text, "^(a|a)*\\1$");)");
    ASSERT_TRUE (pumpUntil ([&] { return rig.done; }));
    ASSERT_TRUE (rig.compiled) << rig.p->getLastCompileResult().getErrorMessage();

    rig.chord (40, 16);

    EXPECT_EQ (rig.p->getNumStoppedCallbacks(), 1) << "the first note reached the callback's limit";
    EXPECT_TRUE (rig.p->isCallbackSuspended (JavascriptMidiProcessor::onNoteOn));
    EXPECT_EQ (rig.p->getNumSuspendedCallbackSkips(), 15);
    EXPECT_EQ (rig.p->getLastStoppedCallbackLimit(), JavascriptMidiProcessor::eventCallbackTimeLimit);
    EXPECT_TRUE (rig.p->getLastCompileResult().getErrorMessage().contains ("timed out"))
        << rig.p->getLastCompileResult().getErrorMessage();
}
} // namespace RegexOnTheAudioThreadTest
