/*
 * Feeds key presses straight into the editor and compares the resulting text, with the caret drawn
 * into it as a bar. This covers bracket pairing, indentation, comment toggling, line-wise copy and
 * cut, multiple occurrences and the Escape sequence, then the static helpers that build snippets
 * and help texts. A key passes the editor's own pairing before the holder may take it, and the
 * base editor gets what is left. The clipboard and the popup factory are shared by the whole
 * process, so the tests fill or clear them themselves.
 */
#include "devtools/editor/JavascriptCodeEditor.h"
#include "tests/support/GuiTestSupport.h"
#include "ui/code/JavascriptTokeniser.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <gtest/gtest.h>

namespace JavascriptCodeEditorEditingGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** Records jumps and may swallow one key code. */
struct KeyHolder : public ApiProviderBase::Holder
{
    ApiProviderBase* getProviderBase() override { return nullptr; }

    // Returning true tells the editor that the key is used up. The check for 0 keeps the default
    // from matching a key press whose code is 0.
    bool handleKeyPress (const juce::KeyPress& k, JavascriptCodeEditor*) override
    {
        return swallowed != 0 && k.getKeyCode() == swallowed;
    }

    // Stored as "token|namespace", so one string comparison checks both arguments.
    void jumpToDefinition (const juce::String& token, const juce::String& ns) override { jumps.add (token + "|" + ns); }

    int swallowed = 0;
    juce::StringArray jumps;
};

/** An editor with tabs typed as tab characters; "|" in a text marks the caret. */
struct Rig
{
    explicit Rig (const juce::String& marked = {})
    {
        document.setNewLineCharacters ("\n");
        editor = std::make_unique<JavascriptCodeEditor> (document, &tokeniser, &holder, "TestCode");
        // False selects tab characters instead of spaces; the expected texts below count on "\t".
        editor->setTabSize (4, false);
        editor->setBounds (0, 0, 600, 300);
        set (marked);
    }

    // The index of the bar in the marked text is also the caret position in the stripped text,
    // since nothing is removed before it. Without a bar the caret goes to 0.
    void set (const juce::String& marked)
    {
        const int caret = juce::jmax (0, marked.indexOfChar ('|'));
        document.replaceAllContent (marked.removeCharacters ("|"));
        editor->moveCaretTo ({ document, caret }, false);
    }

    /** The text with "|" at the caret. */
    juce::String marked() const
    {
        const auto text = document.getAllContent();
        // The inverse of set: a text that goes through both unchanged comes back the same.
        const int caret = editor->getCaretPos().getPosition();
        return text.substring (0, caret) + "|" + text.substring (caret);
    }

    bool press (int code, juce::ModifierKeys mods = {}, juce::juce_wchar c = 0)
    {
        return editor->keyPressed (juce::KeyPress (code, mods, c));
    }

    // Sends one key press per character, with the character as the key code, so pairing and
    // indentation react as they do to typing.
    void type (const juce::String& text)
    {
        for (auto c : text)
            press ((int) c, {}, c);
    }

    void select (int start, int end) { editor->selectRegion ({ document, start }, { document, end }); }
    juce::String selection() const { return editor->getTextInRange (editor->getHighlightedRegion()); }

    KeyHolder holder;
    juce::CodeDocument document;
    JavascriptTokeniser tokeniser;
    std::unique_ptr<JavascriptCodeEditor> editor;
};

const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
// JUCE's command modifier is Ctrl on Windows and Linux and Cmd on macOS.
const juce::ModifierKeys ctrl (juce::ModifierKeys::commandModifier);

struct TypingCase
{
    const char* before;
    const char* typed; // "\b" is Backspace, "\n" Return
    const char* after;
};

// Each case gets its own editor, so no undo state, occurrence or caret column carries over.
// Comparing the marked text checks content and caret position at once.
void runTypingCases (std::initializer_list<TypingCase> cases)
{

    for (const auto& c : cases)
    {
        Rig rig (c.before);

        for (auto ch : juce::String (c.typed))
        {
            if (ch == '\b')
                rig.press (juce::KeyPress::backspaceKey);
            else if (ch == '\n')
                rig.press (juce::KeyPress::returnKey);
            else
                rig.type (juce::String::charToString (ch));
        }

        EXPECT_EQ (rig.marked(), juce::String (c.after)) << "before: " << c.before << " typed: " << c.typed;
    }
}

