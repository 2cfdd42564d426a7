/*
 * Checks how one script text is cut into callback snippets and joined again. SnippetDocument is
 * first tested alone, for its template and for when it counts as active. The other tests go
 * through the processor, where splitScriptIntoSnippets cuts the text at the callback headers and
 * joinSnippets puts the pieces back in order. A text with a missing header must leave the snippets
 * as they were, and a window may appear only on request and on the message thread.
 */
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "vq_core/util/ModalDialogs.h"

#include <thread>

namespace SnippetDocumentTest
{
using namespace ovra;
using namespace ovra::test;
using Snippet = JavascriptProcessor::SnippetDocument;

// Collects messages instead of showing them, in three parallel lists where one index belongs to
// one message. Questions are answered with no, requests for a name with an empty string.
struct RecordingDialogs : public ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int type) override
    {
        titles.add (title);
        texts.add (text);
        types.add (type);
    }

    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::StringArray titles, texts;
    juce::Array<int> types;
};

struct Fixture : public ::testing::Test
{
    // Must come before the processor, which is constructed with its address.
    AudioTestController mc { false };
    TestScriptProcessor p { &mc };

    // Reads the snippets in order and works out the activity of each one first. An inactive
    // snippet yields its template, so an empty one and an untouched one look alike here.
    juce::StringArray pieces()
    {
        juce::StringArray s;

        for (int i = 0; i < p.getSnippetCount(); ++i)
        {
            p.snippetAt (i)->updateActiveState();
            s.add (p.snippetAt (i)->getSnippetText());
        }

        return s;
    }
};

TEST (SnippetDocument, TemplatesAndActiveState)
{
    Snippet init ("onInit");
    // Parameter names are separated by a blank here and by a comma in the generated header. onInit
    // has no header, so its template is a lone blank.
    Snippet control ("onControl", "number value");

    EXPECT_EQ (init.getTemplateText(), " ");
    EXPECT_EQ (control.getTemplateText(), "function onControl(number, value)\n{\n\t\n}\n ");
    EXPECT_EQ (control.getNumArgs(), 2);

    struct Case
    {
        const char* text;
        bool active;
    };

    // A snippet is active when it differs from its template in more than white space. Missing
    // blanks, other line ends and vertical tabs do not count, whereas swapped parameter names do,
    // even with an empty body.
    const Case cases[] = {
        { "", false },
        { " \t\r\n\v\f ", false },
        { "function onControl(number, value)\n{\n\t\n}\n ", false },
        { "function onControl(number,value){}", false },
        { "  function onControl(number, value)\r\n{\r\n}\r\n\r\n", false },
        { "function onControl(number, value)\n{\n\tvar x = 1;\n}\n", true },
        { "function onControl(value, number)\n{\n}\n", true },
    };

    for (auto& c : cases)
    {
        control.replaceText (c.text);
        control.updateActiveState();
        EXPECT_EQ (control.isSnippetActive(), c.active) << "'" << c.text << "'";
        // While inactive, the snippet returns the template and not the text it was given, so an
        // empty string comes back as the full empty callback.
        EXPECT_EQ (control.getSnippetText(), c.active ? juce::String (c.text) : control.getTemplateText());
    }
}

TEST_F (Fixture, SplitGivesEachCallbackItsPieceExactlyAsItStood)
{
    struct Case
    {
        const char* name;
        juce::String text;
        juce::StringArray expected;
    };

    const juce::String init = "var x = 1;\n";
    const juce::String noteOn = "function onNoteOn()\n{\n\tx = 2;\n}\n";
    const juce::String noteOff = "function onNoteOff()\n{\n\tx = 3;\n}\n";
    const juce::String control = "function onControl(number, value)\n{\n\tx = value;\n}\n";
    const juce::String firstNoteOn = "function onNoteOn()\n{\n\tx = 5;\n}\n";

    // With two onNoteOn headers the cut is made at the later one, and the first function stays in
    // the piece of onInit. With nothing before the first header, onInit reads as its template, so
    // the joined text starts with a blank that the input did not have.
    const Case cases[] = {
        { "declaration, then three callbacks", init + noteOn + noteOff + control, { init, noteOn, noteOff, control } },
        { "a later second header starts its callback", init + firstNoteOn + noteOn + noteOff + control,
          { init + firstNoteOn, noteOn, noteOff, control } },
        { "nothing before the first header", noteOn + noteOff + control,
          { Snippet::createTemplateText ("onInit", {}), noteOn, noteOff, control } },
    };

    for (auto& c : cases)
    {
        ASSERT_TRUE (p.splitScriptIntoSnippets (c.text, true)) << c.name;
        EXPECT_EQ (pieces(), c.expected) << c.name;

        juce::String joined;
        p.joinSnippets (joined, {});
        EXPECT_EQ (joined, c.expected.joinIntoString ("")) << c.name;
    }
}

TEST_F (Fixture, JoiningANewProcessorGivesTheTemplates)
{
    juce::String joined;
    p.joinSnippets (joined, "\r\n");

    // The separator follows every piece, including the last.
    juce::String expected;

    for (int i = 0; i < p.getSnippetCount(); ++i)
        expected << p.snippetAt (i)->getTemplateText() << "\r\n";

    EXPECT_EQ (joined, expected);
}

TEST_F (Fixture, AMissingHeaderChangesNoSnippetAndOnlyTheEditorsOwnLoadsShowAWindow)
{
    RecordingDialogs dialogs;
    ModalDialogs::ScopedHandler scoped (dialogs);

    // onNoteOff is missing while the headers before and after it are present, so a split that cut
    // as it searched would have changed other snippets by the time it noticed.
    const juce::String noHeader = "var x = 1;\nfunction onNoteOn()\n{\n}\nfunction onControl(number, value)\n{\n}\n";
    const auto before = pieces();
    const auto check = p.checkScriptText (noHeader);
    EXPECT_EQ (check.getErrorMessage(), "The script you are trying to load is not a valid OVRA script file.\n"
                                        "The callback function onNoteOff( is not defined.");

    // Restores and loads: refused, nothing changed, no window.
    EXPECT_FALSE (p.splitScriptIntoSnippets (noHeader, true));
    EXPECT_EQ (dialogs.titles.size(), 0);
    EXPECT_EQ (pieces(), before) << "the later callbacks were not cut off before the missing one was found";

    // The editor's load actions ask for the window, on the message thread only.
    EXPECT_FALSE (p.splitScriptIntoSnippets (noHeader, true, true));
    ASSERT_EQ (dialogs.titles.size(), 1);
    EXPECT_EQ (dialogs.titles[0], "Invalid script");
    EXPECT_EQ (dialogs.texts[0], check.getErrorMessage());
    EXPECT_EQ (dialogs.types[0], 3);

    bool result = true;
    // Asks for the window from another thread. The split is refused just the same, but the number
    // of messages stays at the one from the call before. The join comes before the result is read.
    std::thread worker ([&] { result = p.splitScriptIntoSnippets (noHeader, true, true); });
    worker.join();

    EXPECT_FALSE (result);
    EXPECT_EQ (dialogs.titles.size(), 1);
    EXPECT_EQ (pieces(), before);
}
} // namespace SnippetDocumentTest
