/*
 * Drives the script editor's context menu end to end: a selection is set up in the onInit snippet,
 * a menu action runs on the processor, and the resulting text, files and dialogs are compared. One
 * fixture supplies a temporary script folder, a processor, an editor on its first snippet and
 * scripted dialog answers. A test queues the names, files and yes/no answers before the action
 * that asks for them, then reads back the recorded questions and messages. The static rewrite
 * functions are also called directly, without the menu.
 */
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

namespace ScriptEditorToolsTest
{
using namespace ovra;
using namespace ovra::test;
using Item = JavascriptProcessor::EditorMenuItems;

// The component is passed both as the event's target and as its originator, and positions and
// times stay at their defaults, so a test using this can't depend on where or when the click
// happened.
juce::MouseEvent click (juce::Component& c)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                             juce::Time(), {}, juce::Time(), 1, false);
}

struct ScriptEditorTools : public ::testing::Test
{
    ScriptEditorTools()
    {
        // A juce::TemporaryFile only reserves a path, so the directory has to be made before
        // scripts can be written into it.
        folder.getFile().createDirectory();
        p.scriptFolder = folder.getFile();
    }

    /** Shows the text in the onInit snippet's editor and selects [start, end). */
    void show (const juce::String& text, int start, int end)
    {
        p.snippetAt (0)->replaceText (text);
        editor.setHighlightedRegion ({ start, end });
    }

    juce::String text() const { return p.snippetAt (0)->getAllContent(); }

    /** The menu as "id text" lines (disabled items end in " -"), separators as "--", headers as "# text". */
    juce::StringArray menu()
    {
        juce::PopupMenu m;
        p.addPopupMenuItems (m, &editor, click (editor));
        juce::StringArray lines;

        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                lines.add ("--");
            else if (item.isSectionHeader)
                lines.add ("# " + item.text);
            else
                lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " -"));
        }

        return lines;
    }

    juce::File file (const juce::String& name) const { return folder.getFile().getChildFile (name); }

    // The declaration order matters: the processor takes the controller's address, and the editor
    // refers to the document of the processor's first snippet. Members are destroyed in reverse,
    // so the editor goes before the document it shows.
    juce::TemporaryFile folder;
    AudioTestController mc { false };
    TestScriptProcessor p { &mc };
    juce::CodeEditorComponent editor { *p.snippetAt (0), nullptr };
    // Shared by all processors of a test, so its questions and messages add up over the whole test
    // body, and later expectations count on earlier ones.
    AnsweringDialogs dialogs;
};

TEST_F (ScriptEditorTools, TheMenuListsItsItemsInOrderWithTheirStates)
{
    // The items that both menus below have in common. They sit between the replace item 9006 and
    // the last item 9010, whose enabled state depends on the text.
    const juce::StringArray common { "--", "# Import / Export", "9000 Save Script To File", "9001 Load Script From File", "--",
                                     "9002 Save Script to Clipboard", "9003 Load Script from Clipboard", "--",
                                     "9011 Export as compressed script", "9012 Import compressed script", "--",
                                     "9009 Move selection to external file" };

    // The selection covers just the word "include", yet the menu names the file, so the name is
    // taken from the text around the selection. The blank in "my lib.js" checks that it isn't cut
    // there.
    show ("include(\"my lib.js\");\nvar x;", 0, 7);
    auto expected = juce::StringArray { "9007 Open my lib.js in editor popup", "--", "9004 Clear all breakpoints -", "--",
                                        "9005 Create UI factory method from selection -",
                                        "9006 Replace addComponent with Content.getComponent()" };
    expected.addArray (common);
    expected.add ("9010 Replace include with file content");
    EXPECT_EQ (menu(), expected);

    // Twenty characters end inside "Content", after "Cont". Leading blanks and an incomplete
    // definition are thus enough to enable 9005, while the missing include removes 9007 with its
    // separator and disables 9010.
    show ("  const var k = Content.addKnob(\"k\", 0, 0);", 0, 20);
    // One breakpoint is all it takes to turn the clear item from disabled to enabled.
    p.addBreakpoint ({});
    expected = { "9004 Clear all breakpoints", "--", "9005 Create UI factory method from selection",
                 "9006 Replace addComponent with Content.getComponent()" };
    expected.addArray (common);
    expected.add ("9010 Replace include with file content -");
    EXPECT_EQ (menu(), expected);

    juce::PopupMenu none;
    // Any component other than a code editor must get no items and have its actions refused, which
    // a plain label stands for.
    juce::Label notAnEditor;
    p.addPopupMenuItems (none, &notAnEditor, click (notAnEditor));
    EXPECT_EQ (none.getNumItems(), 0);
    EXPECT_FALSE (p.performPopupMenuAction (Item::SaveScriptFile, &notAnEditor));
    EXPECT_FALSE (p.performPopupMenuAction (Item::OpenIncludedFileInEditor, &editor)) << "left to the editor's own actions";
}