TEST (JavascriptCodeEditorEditing, BracketsAndQuotesArePairedOvertypedAndRemovedTogether)
{
    // Two rules can each add a closing bracket. In "a(b|\nc" the caret is at a line end, which
    // adds one; the text had an odd count of brackets, which adds another, so both open brackets
    // are closed. In "foo(|" no line follows, and the count after typing gives no reason to close,
    // so nothing is added.
    runTypingCases ({
        { "foo|\nbar", "(", "foo(|)\nbar" },         // balanced text, line end: an empty pair
        { "a(b|\nc", "(", "a(b(|))\nc" },            // odd count: the line-end rule, then the even rule
        { "f(|)", ")", "f()|" },                     // overtyped
        { "x(|)", "\b", "x|" },                      // the empty pair goes as one
        { "x[|]", "\b", "x|" },
        { "a\"b|c", "\"", "a\"b\"|c" },              // mid-line, odd quote count: one quote
        { "a|b", "\"", "a\"|\"b" },                  // mid-line, even count: a pair
        { "foo|", "(", "foo(|)" },                   // the text's end: the even-count rule only
        { "foo(|", "(", "foo((|" },
        { "v|\n", "[", "v[|]\n" },
        { "f(a|)", "b)", "f(ab)|" },
    });
}

TEST (JavascriptCodeEditorEditing, ReturnAndTypedBracesIndentByTheEnclosingBlock)
{
    // The block search skips braces in strings: with "}" inside s, the typed brace still lines up
    // with the inner "if" at one tab. The decision to add a closing brace on Return is coarser and
    // does count a brace in a string. A remainder after the caret loses its leading blanks and
    // moves to the new line.
    runTypingCases ({
        { "if (x)|", "\n", "if (x)\n\t|" },
        { "\twhile (a < b)|", "\n", "\twhile (a < b)\n\t\t|" },
        { "function f() {|", "\n", "function f() {\n\t|\n}" },
        { "var o = {\nfunction f() {|", "\n", "var o = {\nfunction f() {\n\t|" },     // another open brace: no closing one
        { "var s = \"{\";\nfunction f() {|", "\n", "var s = \"{\";\nfunction f() {\n\t|" }, // ... also one in a string
        { "\tfoo();|   bar();", "\n", "\tfoo();\n\t|bar();" },                       // the remainder like the line above
        { "function f() {\n\tx();|}", "\n", "function f() {\n\tx();\n|}" },         // a closing remainder at the block's level
        { "function f() {\n\tif (a) {\n\t\tvar s = \"}\";\n\t\t|", "}", "function f() {\n\tif (a) {\n\t\tvar s = \"}\";\n\t}|" },
        { "function f() {\n\t\t\t|", "{", "function f() {\n\t{|" },
        { "a;\n   |", "}", "a;\n}|" },                                              // no block: the blank indent goes
    });
}

TEST (JavascriptCodeEditorEditing, IndentHelpers)
{
    // The count is opening minus closing braces: 1 + 1 - 1 gives 1. Text in either kind of quotes,
    // after "//" or in an unterminated string adds nothing, so the result can also be negative.
    EXPECT_EQ (JavascriptCodeEditor::getBraceCount ("{ { }"), 1);
    EXPECT_EQ (JavascriptCodeEditor::getBraceCount ("\"{\" '}' {"), 1);
    EXPECT_EQ (JavascriptCodeEditor::getBraceCount ("} // {{{"), -1);
    EXPECT_EQ (JavascriptCodeEditor::getBraceCount ("\"{ unterminated"), 0);
    // Line breaks in front are skipped and not returned, while a vertical tab counts as
    // indentation.
    EXPECT_EQ (JavascriptCodeEditor::getLeadingWhitespace ("\r\n \t\vx y"), " \t\v");
    EXPECT_EQ (JavascriptCodeEditor::getLeadingWhitespace ("   "), "   ");

    Rig rig ("function f() {\n\tvar a;\n\n|");
    juce::String block, last;
    // The two results are separate: the indent of the line that opens the block, here none, and
    // that of the last line with text, here one tab.
    EXPECT_TRUE (rig.editor->getIndentForCurrentBlock (rig.editor->getCaretPos(), "\t", block, last));
    EXPECT_EQ (block, "");
    EXPECT_EQ (last, "\t"); // the nearest non-blank line, skipping the blank one

    rig.set ("a;\n|");
    // A marker value: without an enclosing block the call returns false and must leave this
    // argument as it was.
    block = "kept";
    last = {};
    EXPECT_FALSE (rig.editor->getIndentForCurrentBlock (rig.editor->getCaretPos(), "\t", block, last));
    EXPECT_EQ (block, "kept");
    EXPECT_EQ (last, "");

    // With spaces for tabs the string has as many blanks as the tab size.
    rig.editor->setTabSize (2, true);
    EXPECT_EQ (rig.editor->getTabString(), "  ");
}

