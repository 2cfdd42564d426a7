/*
 * Checks how a script processor reads include statements, packs a script into compressed text and
 * loads it back, and records the files a compile used. Each test writes small scripts into the
 * fixture's temporary folder, hands the processor a text or snippets, and compares the resolved
 * text or the values the script recorded. The compression test sends the merged text through one
 * processor and loads the result into a second, so the includes must already be resolved in what
 * is stored.
 */
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

namespace ScriptFilesTest
{
using namespace ovra;
using namespace ovra::test;

struct ScriptFiles : public ::testing::Test
{
    ScriptFiles()
    {
        // The temporary file object only picks an unused path, so the directory has to be made
        // before anything is written into it.
        folder.getFile().createDirectory();
        p.scriptFolder = folder.getFile();
    }

    // The explicit line feed keeps the written bytes the same on every platform; the default would
    // be a carriage return and line feed, and the expected texts would not match.
    void write (const juce::String& name, const juce::String& text) { folder.getFile().getChildFile (name).replaceWithText (text, false, false, "\n"); }

    juce::String resolve (const juce::String& text) const
    {
        // The list starts empty on each call, so no case inherits the inclusions of the one
        // before.
        juce::StringArray included;
        return p.resolveIncludes (text, included);
    }

    // Declaration order matters: the processor takes the controller's address when it is built,
    // and is destroyed before it.
    juce::TemporaryFile folder;
    AudioTestController mc { false };
    TestScriptProcessor p { &mc };
};

TEST_F (ScriptFiles, IncludeStatementsAreReplacedByTheFilesText)
{
    write ("inner.js", "var inner = 1;");
    write ("outer.js", "var outer = 2;\ninclude(\"inner.js\");");
    write ("my lib.js", "var lib = 3;");

    struct Case
    {
        juce::String text;
        juce::String expected;
    };

    // In the first case outer.js's own include of inner.js inserts nothing, which leaves only the
    // line feed before it; hence the expected text ends in one. The last case shows that the
    // semicolon goes with the statement.
    const Case cases[] = {
        // Included by the script and again by a file it includes: once, at the script's statement.
        { "include(\"inner.js\");\ninclude(\"outer.js\");", "var inner = 1;\nvar outer = 2;\n" },
        // Two identical statements both receive the text.
        { "include(\"inner.js\");\nX;\ninclude(\"inner.js\");", "var inner = 1;\nX;\nvar inner = 1;" },
        // A blank inside the quotes is part of the name; a blank before the quote is no statement.
        { "include(\"my lib.js\");", "var lib = 3;" },
        { "include( \"inner.js\");", "include( \"inner.js\");" },
        // A file that cannot be read inserts nothing.
        { "a;include(\"missing.js\");b;", "a;b;" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (resolve (c.text), c.expected) << c.text;
}

TEST_F (ScriptFiles, ACompressedScriptDecodesToTheMergedTextAndLoadsBack)
{
    write ("shared.js", "var shared = 4;");
    p.snippetAt (0)->replaceText ("include(\"shared.js\");\nvar a = 1;\n");
    p.snippetAt (1)->replaceText ("function onNoteOn()\n{\n\tProbe.record(a + shared);\n}\n");
    for (int i = 0; i < p.getSnippetCount(); ++i)
        p.snippetAt (i)->updateActiveState();

    const auto merged = p.joinSnippetsWithIncludes();
    // The first snippet ends with its own line feed and the join adds a carriage return and line
    // feed, which gives the "\n\r\n" between the snippets.
    EXPECT_TRUE (merged.startsWith ("var shared = 4;\nvar a = 1;\n\r\nfunction onNoteOn()")) << merged;

    AnsweringDialogs dialogs; // no: the text is compressed unchanged
    const auto encoded = p.createCompressedScript();
    ASSERT_EQ (dialogs.questions.size(), 1);
    EXPECT_EQ (dialogs.questions[0], "Uglify Script: Do you want to strip comments & whitespace before compressing?");

    // JUCE's own base64: the byte count, a dot, then the 6-bit groups.
    const auto count = encoded.upToFirstOccurrenceOf (".", false, false);
    // An empty text also passes the digits check, so the test for a value above 0 is what rejects
    // a missing count.
    EXPECT_TRUE (count.containsOnly ("0123456789") && count.getIntValue() > 0) << encoded;

    juce::MemoryBlock block;
    ASSERT_TRUE (block.fromBase64Encoding (encoded));
    EXPECT_EQ ((int) block.getSize(), count.getIntValue());
    EXPECT_EQ ((juce::uint8) block[0], 0x78) << "a zlib stream";
    EXPECT_EQ (JavascriptProcessor::decompressScriptText (encoded), merged);

    TestScriptProcessor q (&mc, "Loaded");
    ASSERT_TRUE (q.loadCompressedScript (encoded));
    ASSERT_TRUE (q.compileNow ({}).result.wasOk());

    // Each snippet comes back with the line end that followed it.
    juce::String joined;
    for (int i = 0; i < q.getSnippetCount(); ++i)
        joined << q.snippetAt (i)->getAllContent();
    EXPECT_EQ (joined, merged);
    EXPECT_EQ (q.snippetAt (0)->getSnippetText(), "var shared = 4;\nvar a = 1;\n\r\n");

    EXPECT_FALSE (q.loadCompressedScript ("12.nonsense")) << "a text that does not decode splits nothing";
}

TEST_F (ScriptFiles, UglifyingStripsCommentsAndKeepsAnUnparsableText)
{
    AnsweringDialogs dialogs;
    // One queued yes makes the question about stripping get the opposite answer to the test
    // before.
    dialogs.answers.add (true);
    p.snippetAt (0)->replaceText ("// a comment\nvar a   =   1;\n");
    p.snippetAt (0)->updateActiveState();

    const auto text = JavascriptProcessor::decompressScriptText (p.createCompressedScript());
    EXPECT_FALSE (text.contains ("a comment"));
    EXPECT_TRUE (text.contains ("var a=1;")) << text;

    // The unclosed string cannot be parsed, and getting the input back unchanged means the script
    // text is not lost.
    const juce::String broken = "var s = \"never closed";
    EXPECT_EQ (JavascriptProcessor::uglifyScript (broken), broken);
}

TEST_F (ScriptFiles, CompileRecordsTheIncludedFilesAsSharedRecords)
{
    write ("lib.js", "var fromLib = 5;");
    const auto path = folder.getFile().getChildFile ("lib.js").getFullPathName();
    ASSERT_TRUE (p.compileNow ({ "include(\"" + path + "\");\nProbe.record(fromLib);" }).result.wasOk());

    ASSERT_EQ (p.getNumWatchedFiles(), 1);
    EXPECT_EQ (p.getWatchedFile (0)->getFile().getFullPathName(), path);
    EXPECT_TRUE (p.getWatchedFile (0)->getErrorText().isEmpty());
    EXPECT_EQ (p.probe.values(), "5");

    TestScriptProcessor q (&mc, "Second");
    ASSERT_TRUE (q.compileNow ({ "include(\"" + path + "\");" }).result.wasOk());
    // This compares the two record pointers, so equal contents in separate records would fail.
    EXPECT_EQ (q.getWatchedFile (0), p.getWatchedFile (0)) << "one record per file, shared";

    write ("lib.js", "var broken = ;");
    // The empty argument compiles the snippets already in place, so the same include statement
    // picks up the file's new text.
    EXPECT_TRUE (p.compileNow ({}).result.failed());
    ASSERT_EQ (p.getNumWatchedFiles(), 1);
    EXPECT_TRUE (p.getWatchedFile (0)->getErrorText().isNotEmpty()) << "the error is the file's";
}
TEST_F (ScriptFiles, ARelativeIncludeIsAFileOfTheScriptFolder)
{
    write ("relative.js", "Probe.record(\"inside\");");
    // The name is built from the folder's own unique name, and the file really exists, so an empty
    // read below cannot come from a missing file.
    const auto outside = folder.getFile().getSiblingFile (folder.getFile().getFileName() + "_outside.js");
    outside.replaceWithText ("Probe.record(\"outside\");");

    ASSERT_TRUE (p.compileNow ({ "include(\"relative.js\");\ninclude(\"../" + outside.getFileName() + "\");" }).result.wasOk());
    EXPECT_EQ (p.probe.values(), "inside") << "a name that leaves the folder reads nothing";
    // It lies beside the temporary folder, so the test removes it itself.
    outside.deleteFile();
}
} // namespace ScriptFilesTest
