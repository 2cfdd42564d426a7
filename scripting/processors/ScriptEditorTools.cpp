/*
 * Builds the script editor's context menu and carries out the chosen item. Whole-script items join
 * the snippets into one text on the way out, and on the way in split a text into snippets and
 * request a compile only if the split succeeded. Selection items compute a replacement text and
 * insert it at the caret, which in JUCE's code editor replaces the highlighted region. The two
 * regex rewrites at the end hand back their input when they find no match, so the editor keeps the
 * code.
 */
#include "scripting/processors/JavascriptProcessor.h"

#include "scripting/processors/SnippetDocument.h"
#include "vq_core/util/ModalDialogs.h"

#include <regex>

namespace ovra
{
namespace
{
// Empty when nothing is highlighted.
juce::String getSelectedText (juce::CodeEditorComponent& editor)
{
    return editor.getTextInRange (editor.getHighlightedRegion());
}

/** A name typed into a dialog that becomes a file of the script folder: one path component. */
bool isPlainFileName (const juce::String& name)
{
    // getChildFile follows ".." and absolute paths, so a name with a separator could leave the
    // script folder. The comparison with the legal form refuses what the other tests let through:
    // "my:file" would become "myfile", which differs, so it is rejected instead of silently
    // renamed.
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsAnyOf ("/\\")
           && juce::File::createLegalFileName (name) == name;
}

juce::String fromStd (const std::string& s)
{
    // toStdString gives UTF-8 bytes and the regex groups are slices of them, so they are read back
    // as UTF-8 with their explicit length.
    return juce::String::fromUTF8 (s.c_str(), (int) s.size());
}
} // namespace

// ---------------------------------------------------------------------------------- menu

void JavascriptProcessor::addPopupMenuItems (juce::PopupMenu& menu, juce::Component* component, const juce::MouseEvent&)
{
    auto* editor = dynamic_cast<juce::CodeEditorComponent*> (component);

    if (editor == nullptr)
        return;

    const auto selection = getSelectedText (*editor);
    // The selection must be exactly this word, without the bracket or the file name; it also
    // decides whether the last menu item is enabled.
    const bool isInclude = selection == "include";

    if (isInclude)
    {
        // The file name follows the selection after `("`, up to the closing quote or the line end.
        auto& doc = editor->getDocument();
        // The 2 skips the bracket and the opening quote. With "include" highlighted at 0 to 7 in
        // include("Foo.js"); the position is 9, the rest of the line is Foo.js"); and the name
        // becomes Foo.js. A line without a closing quote is taken up to its end, which is why the
        // line break is trimmed.
        const juce::CodeDocument::Position after (doc, editor->getHighlightedRegion().getEnd() + 2);
        const auto rest = doc.getLine (after.getLineNumber()).substring (after.getIndexInLine());
        const auto name = rest.upToFirstOccurrenceOf ("\"", false, false).trimCharactersAtEnd ("\r\n");

        menu.addItem (OpenIncludedFileInEditor, "Open " + name + " in editor popup");
        menu.addSeparator();
    }

    menu.addItem (ClearAllBreakpoints, "Clear all breakpoints", getNumBreakpoints() > 0);
    menu.addSeparator();
    menu.addItem (CreateUiFactoryMethod, "Create UI factory method from selection",
                  selection.trimStart().startsWith ("const var"));
    menu.addItem (ReplaceConstructorWithReference, "Replace addComponent with Content.getComponent()");
    menu.addSeparator();
    menu.addSectionHeader ("Import / Export");
    menu.addItem (SaveScriptFile, "Save Script To File");
    menu.addItem (LoadScriptFile, "Load Script From File");
    menu.addSeparator();
    menu.addItem (SaveScriptClipboard, "Save Script to Clipboard");
    menu.addItem (LoadScriptClipboard, "Load Script from Clipboard");
    menu.addSeparator();
    menu.addItem (ExportAsCompressedScript, "Export as compressed script");
    menu.addItem (ImportCompressedScript, "Import compressed script");
    menu.addSeparator();
    menu.addItem (MoveToExternalFile, "Move selection to external file");
    menu.addItem (InsertExternalFile, "Replace include with file content", isInclude);
}

bool JavascriptProcessor::performPopupMenuAction (int menuId, juce::Component* component)
{
    // True means the id was dealt with here, even if the user cancelled or a file could not be
    // written. False is left for a component that is no code editor and for ids without a case,
    // such as OpenIncludedFileInEditor.
    auto* editor = dynamic_cast<juce::CodeEditorComponent*> (component);

    if (editor == nullptr)
        return false;

    switch (menuId)
    {
        case SaveScriptFile:
        {
            const auto f = chooseFileWindow ("Save script as", getScriptFolder(), "*.js", true);

            // A default File stands for a cancelled dialog, which ends the action without a
            // message.
            if (f != juce::File())
            {
                juce::String script;
                joinSnippets (script, {});

                if (! writeScriptFile (f, script))
                    showMessageWindow ("Error", "The file " + f.getFullPathName() + " could not be written.", 3);
            }

            return true;
        }

        case LoadScriptFile:
        {
            const auto f = chooseFileWindow ("Please select the script you want to load", getScriptFolder(), "*.js", false);

            // A cancelled dialog fails existsAsFile, so the current script stays. Carriage returns
            // are removed first, so the splitter sees only "\n" as line end whichever platform
            // wrote the file.
            if (f.existsAsFile() && splitScriptIntoSnippets (f.loadFileAsString().removeCharacters ("\r"), false, true))
                requestCompile();

            return true;
        }

        case SaveScriptClipboard:
        {
            juce::String script;
            joinSnippets (script, {});
            juce::SystemClipboard::copyTextToClipboard (script);
            return true;
        }

        case LoadScriptClipboard:
        {
            const auto text = juce::SystemClipboard::getTextFromClipboard().removeCharacters ("\r");

            // The order matters: a blank clipboard never raises the question, and the script is
            // touched only after a yes.
            if (text.containsNonWhitespaceChars() && showYesNoWindow ("Replace Script?", "Do you want to replace the script?")
                && splitScriptIntoSnippets (text, false, true))
                requestCompile();

            return true;
        }

        case ClearAllBreakpoints:
            removeAllBreakpoints();
            requestCompile();
            editor->repaint();
            return true;

        case CreateUiFactoryMethod:
            editor->insertTextAtCaret (createFactoryMethod (getSelectedText (*editor).trim()));
            return true;

        case ReplaceConstructorWithReference:
            editor->insertTextAtCaret (replaceAddComponent (getSelectedText (*editor).trim()));
            return true;

        case MoveToExternalFile:
        {
            const auto text = getSelectedText (*editor);
            const auto name = getCustomName ("Script File", "Enter the file name for the external script file (without .js)");

            // An empty name counts as a cancel and leaves the selection alone.
            if (name.isEmpty())
                return true;

            if (! isPlainFileName (name))
            {
                showMessageWindow ("Invalid file name", "The name " + name + " is not a plain file name.", 3);
                return true;
            }

            const auto f = getScriptFolder().getChildFile (name + ".js");

            // After "No" the selection stays as it was: the include line would name a file that
            // does not hold this text.
            if (f.existsAsFile()
                && ! showYesNoWindow ("Overwrite existing file", "Do you want to overwrite the file " + f.getFullPathName() + "?"))
                return true;

            // The file is written before the editor changes. If writing fails, the selected text
            // is still in the script, and no include line points to a file that lacks it.
            if (! writeScriptFile (f, text))
            {
                showMessageWindow ("Error", "The file " + f.getFullPathName() + " could not be written.", 3);
                return true;
            }

            // Replaces the moved text: the name Utils gives include("Utils.js");
            editor->insertTextAtCaret ("include(\"" + f.getFileName() + "\");");
            return true;
        }

        case InsertExternalFile:
        {
            auto& doc = editor->getDocument();
            const auto region = editor->getHighlightedRegion();
            const auto caret = editor->getCaretPos();
            // The end of the caret's line without its line break. The highlighted region is
            // widened to here, so the whole include statement is replaced and not just the
            // selected word, while the break to the next line stays.
            const juce::CodeDocument::Position lineEnd (doc, caret.getLineNumber(), doc.getLine (caret.getLineNumber()).trimCharactersAtEnd ("\r\n").length());

            editor->setHighlightedRegion ({ region.getStart(), lineEnd.getPosition() });

            const auto selected = getSelectedText (*editor);
            // Read from the widened selection, so this has to come after setHighlightedRegion.
            // Without a quote the name is empty, which isPlainFileName refuses, and nothing is
            // inserted.
            const auto name = selected.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            const auto f = getScriptFolder().getChildFile (name);

            if (isPlainFileName (name) && f.existsAsFile())
                editor->insertTextAtCaret (f.loadFileAsString());

            return true;
        }

        case ExportAsCompressedScript:
        {
            const auto compressed = createCompressedScript();
            const auto name = getCustomName ("Compressed Script");

            if (name.isEmpty())
            {
                showMessageWindow ("No name", "The compressed script needs a name.", 3);
                return true;
            }

            if (! isPlainFileName (name))
            {
                showMessageWindow ("Invalid file name", "The name " + name + " is not a plain file name.", 3);
                return true;
            }

            const auto f = getScriptFolder().getChildFile (name + ".cjs");

            if (f.existsAsFile()
                && ! showYesNoWindow ("Overwrite", "The file " + name + ".cjs" + " already exists. Do you want to overwrite it?"))
                return true;

            // The old file is replaced only once the new one is complete.
            if (! writeScriptFile (f, compressed))
                showMessageWindow ("Error", "The file " + f.getFullPathName() + " could not be written.", 3);

            return true;
        }

        case ImportCompressedScript:
        {
            const auto f = chooseFileWindow ("Please select the compressed script you want to load", getScriptFolder(), "*.cjs", false);

            // The decompressed text takes the same path as a plain script file: split first,
            // compile only on success.
            if (f.existsAsFile() && splitScriptIntoSnippets (decompressScriptText (f.loadFileAsString()), false, true))
                requestCompile();

            return true;
        }

        default:
            return false;
    }
}

// ---------------------------------------------------------------------------------- rewrites

juce::String JavascriptProcessor::createFactoryMethod (const juce::String& text)
{
    // The result takes the place of the selection. For const var Knob1 = Content.addKnob("Knob1",
    // 10, 20); and the function name make, it is a function make(name, x, y) that calls
    // Content.addKnob(name, x, y), followed by const var Knob1 = make("Knob1", 10, 20);
    auto lines = juce::StringArray::fromLines (text);

    for (auto& line : lines)
        line = line.upToFirstOccurrenceOf ("//", false, false);

    // Empty text gives no lines, and the match below reads lines[0].
    if (lines.isEmpty())
        return text;

    static const std::regex definition (R"re((const var )(\w+)\s*=\s*(Content.add\w+)\(\s*("\w+"),\s*(\d+),\s*(\d+))re",
                                        std::regex::ECMAScript);

    const auto first = lines[0].toStdString();
    std::smatch m;

    // Seven entries are the whole match and six groups: keyword, variable, add call, quoted id, x
    // and y. Only the first line is searched, so the declaration has to stand there.
    if (! std::regex_search (first, m, definition) || m.size() != 7)
        return text;

    const auto variable = fromStd (m[2].str());
    const auto addCall = fromStd (m[3].str());
    const auto id = fromStd (m[4].str());
    const auto x = fromStd (m[5].str());
    const auto y = fromStd (m[6].str());

    const auto functionName = getCustomName ("Factory Method");

    juce::StringArray out;
    out.add ("inline function " + functionName + "(name, x, y)\n{");
    out.add ("\tlocal component = " + addCall + "(name, x, y);");

    // Starts at 1 because the first line has become the add call above. The id is replaced
    // together with its quotes, so Knob1.set("text", "Knob1"); turns into component.set("text",
    // name);
    for (int i = 1; i < lines.size(); ++i)
        out.add ("    " + lines[i].replace (id, "name").replace (variable + ".", "component."));

    out.add ("    return component;\n};\n");
    out.add ("const var " + variable + " = " + functionName + "(" + id + ", " + x + ", " + y + ");\n");

    return out.joinIntoString ("\n");
}

juce::String JavascriptProcessor::replaceAddComponent (const juce::String& text)
{
    static const std::regex definition (R"re((\s*)(const\s+var |local )(\w+)\s*=\s*(Content.add\w+)\(\s*("\w+"),\s*(\d+),\s*(\d+))re",
                                        std::regex::ECMAScript);

    const auto source = text.toStdString();
    std::smatch m;

    // Eight entries are the whole match and seven groups. Indentation, keyword, variable and id
    // are kept, while the add call and the position are dropped: const var Knob1 =
    // Content.addKnob("Knob1", 10, 20); becomes const var Knob1 = Content.getComponent("Knob1");
    if (std::regex_search (source, m, definition) && m.size() == 8)
        return fromStd (m[1].str()) + fromStd (m[2].str()) + fromStd (m[3].str()) + " = Content.getComponent("
               + fromStd (m[5].str()) + ");";

    showMessageWindow ("Something went wrong...", "The replacement didn't work", 0);
    return text;
}
} // namespace ovra