TEST (JavascriptCodeEditorEditing, ShiftReturnEndsTheStatementAndIsNotConsumed)
{
    Rig rig ("function f() {\n\tfoo(|)");
    // The editor moves past the closing bracket and adds the semicolon, then lets the key count as
    // unhandled. The new line takes the indent of the statement.
    EXPECT_FALSE (rig.press (juce::KeyPress::returnKey, shift));
    EXPECT_EQ (rig.marked(), "function f() {\n\tfoo();\n\t|");
}

TEST (JavascriptCodeEditorEditing, ShiftSevenTogglesSelectedLineCommentsAndF4TheCaretsLine)
{
    Rig rig ("//a\n///b\n//c\nd");
    // Position 9 is the very start of "//c", after 4 + 5 characters, and that line is still
    // included. All leading slashes go, so "///b" becomes "b", and the selection afterwards spans
    // whole lines.
    rig.select (0, 9);
    // The key code of the digit decides, whatever character the layout gives it.
    EXPECT_TRUE (rig.press ('7', shift, '/'));
    EXPECT_EQ (rig.document.getAllContent(), "a\nb\nc\nd");
    EXPECT_EQ (rig.selection(), "a\nb\nc");

    rig.set ("a\n\nc\nd");
    // The selection ends behind "c". The blank line in between gets its slashes too, so a second
    // toggle can take them off all lines again.
    rig.select (0, 4);
    EXPECT_TRUE (rig.press ('7', shift, '&'));
    EXPECT_EQ (rig.document.getAllContent(), "//a\n//\n//c\nd");
    EXPECT_EQ (rig.selection(), "//a\n//\n//c");

    // Linux reports the character of the shifted key ('&' on US layouts, '/' on German ones)
    EXPECT_TRUE (rig.press ('&', shift, '&'));
    EXPECT_EQ (rig.document.getAllContent(), "a\n\nc\nd");
    EXPECT_TRUE (rig.press ('/', shift, '/'));
    EXPECT_EQ (rig.document.getAllContent(), "//a\n//\n//c\nd");
    // With the command modifier added the same key is a different shortcut and must not toggle.
    EXPECT_FALSE (JavascriptCodeEditor::isToggleCommentsKey (juce::KeyPress ('&', juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier), '&')));

    rig.set ("x\n\tfoo();|");
    EXPECT_TRUE (rig.press (juce::KeyPress::F4Key));
    // The slashes go behind the indentation when the caret is past it, and the caret keeps its
    // place in the text. Ctrl with F4 does the same as F4 alone.
    EXPECT_EQ (rig.marked(), "x\n\t//foo();|");
    EXPECT_TRUE (rig.press (juce::KeyPress::F4Key, ctrl));
    EXPECT_EQ (rig.marked(), "x\n\tfoo();|");

    rig.set ("x\n\t|foo();"); // inside the indentation: column 0
    rig.press (juce::KeyPress::F4Key);
    EXPECT_EQ (rig.document.getAllContent(), "x\n//\tfoo();");
}

TEST (JavascriptCodeEditorEditing, CtrlXAndCtrlCWithoutASelectionTakeTheWholeLine)
{
    Rig rig ("abc\nde|fg\nhi\nz");
    // Upper and lower case key codes both have to work, so C is sent here and x below. The copied
    // line includes its line break.
    EXPECT_TRUE (rig.press ('C', ctrl));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "defg\n");
    EXPECT_EQ (rig.marked(), "abc\nde|fg\nhi\nz");

    EXPECT_TRUE (rig.press ('x', ctrl));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "defg\n");
    EXPECT_EQ (rig.marked(), "abc\nhi|\nz"); // column 2 kept

    rig.set ("abc\ndef|g\nhi\nz"); // column 3 would leave the short line: its end instead
    rig.press ('X', ctrl);
    EXPECT_EQ (rig.marked(), "abc\nhi|\nz");

    rig.set ("abc |def");
    rig.select (0, 3);
    rig.press ('C', ctrl); // a selection is the base editor's copy
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "abc");
}

