/*
 * Exercises the code editor in a real window: colours, hover bubble, gutter, context menu,
 * autocomplete insertion, dragging, clipboard and the placing of the popup. A recording holder
 * stands between the editor and the engine; it supplies the provider and font size and logs the
 * calls it gets back as strings. Painting is checked by reading single pixels of snapshots, while
 * timers, focus and drags need the message loop to run until a condition holds. The popup tests at
 * the end reuse the same window setup with a fake list. The popup factory and copy-paste handler
 * are static and are reset after use.
 */
#include "devtools/editor/JavascriptCodeEditor.h"
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "ui/code/JavascriptTokeniser.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <gtest/gtest.h>

namespace JavascriptCodeEditorGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** A holder that records the editor's calls; its provider is a real script processor's engine
    when one is given. */
struct RecordingHolder : public ApiProviderBase::Holder
{
    ApiProviderBase* getProviderBase() override { return provider; }
    int getCodeFontSize() const override { return fontSize; }

    // Only the editor is remembered; the position is of no interest to these tests.
    void setActiveEditor (JavascriptCodeEditor* e, juce::CodeDocument::Position) override { active = e; }
    JavascriptCodeEditor* getActiveEditor() override { return active; }

    void jumpToDefinition (const juce::String& token, const juce::String& ns) override
    {
        calls.add ("jump " + token + " " + ns);
    }

    // Called for a menu item before the base editor handles it. Logging has no influence on
    // whether the base acts too.
    void performPopupMenuAction (int id, JavascriptCodeEditor*, const juce::MouseEvent&) override
    {
        calls.add ("menu " + juce::String (id));
    }

    void addPopupMenuItems (juce::PopupMenu& m, JavascriptCodeEditor*, const juce::MouseEvent&) override
    {
        // The id comes back through performPopupMenuAction when the item is chosen, so it must
        // differ from the editor's own ids.
        m.addItem (500, "Holder item");
    }

    // Logs just the horizontal position, which is what decides whether a press belongs to the
    // gutter.
    void gutterClicked (const juce::Identifier& id, JavascriptCodeEditor*, const juce::MouseEvent& e) override
    {
        calls.add ("gutter " + id.toString() + " " + juce::String (e.x));
    }

    ApiProviderBase* provider = nullptr;
    JavascriptCodeEditor* active = nullptr;
    // The editor does not watch this value; it reads it again when changeListenerCallback runs.
    int fontSize = 15;
    juce::StringArray calls;
};

/** A provider without records: it knows no word. */
struct EmptyProvider : public ApiProviderBase
{
    int getNumDebugObjects() const override { return 0; }
    DebugInformationBase* getDebugInformation (int) const override { return nullptr; }
};

/** An editor of 600 x 300 in a window of its own. */
struct Rig
{
    explicit Rig (const juce::String& text, ApiProviderBase* provider = nullptr)
    {
        holder.provider = provider;
        // The text is set before the editor exists, so the editor starts with its full content.
        document.replaceAllContent (text);
        editor = std::make_unique<JavascriptCodeEditor> (document, &tokeniser, &holder, "TestCode");
        parent.addAndMakeVisible (*editor);
        editor->setBounds (0, 0, 600, 300);
        window = std::make_unique<ScopedWindow> (parent, 600, 300);
    }

    // Gives a point in the editor at the vertical middle of a character. The default shift of 2
    // pixels puts it safely within the character, while 0 puts it on the left edge, where a caret
    // would go before it.
    juce::Point<int> pointOf (int line, int index, int dx = 2)
    {
        const auto r = editor->getCharacterBounds ({ document, line, index });
        return { r.getX() + dx, r.getCentreY() };
    }

    juce::String selection() const { return editor->getTextInRange (editor->getHighlightedRegion()); }

    RecordingHolder holder;
    juce::CodeDocument document;
    JavascriptTokeniser tokeniser;
    juce::Component parent;
    std::unique_ptr<JavascriptCodeEditor> editor;
    // Declared after the parent and editor it shows, so it is closed before they are destroyed.
    std::unique_ptr<ScopedWindow> window;
    MouseDriver mouse { parent };
};

// Builds a right-button event without sending it. It is handed to the menu code directly, which
// avoids opening a real, blocking menu.
juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::rightButtonModifier,
                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false);
}