TEST_F (ScriptEditorTools, FactoryMethodRewrite)
{
    // The literal "Knob1" turns into the name parameter and the variable Knob1 into component, in
    // the second line too. The position 10, 20 moves out of the body into the final call, and the
    // trailing comment is dropped.
    const juce::String selection = "const var Knob1 = Content.addKnob(\"Knob1\", 10, 20); // the knob\n"
                                   "Knob1.set(\"text\", \"Knob1\");";
    // Queued first, because createFactoryMethod asks for the name while it runs.
    dialogs.names.add ("createKnob");

    EXPECT_EQ (JavascriptProcessor::createFactoryMethod (selection),
               "inline function createKnob(name, x, y)\n{\n"
               "\tlocal component = Content.addKnob(name, x, y);\n"
               "    component.set(\"text\", name);\n"
               "    return component;\n};\n\n"
               "const var Knob1 = createKnob(\"Knob1\", 10, 20);\n");
    EXPECT_EQ (dialogs.questions[0], "Enter name for Factory Method");

    // Without "const" the line doesn't count as a definition, so it comes back unchanged before
    // the dialog is reached.
    const juce::String notADefinition = "var Knob1 = Content.addKnob(\"Knob1\", 10, 20);";
    EXPECT_EQ (JavascriptProcessor::createFactoryMethod (notADefinition), notADefinition);
    EXPECT_EQ (dialogs.questions.size(), 1) << "no name is asked for then";

    // Through the menu the trimmed selection is replaced.
    dialogs.names.add ("make");
    // 47 characters are the whole text, with two blanks at either end. Neither pair survives in
    // the result, which shows that the blanks are replaced along with the definition.
    show ("  const var B = Content.addButton(\"B\", 1, 2);  ", 0, 47);
    EXPECT_TRUE (p.performPopupMenuAction (Item::CreateUiFactoryMethod, &editor));
    EXPECT_EQ (text(), "inline function make(name, x, y)\n{\n\tlocal component = Content.addButton(name, x, y);\n"
                       "    return component;\n};\n\nconst var B = make(\"B\", 1, 2);\n");
}

TEST_F (ScriptEditorTools, GetComponentRewrite)
{
    EXPECT_EQ (JavascriptProcessor::replaceAddComponent ("local b = Content.addButton(\"B\", 0, 0);"),
               "local b = Content.getComponent(\"B\");");
    // The double blank after "const" is kept, but the k.set(1) call behind the first statement is
    // lost: the result ends with the replaced definition.
    EXPECT_EQ (JavascriptProcessor::replaceAddComponent ("const  var k = Content.addKnob(\"K\", 5, 6); k.set(1);"),
               "const  var k = Content.getComponent(\"K\");");
    EXPECT_TRUE (dialogs.messages.isEmpty());

    // The component's name is a variable here, so there is no literal to put into getComponent.
    // The input is returned as it was and a message is shown.
    const juce::String nonLiteral = "const var k = Content.addKnob(name, 5, 6);";
    EXPECT_EQ (JavascriptProcessor::replaceAddComponent (nonLiteral), nonLiteral);
    EXPECT_EQ (dialogs.messages, juce::StringArray ("Something went wrong...: The replacement didn't work"));

    // The 41 characters end at the semicolon. The line break and "next" lie outside the selection
    // and stay, while the two leading blanks are inside it and vanish.
    show ("  local b = Content.addButton(\"B\", 0, 0);\nnext", 0, 41);
    EXPECT_TRUE (p.performPopupMenuAction (Item::ReplaceConstructorWithReference, &editor));
    EXPECT_EQ (text(), "local b = Content.getComponent(\"B\");\nnext");
}