TEST (JavascriptCodeEditorEditing, TabsOnASelectionIndentAndUnindent)
{
    Rig rig ("a\nb|");
    rig.select (0, 3);
    EXPECT_TRUE (rig.press (juce::KeyPress::tabKey));
    EXPECT_EQ (rig.document.getAllContent(), "\ta\n\tb");
    EXPECT_TRUE (rig.press (juce::KeyPress::tabKey, shift));
    EXPECT_EQ (rig.document.getAllContent(), "a\nb");
}

TEST (JavascriptCodeEditorEditing, TheHolderSeesKeysAfterPairingAndF12Jumps)
{
    Rig rig ("namespace Ui {\n\tknob.set|Value\n}");
    rig.press (juce::KeyPress::F12Key);
    // The token under the caret is the whole dotted expression, also to the right of the caret,
    // and the enclosing namespace goes along as the second argument.
    EXPECT_EQ (rig.holder.jumps, juce::StringArray ("knob.setValue|Ui"));

    rig.set ("a|");
    rig.holder.swallowed = '(';
    EXPECT_TRUE (rig.press ('(', {}, '('));
    EXPECT_EQ (rig.marked(), "a|)"); // the closing bracket came first, the holder then took the key
}

TEST (JavascriptCodeEditorEditing, CtrlDEditsEveryRecordedOccurrence)
{
    Rig rig ("foo + foo + foo");
    rig.select (0, 3);

    // The first press records the selection itself and the next two add one later occurrence each,
    // which gives the starts 0, 6 and 12.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (rig.press ('D', ctrl));

    // A reference to the editor's own array, so later checks see the live ranges and clearing it
    // changes the editor.
    auto& ranges = rig.editor->getOccurrenceRanges();
    ASSERT_EQ (ranges.size(), 3);
    EXPECT_EQ (ranges[2], juce::Range<int> (12, 15));

    // The character goes in front of each occurrence and its range grows to include it. With four
    // characters each the second "xfoo" stands at 7 to 11, since the first one has pushed it on by
    // one.
    rig.type ("x");
    EXPECT_EQ (rig.document.getAllContent(), "xfoo + xfoo + xfoo");
    rig.type ("y");
    EXPECT_EQ (rig.document.getAllContent(), "xyfoo + xyfoo + xyfoo");
    rig.press (juce::KeyPress::backspaceKey);
    EXPECT_EQ (rig.document.getAllContent(), "xfoo + xfoo + xfoo");
    EXPECT_EQ (ranges[1], juce::Range<int> (7, 11));

    // A paste is handled as one character: the ranges grow by one only.
    rig.editor->insertTextAtCaret ("ab");
    EXPECT_EQ (ranges[0].getLength(), 5);
    EXPECT_EQ (ranges[0].getLength(), ranges[2].getLength());

    rig.set ("foo foo");
    // Emptied by hand, so the old ranges do not count in the new text.
    ranges.clear();
    // The last occurrence is selected. The search runs forwards and does not wrap to the "foo" at
    // 0.
    rig.select (4, 7);
    rig.press ('d', ctrl);
    rig.press ('d', ctrl); // no later occurrence: nothing added
    EXPECT_EQ (ranges.size(), 1);
}

/** A list with one row that never takes a key. */
struct OneRowPopup : public JavascriptCodeEditor::AutoCompletePopup
{
    OneRowPopup() { setSize (100, 50); }
    // At least one row is needed, because the editor drops a popup without rows.
    int getNumRows() const override { return 1; }
    MarkdownLink getLink() const override { return {}; }
};