TEST (JavascriptCodeEditor, ColoursFontAndTheHoldersFontSize)
{
    Rig rig ("var x = 1;");
    auto& e = *rig.editor;

    EXPECT_EQ (e.findColour (juce::CodeEditorComponent::backgroundColourId).getARGB(), 0xff262626u);
    EXPECT_EQ (e.findColour (juce::CodeEditorComponent::lineNumberBackgroundId).getARGB(), 0xff363636u);
    EXPECT_EQ (e.findColour (juce::CodeEditorComponent::highlightColourId).getARGB(), 0xff666666u);
    EXPECT_EQ (e.findColour (juce::CaretComponent::caretColourId).getARGB(), 0xffddddddu);
    EXPECT_EQ (e.findColour (juce::ScrollBar::thumbColourId).getARGB(), 0x3dffffffu);
    EXPECT_EQ (e.getFont().getTypefaceName(), "Source Code Pro");
    EXPECT_FLOAT_EQ (e.getFont().getHeight(), 15.0f);
    EXPECT_EQ (e.getCopyTypeName(), "Script Editor");

    // A broadcaster the creator connects changes the size; hostile sizes are held to the range.
    for (auto [size, expected] : { std::pair { 20, 20.0f }, { 0, 1.0f }, { -5, 1.0f }, { 1 << 30, 10000.0f } })
    {
        rig.holder.fontSize = size;
        // The source of the message may be null, since the size is asked from the holder. Below 1
        // the height is held at 1, and 1 << 30 is held at 10000.
        e.changeListenerCallback (nullptr);
        EXPECT_FLOAT_EQ (e.getFont().getHeight(), expected) << size;
    }

    // The holder sees the editor in its repaint list and as registered component.
    ASSERT_EQ (rig.holder.getRegisteredComponents().size(), 1);
    // With several base classes the same object can have different addresses per base, so the
    // editor is cast before the pointers are compared.
    EXPECT_EQ (rig.holder.getRegisteredComponents()[0].get(), static_cast<ApiProviderBase::ApiComponentBase*> (&e));
}

TEST (JavascriptCodeEditor, LeavesItsHolderAndOutlivesIt)
{
    juce::CodeDocument doc;
    doc.replaceAllContent ("counter = 1;");
    JavascriptTokeniser tokeniser;
    juce::Component other;

    {
        RecordingHolder holder;
        // A second entry in the repaint list shows the difference between removing one entry and
        // clearing the list: 2 while the editor lives, 1 afterwards.
        holder.getRepaintUpdater().addComponent (&other);

        {
            JavascriptCodeEditor e (doc, &tokeniser, &holder, "A");
            EXPECT_EQ (holder.getRepaintUpdater().getNumComponents(), 2);
        }

        EXPECT_TRUE (holder.getRegisteredComponents().isEmpty());
        EXPECT_EQ (holder.getRepaintUpdater().getNumComponents(), 1) << "only its own entry goes";
    }

    // The holder goes first: everything that would ask it does nothing.
    auto holder = std::make_unique<RecordingHolder>();
    // Lives outside the holder, so a provider still exists after the holder has gone; what matters
    // is that the editor can no longer reach it.
    EmptyProvider provider;
    holder->provider = &provider;
    JavascriptCodeEditor e (doc, &tokeniser, holder.get(), "A");
    e.setBounds (0, 0, 300, 100);
    // The editor is still alive here and must treat its holder as gone in each call that follows.
    holder.reset();

    // Set by hand, so that the timer has a word to look up and really gets to the point where it
    // would ask the holder.
    e.getHoverManager().lastToken = "counter";
    e.getHoverManager().timerCallback();
    EXPECT_FALSE (e.getHoverManager().isTimerRunning());
    e.performPopupMenuAction (JavascriptCodeEditor::JumpToDefinition);
    e.performPopupMenuAction (JavascriptCodeEditor::SearchReplace);
    e.changeListenerCallback (nullptr);
    juce::PopupMenu m;
    e.addPopupMenuItems (m, nullptr);
    EXPECT_FALSE (e.createComponentSnapshot (e.getLocalBounds()).isNull());
    // The editor's reference reads as null after the holder's end instead of keeping the old
    // address.
    EXPECT_EQ (e.getHolder(), nullptr);
}

TEST (JavascriptCodeEditor, PressesLeftOfX35ReachTheGutterHookWithAndWithoutLineNumbers)
{
    Rig rig ("line one\nline two\n");

    for (bool lineNumbers : { true, false })
    {
        rig.editor->setLineNumbersShown (lineNumbers);
        rig.holder.calls.clear();

        // The limit itself is outside: of the four presses 1 and 34 are logged, 35 and 60 are not.
        // The loop proves that hiding the line numbers does not move it.
        for (int x : { 1, 34, 35, 60 })
            rig.mouse.click (*rig.editor, { x, 5 });

        EXPECT_EQ (rig.holder.calls.joinIntoString ("|"), "gutter TestCode 1|gutter TestCode 34") << lineNumbers;
    }
}