TEST_F (ScriptEditorTools, MovingASelectionToAFile)
{
    // 11 characters for the first line with its break plus 10 for the second give 21, so the break
    // before "rest" is not moved and still follows the new include.
    show ("var a = 1;\nvar b = 2;\nrest", 0, 21);
    dialogs.names.add ("Helper");
    EXPECT_TRUE (p.performPopupMenuAction (Item::MoveToExternalFile, &editor));
    EXPECT_EQ (text(), "include(\"Helper.js\");\nrest");
    EXPECT_EQ (file ("Helper.js").loadFileAsString(), "var a = 1;\r\nvar b = 2;") << "UTF-8 with \\r\\n line ends";

    // "No" to overwriting: the file and the selection stay as they were.
    show ("other text", 0, 10);
    // The same name again now hits the file written above, which brings up the overwrite question
    // that the queued false answers.
    dialogs.names.add ("Helper");
    dialogs.answers.add (false);
    EXPECT_TRUE (p.performPopupMenuAction (Item::MoveToExternalFile, &editor));
    EXPECT_EQ (dialogs.questions[dialogs.questions.size() - 1], "Overwrite existing file: Do you want to overwrite the file "
                                                + file ("Helper.js").getFullPathName() + "?");
    EXPECT_EQ (text(), "other text");
    EXPECT_EQ (file ("Helper.js").loadFileAsString(), "var a = 1;\r\nvar b = 2;");

    // No name, or one that is no plain file name: nothing happens.
    for (auto name : { "", "../Outside", "sub/File" })
    {
        dialogs.names.add (name);
        // True means that the action was recognised, not that it changed something; the unchanged
        // text is what proves the refusal.
        EXPECT_TRUE (p.performPopupMenuAction (Item::MoveToExternalFile, &editor));
        EXPECT_EQ (text(), "other text") << name;
    }

    // "../Outside" would resolve to a sibling of the script folder, so that is the place to look
    // for a stray file.
    EXPECT_FALSE (folder.getFile().getSiblingFile ("Outside.js").exists());

    // Putting the include back.
    show ("include(\"Helper.js\");\nrest", 0, 7);
    EXPECT_TRUE (p.performPopupMenuAction (Item::InsertExternalFile, &editor));
    // The selected word grows to the full include statement before it is replaced. The file's \r\n
    // is inserted as it stands, unlike in the script loading tested below.
    EXPECT_EQ (text(), "var a = 1;\r\nvar b = 2;\nrest");

    show ("include(\"Missing.js\");\nrest", 0, 7);
    EXPECT_TRUE (p.performPopupMenuAction (Item::InsertExternalFile, &editor));
    EXPECT_EQ (text(), "include(\"Missing.js\");\nrest");
    // include("Missing.js"); is 22 characters long: the selection was widened from 7 before the
    // file turned out to be absent, and it isn't set back.
    EXPECT_EQ (editor.getHighlightedRegion(), juce::Range<int> (0, 22)) << "the selection stays extended";
}

TEST_F (ScriptEditorTools, SavingAndLoadingScriptFiles)
{
    ASSERT_TRUE (p.compileNow ({ "var a = 1;\nvar b = 2;" }).result.wasOk());

    dialogs.files.add (file ("Saved.js"));
    show ("var a = 1;\nvar b = 2;", 0, 0);
    EXPECT_TRUE (p.performPopupMenuAction (Item::SaveScriptFile, &editor));
    EXPECT_EQ (dialogs.questions[dialogs.questions.size() - 1], "Save script as [*.js save in " + folder.getFile().getFileName() + "]");

    juce::String joined;
    p.joinSnippets (joined, {});
    // Raw bytes are compared because loadFileAsString skips a byte-order mark and would hide one.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file ("Saved.js").loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), joined.replace ("\n", "\r\n")) << "no byte-order mark, \\r\\n line ends";

    // Loading drops the carriage returns and compiles.
    TestScriptProcessor q (&mc, "Loaded");
    // The second processor shares the folder and the dialogs but starts with its own snippets, so
    // the text found in it can only come from the file.
    q.scriptFolder = folder.getFile();
    juce::CodeEditorComponent qEditor (*q.snippetAt (0), nullptr);
    dialogs.files.add (file ("Saved.js"));
    EXPECT_TRUE (q.performPopupMenuAction (Item::LoadScriptFile, &qEditor));
    EXPECT_EQ (q.snippetAt (0)->getAllContent(), "var a = 1;\nvar b = 2;");
    EXPECT_TRUE (q.wasLastCompileSuccessful());

    // A cancelled chooser changes nothing.
    EXPECT_TRUE (q.performPopupMenuAction (Item::LoadScriptFile, &qEditor));
    // The one queued file was used up by the first load, so the chooser has nothing to return and
    // the loaded text must remain.
    EXPECT_EQ (q.snippetAt (0)->getAllContent(), "var a = 1;\nvar b = 2;");
}

