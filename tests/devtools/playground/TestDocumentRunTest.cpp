// The playground's test-mode compile: the verdict it shows, the listing it hands to the assembly
// view, the question before a save replaces a file, and a breakpoint on the message thread.

#include "devtools/playground/CodeTemplates.h"
#include "devtools/playground/TestDocumentRun.h"
#include "tests/support/TestPaths.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

namespace TestDocumentRunTest
{
using namespace tumo;
using namespace tumo::jit;

// Stands in for the user at modal dialogs: it refuses each yes/no question and records the title,
// so a test can check both that a question came up and what a refusal leaves behind.
struct Answers : ovra::ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override {}
    bool askYesNo (const juce::String& title, const juce::String&, int) override
    {
        asked.add (title);
        return false;
    }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
    juce::StringArray asked;
};

struct Console : DebugHandler
{
    // Messages are joined without separators, so checks search the text for a part rather than
    // compare it whole.
    void logMessage (const juce::String& t) override { texts << t; }
    juce::String texts;
};

// Wraps the metadata in a C comment, so one text carries both the test data and compilable source.
// It ends with a newline, so the program can be appended directly.
juce::String block (const juce::String& lines)
{
    return "/*\nBEGIN_TEST_DATA\n" + lines + "\nEND_TEST_DATA\n*/\n";
}

TEST (TestDocumentRun, VerdictsAndListing)
{
    ovra::test::ScopedTempDir tmp;

    struct Case
    {
        const char* name;
        juce::String text;
        // Null means the exact wording is left open: the message must then only be non-empty and
        // differ from the pass verdict.
        const char* message;
        bool hasAssembly;
    };

    // In the last case main (2) returns 4 where the block expects 5: the verdict fails, yet the
    // program did compile, so a listing is still expected.
    const Case cases[] = {
        { "the template", makeCodeTemplate (true), "Test passed OK", true },
        { "no data block", "int main(int input) { return input; }\n", "Can't find metadata", false },
        { "a wrong result", block ("f: main\nret: int\nargs: int\ninput: 2\noutput: 5") + "int main(int x) { return x * 2; }\n",
          nullptr, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GlobalScope scope;
        Console console;
        auto outcome = runTestDocument (scope, c.text, tmp.dir, false, &console);

        if (c.message != nullptr)
            EXPECT_EQ (outcome.message, c.message);
        else
            EXPECT_TRUE (outcome.message.isNotEmpty() && outcome.message != "Test passed OK") << outcome.message;

        EXPECT_EQ (outcome.assembly.isNotEmpty(), c.hasAssembly);
    }
}

TEST (TestDocumentRun, SaveAsksBeforeItReplacesAnExistingTestFile)
{
    ovra::test::ScopedTempDir tmp;
    Answers answers;
    // Declared after answers, so it is destroyed first and never outlives the handler it refers
    // to.
    ovra::ModalDialogs::ScopedHandler scoped (answers);
    GlobalScope scope;

    const auto text = block ("f: main\nret: int\nargs: int\ninput: 3\noutput: 3\nfilename: kept") + "int main(int x) { return x; }\n";
    const auto target = tmp.dir.getChildFile ("kept.h");
    ASSERT_TRUE (target.replaceWithText ("older"));

    // a plain compile never writes
    EXPECT_EQ (runTestDocument (scope, text, tmp.dir, false, nullptr).message, "Test passed OK");
    EXPECT_TRUE (answers.asked.isEmpty());

    // with the save flag it asks; refused, the old file stays and the test still runs
    EXPECT_EQ (runTestDocument (scope, text, tmp.dir, true, nullptr).message, "Test passed OK");
    // The list is never cleared between the two runs, so this equality also proves that the
    // question came exactly once.
    EXPECT_EQ (answers.asked, juce::StringArray ("Replace test file"));
    EXPECT_EQ (target.loadFileAsString(), "older");
}

TEST (TestDocumentRun, ABreakpointOnTheMessageThreadIsIgnoredAndReported)
{
    ovra::test::ScopedTempDir tmp;
    GlobalScope scope;
    Console console;
    scope.addDebugHandler (&console);
    // Switched on so that the stop is skipped because of the thread, not because breakpoints are
    // disabled.
    scope.getBreakpointHandler().enabled = true;

    // 4 + 1 gives the expected 5 only if execution carries on past the stop to the return.
    const auto text = block ("f: main\nret: int\nargs: int\ninput: 4\noutput: 5")
                      + "int main(int x)\n{\n    Console.stop(1);\n    return x + 1;\n}\n";

    // without the guard this run waits for a resume that only this thread could deliver
    auto outcome = runTestDocument (scope, text, tmp.dir, false, &console);
    EXPECT_EQ (outcome.message, "Test passed OK");
    EXPECT_TRUE (console.texts.contains ("Breakpoint ignored on the message thread")) << console.texts;
}

} // namespace TestDocumentRunTest