TEST (JavascriptCodeEditor, HoverBubbleShowsFollowsAndHidesTheScriptsValue)
{
    // Declared before the rig, so the engine outlives the editor that shows its values.
    AudioTestController mc { false };
    TestScriptProcessor p { &mc };
    ASSERT_TRUE (p.compileNow ({ "reg counter = 7;\nvar other = 2;" }).result.wasOk()) << p.getLastCompileResult().getErrorMessage();

    // The word stands to the right, over empty lines, so the bubble lies on plain background.
    Rig rig ("                    counter other unknownWord\n\n\n\n", p.getScriptEngine());
    auto& e = *rig.editor;
    auto& hover = e.getHoverManager();

    // Character 23 lies within "counter", 29 within "other" and 36 within "unknownWord". The move
    // just notes the word and starts the timer; the text stays empty until the timer has fired.
    rig.mouse.hover (e, rig.pointOf (0, 23));
    EXPECT_EQ (hover.lastToken, "counter");
    EXPECT_TRUE (hover.isTimerRunning());
    EXPECT_EQ (hover.getTimerInterval(), JavascriptCodeEditor::hoverDelayMilliseconds);
    EXPECT_EQ (e.getHoverText(), "");

    // The editor's own timer brings the bubble up, then refreshes it at the shorter interval.
    ASSERT_TRUE (pumpUntil ([&] { return e.getHoverText().isNotEmpty(); }));
    EXPECT_EQ (e.getHoverText(), "counter: 7");
    EXPECT_EQ (hover.getTimerInterval(), JavascriptCodeEditor::hoverRefreshMilliseconds);

    const auto bubble = e.getHoverBubbleBounds();
    EXPECT_EQ (bubble.getY(), e.getLineHeight() + 5);
    EXPECT_EQ (bubble.getHeight(), 29);

    // The box's own colour over the editor's background, near its left end (no text there).
    {
        const auto image = e.createComponentSnapshot (e.getLocalBounds());
        // The box is translucent, so the seen colour is a blend, and rounding makes it differ by a
        // few steps.
        const auto expected = juce::Colour (JavascriptCodeEditor::backgroundColour).overlaidWith (juce::Colour (JavascriptCodeEditor::hoverBubbleColour));
        const auto seen = image.getPixelAt (bubble.getX() + 4, bubble.getY() + 4);
        EXPECT_NEAR (seen.getRed(), expected.getRed(), 3);
        EXPECT_NEAR (seen.getGreen(), expected.getGreen(), 3);
        EXPECT_NEAR (seen.getBlue(), expected.getBlue(), 3);
        const auto outside = image.getPixelAt (bubble.getX() + 4, bubble.getBottom() + 6);
        EXPECT_EQ (outside.getARGB(), JavascriptCodeEditor::backgroundColour);
        // Black text in the middle of the box.
        int dark = 0;

        // The row must stay within the box: the editor's own background, 0x26 of 0xff, has a
        // brightness of about 0.15 and would count as dark too.
        for (int x = bubble.getX(); x < bubble.getRight(); ++x)
            dark += image.getPixelAt (x, bubble.getCentreY()).getBrightness() < 0.2f ? 1 : 0;

        EXPECT_GT (dark, 5);
    }

    EXPECT_TRUE (rig.window->saveScreenshot (screenshotFile ("JavascriptCodeEditorHover")));

    // The script changes the value: the next refresh shows it.
    ASSERT_TRUE (p.getScriptEngine()->execute ("counter = 12;").wasOk());
    hover.timerCallback();
    EXPECT_EQ (e.getHoverText(), "counter: 12");

    // The next word hides the bubble at once and its own value follows.
    rig.mouse.hover (e, rig.pointOf (0, 29));
    EXPECT_EQ (hover.lastToken, "other");
    EXPECT_EQ (e.getHoverText(), "");
    EXPECT_TRUE (e.getHoverBubbleBounds().isEmpty());
    hover.timerCallback();
    EXPECT_EQ (e.getHoverText(), "other: 2");

    // A word the provider does not know shows nothing and stops the timer. (The script engine
    // answers any word it can evaluate, "undefined" included, so an empty provider stands in.)
    EmptyProvider empty;
    rig.holder.provider = &empty;
    rig.mouse.hover (e, rig.pointOf (0, 36));
    EXPECT_EQ (hover.lastToken, "unknownWord");
    EXPECT_EQ (e.getHoverText(), "");
    hover.timerCallback();
    EXPECT_EQ (e.getHoverText(), "");
    EXPECT_FALSE (hover.isTimerRunning());
    EXPECT_EQ (e.getHoverPosition(), juce::Point<int>());

    // Without a provider nothing shows and the timer stops.
    rig.holder.provider = nullptr;
    rig.mouse.hover (e, rig.pointOf (0, 23));
    hover.timerCallback();
    EXPECT_EQ (e.getHoverText(), "");
    EXPECT_FALSE (hover.isTimerRunning());
}