TEST_F (ScriptEditorTools, CompressedScriptsAreExportedAndImported)
{
    ASSERT_TRUE (p.compileNow ({ "var packed = 1;\n" }).result.wasOk());

    dialogs.answers.add (false); // no stripping
    dialogs.names.add ("Packed");
    EXPECT_TRUE (p.performPopupMenuAction (Item::ExportAsCompressedScript, &editor));
    const auto written = file ("Packed.cjs").loadFileAsString();
    // Compared after decompression, so the test pins the round trip and not the packed format.
    EXPECT_EQ (JavascriptProcessor::decompressScriptText (written), p.joinSnippetsWithIncludes());

    // "No" to overwriting keeps the old file; an empty name is refused.
    p.snippetAt (0)->replaceText ("var other = 2;\n");
    p.snippetAt (0)->updateActiveState();
    // Two questions come up in this export: the first false declines the stripping, the second
    // declines the overwriting.
    dialogs.answers.addArray ({ false, false });
    dialogs.names.add ("Packed");
    EXPECT_TRUE (p.performPopupMenuAction (Item::ExportAsCompressedScript, &editor));
    EXPECT_EQ (dialogs.questions[dialogs.questions.size() - 1], "Overwrite: The file Packed.cjs already exists. Do you want to overwrite it?");
    EXPECT_EQ (file ("Packed.cjs").loadFileAsString(), written);

    dialogs.answers.add (false);
    EXPECT_TRUE (p.performPopupMenuAction (Item::ExportAsCompressedScript, &editor));
    // An empty name with the extension added would give ".cjs", so this checks that no such file
    // was created.
    EXPECT_FALSE (file (".cjs").exists());
    EXPECT_EQ (dialogs.messages.size(), 1);

    // A failed write is reported and leaves nothing behind.
    TestScriptProcessor broken (&mc, "Broken");
    // A path below a regular file can't be created as a folder, which makes the write fail on any
    // platform without touching permissions.
    broken.scriptFolder = file ("Packed.cjs").getChildFile ("inside a file");
    juce::CodeEditorComponent brokenEditor (*broken.snippetAt (0), nullptr);
    dialogs.answers.add (false);
    dialogs.names.add ("Lost");
    EXPECT_TRUE (broken.performPopupMenuAction (Item::ExportAsCompressedScript, &brokenEditor));
    EXPECT_EQ (dialogs.messages.size(), 2);
    EXPECT_TRUE (dialogs.messages[dialogs.messages.size() - 1].contains ("could not be written"));

    // Importing loads the snippets and compiles.
    TestScriptProcessor q (&mc, "Imported");
    q.scriptFolder = folder.getFile();
    juce::CodeEditorComponent qEditor (*q.snippetAt (0), nullptr);
    dialogs.files.add (file ("Packed.cjs"));
    EXPECT_TRUE (q.performPopupMenuAction (Item::ImportCompressedScript, &qEditor));
    EXPECT_EQ (dialogs.questions[dialogs.questions.size() - 1],
               "Please select the compressed script you want to load [*.cjs open in " + folder.getFile().getFileName() + "]");
    // The text comes back with a \r\n behind the snippet's own \n. The comparison is exact, so a
    // change in how snippets are joined or split shows up here.
    EXPECT_EQ (q.snippetAt (0)->getAllContent(), "var packed = 1;\n\r\n");
    EXPECT_TRUE (q.wasLastCompileSuccessful());
}

TEST_F (ScriptEditorTools, ClearingBreakpointsRecompiles)
{
    ASSERT_TRUE (p.compileNow ({ "Probe.record(1);" }).result.wasOk());
    p.addBreakpoint ({});
    // Compiling has already recorded a 1. Emptying the probe first means the 1 expected at the end
    // can only stem from the recompile that clearing the breakpoints triggers.
    p.probe.clear();
    EXPECT_TRUE (p.performPopupMenuAction (Item::ClearAllBreakpoints, &editor));
    EXPECT_EQ (p.getNumBreakpoints(), 0);
    EXPECT_EQ (p.probe.values(), "1");
}
} // namespace ScriptEditorToolsTest