TEST (JavascriptCodeEditorEditing, EscapeClearsOccurrencesThenOpensAndClosesThePopup)
{
    JavascriptCodeEditor::setAutoCompletePopupFactory (
        [] (int, JavascriptCodeEditor&, ApiProviderBase::Holder*, const juce::String&) { return std::make_unique<OneRowPopup>(); });

    // The popup needs a parent to be shown in. The parent is declared before the rig, so the
    // editor is destroyed while it still exists.
    juce::Component parent;
    Rig rig ("foo foo");
    parent.setSize (600, 300);
    parent.addAndMakeVisible (*rig.editor);
    rig.select (0, 3);
    rig.press ('D', ctrl);
    rig.press ('D', ctrl);

    // Escape does one thing per press: while occurrences are recorded it clears them and opens no
    // popup.
    rig.press (juce::KeyPress::escapeKey);
    EXPECT_TRUE (rig.editor->getOccurrenceRanges().isEmpty());
    EXPECT_EQ (rig.editor->getAutoCompletePopup(), nullptr);

    rig.press (juce::KeyPress::escapeKey);
    EXPECT_NE (rig.editor->getAutoCompletePopup(), nullptr);

    rig.press (juce::KeyPress::escapeKey);
    EXPECT_EQ (rig.editor->getAutoCompletePopup(), nullptr);
    EXPECT_EQ (rig.document.getAllContent(), "foo foo");

    // Static, so a factory left here would give later tests this one-row list.
    JavascriptCodeEditor::setAutoCompletePopupFactory ({});
}

// Makes an API method node. An empty return type counts as none, so the help text then has no
// second line.
juce::ValueTree method (const juce::String& name, const juce::String& args, const juce::String& returnType = {})
{
    juce::ValueTree t ("method");
    t.setProperty ("name", name, nullptr);
    t.setProperty ("arguments", args, nullptr);
    t.setProperty ("description", "Does a thing.", nullptr);
    t.setProperty ("returnType", returnType, nullptr);
    return t;
}

TEST (JavascriptCodeEditorEditing, CallbackSnippetsAndMethodHelpTexts)
{
    // Both callback methods have the same arguments, so the difference between function(event) and
    // function() comes from the method name. Other methods give a plain call with their documented
    // arguments.
    EXPECT_EQ (JavascriptCodeEditor::createCallbackSnippet (method ("setMouseCallback", "(f)"), "Panel"),
               "Panel.setMouseCallback(function(event)\n{\n\t\n});\n");
    EXPECT_EQ (JavascriptCodeEditor::createCallbackSnippet (method ("setTimerCallback", "(f)"), "Panel"),
               "Panel.setTimerCallback(function()\n{\n\t\n});\n");
    EXPECT_EQ (JavascriptCodeEditor::createCallbackSnippet (method ("setValue", "(newValue)"), "Knob"), "Knob.setValue(newValue)");

    const juce::Colour c (0xff336699);
    const auto plain = JavascriptCodeEditor::createMethodDescription (method ("getValue", "()"), c);
    EXPECT_EQ (plain.getText(), "Does a thing.");
    ASSERT_EQ (plain.getNumAttributes(), 1);
    // The description is drawn at alpha 0xcc, four fifths, while the label below keeps the full
    // colour.
    EXPECT_EQ (plain.getAttribute (0).colour, c.withAlpha ((juce::uint8) 0xcc));
    EXPECT_EQ (plain.getJustification(), juce::Justification::centredLeft);
    EXPECT_EQ (plain.getWordWrap(), juce::AttributedString::byWord);

    const auto typed = JavascriptCodeEditor::createMethodDescription (method ("getValue", "()", "double"), c);
    EXPECT_EQ (typed.getText(), "Does a thing.\nReturn Type: double");
    ASSERT_EQ (typed.getNumAttributes(), 3);
    const auto& label = typed.getAttribute (1);
    // The description has 13 characters. The line break and the 13 characters of "Return Type: "
    // take up 13 to 27, so the type itself starts at 27.
    EXPECT_EQ (label.range, juce::Range<int> (13, 27));
    EXPECT_EQ (label.colour, c);
    EXPECT_TRUE (label.font.isBold());
    EXPECT_EQ (label.font.getHeight(), 14.0f);
    const auto& type = typed.getAttribute (2);
    EXPECT_EQ (type.font.getTypefaceName(), "Source Code Pro");
    EXPECT_EQ (type.colour.getAlpha(), 0xcc);
}
} // namespace JavascriptCodeEditorEditingGuiTest