TEST (JavascriptCodeEditor, FocusMakesItTheActiveEditorWithItsMark)
{
    Rig rig ("var x;");
    rig.editor->grabKeyboardFocus();
    // Focus may arrive later through the message loop, so the test waits for the holder to be
    // told.
    ASSERT_TRUE (pumpUntil ([&] { return rig.holder.active == rig.editor.get(); }));

    const auto image = rig.editor->createComponentSnapshot (rig.editor->getLocalBounds());
    // The mark is small: it covers the point (1, 1) but no longer reaches (6, 6).
    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), JavascriptCodeEditor::activeEditorMarkColour);
    EXPECT_NE (image.getPixelAt (6, 6).getARGB(), JavascriptCodeEditor::activeEditorMarkColour);

    // As the selected copy-paste target it is outlined (over the scroll bar's edge at the right).
    CopyPasteTarget::Handler handler;
    // The function refers to the local handler and is static, so it is reset as soon as the second
    // snapshot is taken.
    CopyPasteTarget::setHandlerFunction ([&] (juce::Component*) { return &handler; });
    rig.editor->takeCopyPasteFocus();
    const auto outlined = rig.editor->createComponentSnapshot (rig.editor->getLocalBounds());
    CopyPasteTarget::setHandlerFunction ({});
    const int y = rig.editor->getHeight() / 2;
    // The outline shows at the right edge, while a point in the middle of the same height stays as
    // it was.
    EXPECT_NE (outlined.getPixelAt (rig.editor->getWidth() - 1, y), image.getPixelAt (rig.editor->getWidth() - 1, y));
    EXPECT_EQ (outlined.getPixelAt (300, y), image.getPixelAt (300, y));
}

TEST (JavascriptCodeEditor, OccurrenceRangesAreBoxedOnVisibleLinesOnly)
{
    Rig rig ("var abc = 1;\nabc = abc + 1;\n");
    auto& e = *rig.editor;
    e.getOccurrenceRanges().add ({ 17, 20 }); // the second "abc" of line 1
    e.repaint();

    const auto image = e.createComponentSnapshot (e.getLocalBounds());
    const auto box = e.getCharacterBounds ({ rig.document, 1, 6 });
    const auto inside = image.getPixelAt (box.getX() + 1, box.getY() + 1);
    // The background is a plain grey with equal red and green, so a clear surplus of green can
    // only come from the box.
    EXPECT_GT (inside.getGreen(), inside.getRed() + 30) << "green over the background";
    const auto untouched = image.getPixelAt (box.getX() + 1, box.getY() - e.getLineHeight() + 1);
    EXPECT_EQ (untouched.getARGB(), JavascriptCodeEditor::backgroundColour);

    // Scrolled out of view: no box on the line that now shows there.
    e.scrollToLine (2);
    const auto scrolled = e.createComponentSnapshot (e.getLocalBounds());
    const auto there = scrolled.getPixelAt (box.getX() + 1, box.getY() + 1);
    EXPECT_LE (there.getGreen(), there.getRed() + 5);
}

/** The menu's entries in order: section headers as "[name]", separators as "-". */
juce::StringArray readMenu (juce::PopupMenu& m)
{
    juce::StringArray items;

    // Goes over the top level only; submenus are not entered, which is the iterator's default.
    for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSeparator ? juce::String ("-") : item.isSectionHeader ? "[" + item.text + "]" : item.text);
    }

    return items;
}

TEST (JavascriptCodeEditor, ContextMenuListsBookmarksAndItsOwnEntries)
{
    {
        // The blank between the slashes and the exclamation mark is enough to make this an
        // ordinary comment.
        Rig rig ("var x;\n// ! not a bookmark\n");
        juce::PopupMenu m;
        const auto press = pressAt (*rig.editor, { 100.0f, 5.0f });
        rig.editor->addPopupMenuItems (m, &press);
        const auto items = readMenu (m);
        // Checked first, because the comparison below joins the first seven entries.
        ASSERT_GE (items.size(), 7);
        EXPECT_EQ (items.joinIntoString ("|", 0, 7),
                   "[Code Bookmarks]|Add code bookmark|-|Jump to definition|Find all occurrences|Search & replace|Cut");
        // The holder adds its items after the editor has added its own, so they come last.
        EXPECT_EQ (items[items.size() - 1], "Holder item");
        EXPECT_TRUE (rig.editor->getBookmarks().isEmpty());
    }

    Rig rig ("var x;\n    //! ==== Set_up-2 ====\n//!End\n");
    juce::PopupMenu m;
    const auto press = pressAt (*rig.editor, { 100.0f, 5.0f });
    rig.editor->addPopupMenuItems (m, &press);
    // Signs are dropped from the name but blanks are kept: four from the indent, one after the
    // exclamation mark and one after the first row of equals signs make six, and one remains at
    // the end. "Set_up-2" loses its underscore and hyphen.
    EXPECT_EQ (readMenu (m).joinIntoString ("|", 0, 5), "[Code Bookmarks]|      Setup2 |End|-|Add code bookmark");
    ASSERT_EQ (rig.editor->getBookmarks().size(), 2);
    // Lines are counted from 0, as in the document.
    EXPECT_EQ (rig.editor->getBookmarks()[0].lineNumber, 1);
    EXPECT_EQ (rig.editor->getBookmarks()[1].lineNumber, 2);
}

TEST (JavascriptCodeEditor, MenuActionsScrollToBookmarksJumpAndReachTheHolder)
{
    juce::String text;

    for (int i = 0; i < 200; ++i)
        text << (i == 150 ? "//! Far down" : "var v" + juce::String (i) + ";") << "\n";

    // These lines have the numbers 200 to 203, so the call stands on 202 behind four blanks.
    text << "namespace N\n{\n    inner.call\n}\n";
    Rig rig (text);
    auto& e = *rig.editor;

    juce::PopupMenu m;
    const auto press = pressAt (e, { 100.0f, 5.0f });
    // Building the menu also collects the bookmarks, so it comes before the action that picks the
    // first of them.
    e.addPopupMenuItems (m, &press);
    ASSERT_EQ (e.getBookmarks().size(), 1);

    e.moveCaretTo ({ rig.document, 3, 2 }, false);
    e.performPopupMenuAction (JavascriptCodeEditor::firstBookmarkItemId);
    EXPECT_EQ (e.getFirstLineOnScreen(), 150);
    // Going to a bookmark scrolls the view and leaves the caret where it was.
    EXPECT_EQ (e.getCaretPos().getLineNumber(), 3);
    EXPECT_EQ (e.getCaretPos().getIndexInLine(), 2);

    e.moveCaretTo ({ rig.document, 202, 8 }, false);
    e.performPopupMenuAction (JavascriptCodeEditor::JumpToDefinition);
    e.performPopupMenuAction (JavascriptCodeEditor::AddCodeBookmark);
    e.performPopupMenuAction (JavascriptCodeEditor::FindAllOccurences);
    e.performPopupMenuAction (JavascriptCodeEditor::SearchReplace);
    e.performPopupMenuAction (500);
    e.performPopupMenuAction (juce::StandardApplicationCommandIDs::selectAll);
    // The jump reaches the holder as its own call, with token and namespace. Of the three actions
    // after it just one arrives, with id 102, while an item of the holder and a base command are
    // both passed on with their ids.
    EXPECT_EQ (rig.holder.calls.joinIntoString ("|"),
               "jump inner.call N|menu 102|menu 500|menu " + juce::String ((int) juce::StandardApplicationCommandIDs::selectAll));
    EXPECT_EQ (rig.selection(), text) << "the base handles its own items after the holder";
}

TEST (JavascriptCodeEditor, InsertingAnAutocompleteEntryPlacesTheCaret)
{
    // The caret value counts only where nothing is expected to be selected; with a selection the
    // selected text is compared instead.
    struct Case
    {
        const char* text;
        int line, index; // the caret, at the end of the partly typed token
        const char* entry;
        const char* result;
        const char* selected;
        int caret;
    };

    // The whole token goes: in "x = Console.pr;" positions 4 to 14 are replaced, the semicolon
    // stays and the first argument is selected for overtyping. A callback puts the caret in its
    // body: 19 characters of header, a line break, the brace, another line break and the tab give
    // 23. Inside the namespace the text before the entry has 18 characters, and "foo()" brings the
    // caret to 23.
    const Case cases[] = {
        { "Con", 0, 3, "Console.clear()", "Console.clear()", "", 15 },
        { "x = Console.pr;", 0, 14, "Console.print(value)", "x = Console.print(value);", "value", 23 },
        { "onNo", 0, 4, "function onNoteOn()\n{\n\t\n}\n", "function onNoteOn()\n{\n\t\n}\n", "", 23 },
        // Inside the block of the namespace on the first line: the prefix goes.
        { "namespace N\n{\n    N.fo\n}", 2, 8, "N.foo()", "namespace N\n{\n    foo()\n}", "", 23 },
        // After its block: it stays.
        { "namespace N\n{\n}\nN.fo", 3, 4, "N.foo()", "namespace N\n{\n}\nN.foo()", "", 23 },
    };

    for (const auto& c : cases)
    {
        Rig rig (c.text);
        rig.editor->moveCaretTo ({ rig.document, c.line, c.index }, false);
        rig.editor->closeAutoCompleteAndInsert (c.entry);
        EXPECT_EQ (rig.document.getAllContent(), c.result) << c.entry;
        EXPECT_EQ (rig.selection(), c.selected) << c.entry;

        if (juce::String (c.selected).isEmpty())
        {
            EXPECT_EQ (rig.editor->getCaretPos().getPosition(), c.caret) << c.entry;
        }
    }

    // An empty entry changes nothing.
    Rig rig ("Con");
    // The partly typed word must survive here, as deleting the token before looking at the entry
    // would lose it.
    rig.editor->moveCaretTo ({ rig.document, 0, 3 }, false);
    rig.editor->closeAutoCompleteAndInsert ({});
    EXPECT_EQ (rig.document.getAllContent(), "Con");
}

TEST (JavascriptCodeEditor, TokenRangeAndEnclosingNamespace)
{
    Rig rig ("namespace Outer {\n  a.b[1].c(x) + y;\n}\nz");
    auto& e = *rig.editor;
    // Dots and square brackets belong to the token and a round bracket ends it, so the argument x
    // is a token of its own. Index 13 is the blank after the closing bracket and has none.
    EXPECT_EQ (e.getTokenTextAt ({ rig.document, 1, 4 }), "a.b[1].c");
    EXPECT_EQ (e.getTokenTextAt ({ rig.document, 1, 11 }), "x");
    EXPECT_EQ (e.getTokenTextAt ({ rig.document, 1, 13 }), "");

    // The brace on the namespace line counts; the caret on that line before it is outside.
    const std::tuple<int, int, const char*> caretsAndNames[] = { { 1, 3, "Outer" }, { 0, 5, "" }, { 3, 1, "" } };

    for (auto [line, index, name] : caretsAndNames)
    {
        e.moveCaretTo ({ rig.document, line, index }, false);
        EXPECT_EQ (e.getCurrentNamespace(), name) << line << ":" << index;
    }
}

TEST (JavascriptCodeEditor, DraggedJsonBlockReplacesItsMarkersOrGoesToTheCaret)
{
    const juce::String text ("var a;\n// [JSON Knob1]\nold block\n// [/JSON Knob1]\nvar b;\n");
    // The dragged value is an array of a fixed first word, the name looked for in the markers, and
    // the text to insert.
    const juce::var block (juce::Array<juce::var> { "ScriptComponent", "Knob1", "NEW" });
    const juce::var unknown (juce::Array<juce::var> { "ScriptComponent", "Other", "NEW" });

    {
        Rig rig (text);
        juce::Component source;
        const juce::DragAndDropTarget::SourceDetails d (block, &source, {});
        EXPECT_TRUE (rig.editor->isInterestedInDragSource (d));
        // An array of two entries and a plain string are both refused, so the drag code can count
        // on the array's form.
        EXPECT_FALSE (rig.editor->isInterestedInDragSource ({ juce::var (juce::Array<juce::var> { "a", "b" }), &source, {} }));
        EXPECT_FALSE (rig.editor->isInterestedInDragSource ({ juce::var ("Knob1"), &source, {} }));

        // Entering looks for the markers and decides the state, so it has to come before the move
        // and the drop.
        rig.editor->itemDragEnter (d);
        EXPECT_EQ (rig.editor->getDragState(), JavascriptCodeEditor::JsonBlockSelected);
        // The mouse is over the last line, yet the drop still replaces the block: once it is
        // found, the position does not matter. The marker lines are replaced together with the
        // text between them.
        rig.editor->itemDragMove ({ block, &source, rig.pointOf (4, 1) });
        rig.editor->itemDropped (d);
        EXPECT_EQ (rig.document.getAllContent(), "var a;\nNEW\nvar b;\n");
    }

    Rig rig (text);
    juce::Component source;
    rig.editor->itemDragEnter ({ unknown, &source, {} });
    // No marker names "Other", so the text goes to the caret, which follows the mouse.
    EXPECT_EQ (rig.editor->getDragState(), JavascriptCodeEditor::JsonBlockMissing);
    // No shift, so the point is on the left edge of character 4 and the caret lands between "var "
    // and "b".
    rig.editor->itemDragMove ({ unknown, &source, rig.pointOf (4, 4, 0) });
    rig.editor->itemDropped ({ unknown, &source, rig.pointOf (4, 4, 0) });
    EXPECT_EQ (rig.document.getAllContent(), text.replace ("var b;", "var NEWb;"));
}

/** A window that runs drags, with a source that starts one when the mouse is dragged on it. */
struct DragWindow : public juce::Component,
                    public juce::DragAndDropContainer
{
    struct Source : public juce::Component
    {
        void mouseDrag (const juce::MouseEvent& e) override
        {
            // A drag sends many of these events, so a new one is started only while none is
            // active. Passing the event's mouse source ties the drag to the simulated mouse.
            if (auto* c = juce::DragAndDropContainer::findParentDragContainerFor (this); c != nullptr && ! c->isDragAndDropActive())
                c->startDragging (description, this, juce::ScaledImage (juce::Image (juce::Image::ARGB, 4, 4, true)), false, nullptr, &e.source);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::orange); }

        // Has to be set before the mouse moves, since it is handed over when the drag starts.
        juce::var description;
    };
};

TEST (JavascriptCodeEditor, ADragThroughTheWindowPutsTheTextWhereTheMouseLeftTheCaret)
{
    JavascriptCodeEditorGuiTest::RecordingHolder holder;
    juce::CodeDocument doc;
    doc.replaceAllContent ("var a;\nvar b;\n");
    JavascriptTokeniser tokeniser;
    DragWindow window;
    DragWindow::Source source;
    source.description = juce::var (juce::Array<juce::var> { "ScriptComponent", "Missing", "NEW" });
    // Declared after the window and so destroyed first, which takes it out of its parent in time.
    JavascriptCodeEditor editor (doc, &tokeniser, &holder, "A");
    window.addAndMakeVisible (editor);
    window.addAndMakeVisible (source);
    editor.setBounds (0, 0, 400, 200);
    source.setBounds (420, 10, 60, 60);
    ScopedWindow shown (window, 500, 220);
    MouseDriver mouse { window };

    const auto target = editor.getCharacterBounds ({ doc, 1, 4 });
    mouse.press (source, { 30, 30 });
    mouse.drag (source, { 25, 30 });
    mouse.drag (source, { 10, 30 });
    ASSERT_TRUE (window.isDragAndDropActive());
    // Mouse events stay with the component that was pressed, so the target point in the editor is
    // converted into the source's coordinates, even though it lies outside the source.
    mouse.drag (source, source.getLocalPoint (&editor, juce::Point<int> { target.getX() + 1, target.getCentreY() }));
    mouse.drag (source, source.getLocalPoint (&editor, juce::Point<int> { target.getX(), target.getCentreY() }));
    // The editor learns of the drag through the container and the message loop, so the test waits
    // for the state before releasing, and for the text afterwards.
    EXPECT_TRUE (pumpUntil ([&] { return editor.getDragState() == JavascriptCodeEditor::JsonBlockMissing; }));
    mouse.release (source, source.getLocalPoint (&editor, juce::Point<int> { target.getX(), target.getCentreY() }));
    EXPECT_TRUE (pumpUntil ([&] { return doc.getAllContent() == "var a;\nvar NEWb;\n"; })) << doc.getAllContent();
}

TEST (JavascriptCodeEditor, CopyAndPasteGoThroughTheSystemClipboard)
{
    Rig rig ("alpha beta gamma");
    auto& e = *rig.editor;
    e.selectRegion ({ rig.document, 6 }, { rig.document, 10 });
    // The cast picks the method of CopyPasteTarget, because the JUCE code editor has its own of
    // the same name.
    static_cast<CopyPasteTarget&> (e).copyToClipboard();
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "beta");

    // Text with a line break shows that a paste replaces the selected "alpha" as a whole and keeps
    // its lines.
    juce::SystemClipboard::copyTextToClipboard ("BETA\n2");
    e.selectRegion ({ rig.document, 0 }, { rig.document, 5 });
    static_cast<CopyPasteTarget&> (e).pasteFromClipboard();
    EXPECT_EQ (rig.document.getAllContent(), "BETA\n2 beta gamma");
}
} // namespace JavascriptCodeEditorGuiTest

namespace JavascriptCodeEditorPopupGuiTest
{
using namespace ovra;
using namespace ovra::test;
using JavascriptCodeEditorGuiTest::Rig;

/** A list of a fixed size with a number of rows; it remembers what the editor handed it. */
struct FakePopup : public JavascriptCodeEditor::AutoCompletePopup
{
    // The size is fixed here, because the editor needs the popup's height to choose between above
    // and below the line.
    explicit FakePopup (int rows_) : rows (rows_) { setSize (200, 100); }
    int getNumRows() const override { return rows; }
    // Not empty, so the editor's own link reveals whether it comes from an open popup.
    MarkdownLink getLink() const override { return MarkdownLink (juce::File ("/docs"), "/scripting/console"); }
    int rows;
};

// Installs a factory for the length of a test and notes each request as token, height and whether
// a holder came along. The function refers to this object, so it is removed in the destructor. It
// is declared before the rig in the tests, so the editor goes first.
struct Factory
{
    explicit Factory (int rows)
    {
        JavascriptCodeEditor::setAutoCompletePopupFactory ([this, rows] (int height, JavascriptCodeEditor&,
                                                                         ApiProviderBase::Holder* h, const juce::String& token)
        {
            seen.add (token + " " + juce::String (height) + (h != nullptr ? " holder" : ""));
            return std::make_unique<FakePopup> (rows);
        });
    }

    ~Factory() { JavascriptCodeEditor::setAutoCompletePopupFactory ({}); }

    juce::StringArray seen;
};

TEST (JavascriptCodeEditorPopup, OpensBelowTheTokenOrAboveItNearTheBottomAndClosesOnInsert)
{
    juce::String text;

    // Enough lines to fill the window, so the last visible line also holds the token.
    for (int i = 0; i < 30; ++i)
        text << "    Console.pr\n";

    Factory factory (3);
    Rig rig (text);
    auto& e = *rig.editor;

    for (int line : { 0, e.getNumLinesOnScreen() - 1 })
    {
        // Behind four blanks and the ten characters of "Console.pr".
        e.moveCaretTo ({ rig.document, line, 14 }, false);
        e.showAutoCompletePopup();
        auto* popup = e.getAutoCompletePopup();
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->getParentComponent(), &rig.parent);
        EXPECT_TRUE (popup->isVisible());

        // The popup is a child of the parent, not of the editor, so the start of the token at
        // column 4 is converted before comparing.
        const auto caret = rig.parent.getLocalArea (&e, e.getCharacterBounds ({ rig.document, line, 4 }));
        // With a parent of 300 and a popup of 100 pixels the line's top may be at most at 200. The
        // first line passes and the popup hangs below it; the last one fails and the popup stands
        // above, but not higher than 0.
        const bool fits = rig.parent.getHeight() - popup->getHeight() >= caret.getY();
        EXPECT_EQ (popup->getX(), caret.getX()) << line;
        EXPECT_EQ (popup->getY(), fits ? caret.getBottom() : juce::jmax (0, caret.getY() - popup->getHeight())) << line;
        EXPECT_EQ (fits, line == 0);
        EXPECT_EQ (e.getCaretPos().getIndexInLine(), 14) << "the caret goes back";
        EXPECT_NE (e.getLink().getType(), MarkdownLink::EmptyLink);
    }

    // One request per opening, each with the whole token and the holder's font size of 15.
    EXPECT_EQ (factory.seen.joinIntoString ("|"), "Console.pr 15 holder|Console.pr 15 holder");

    e.closeAutoCompleteAndInsert ("Console.print(value)");
    EXPECT_EQ (e.getAutoCompletePopup(), nullptr);
    // With the popup gone its link must go too, or help would still open for an entry no longer
    // shown.
    EXPECT_EQ (e.getLink().getType(), MarkdownLink::EmptyLink);
    EXPECT_EQ (rig.selection(), "value");
}

TEST (JavascriptCodeEditorPopup, APopupWithoutRowsIsNeverShown)
{
    Factory factory (0);
    Rig rig ("Zz");
    rig.editor->moveCaretTo ({ rig.document, 0, 2 }, false);
    // Counted before and after, so a popup added to the parent and merely hidden would be noticed.
    const int children = rig.parent.getNumChildComponents();
    rig.editor->showAutoCompletePopup();
    EXPECT_EQ (rig.editor->getAutoCompletePopup(), nullptr);
    EXPECT_EQ (rig.parent.getNumChildComponents(), children);
    // The factory was asked once: the row count can be known only from a finished list, which is
    // then discarded.
    EXPECT_EQ (factory.seen.size(), 1);
}
} // namespace JavascriptCodeEditorPopupGuiTest
