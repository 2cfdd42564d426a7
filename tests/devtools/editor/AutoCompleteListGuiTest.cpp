/*
 * Drives the autocomplete list through an editor over a compiled script and checks its rows, keys,
 * size, links, help, painting and focus. A text with a caret mark goes into the document, the
 * editor asks the installed factory for a list, and the rows are built from the records of the
 * holder's provider and from its API tree. The factory and the help opener are static and outlive
 * a test, so whoever sets one has to reset it. A key or an insertion can close the list, so a
 * pointer to it must be fetched again after such a step.
 */
#include "devtools/editor/AutoCompleteList.h"
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "ui/code/JavascriptTokeniser.h"

#include <gtest/gtest.h>

namespace AutoCompleteListGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** A holder over a real engine, with an API tree of the given classes. */
struct EngineHolder : public ApiProviderBase::Holder
{
    ApiProviderBase* getProviderBase() override { return provider; }
    juce::ValueTree createApiTree() override { return api; }

    // Not owned. Null stands for a holder without a provider, which gives a list without rows.
    ApiProviderBase* provider = nullptr;
    // A ValueTree is a shared reference, so the classes appended to it later also show in the copy
    // that createApiTree returns.
    juce::ValueTree api { "Api" };
};

// Makes one method node of an API class. The list joins class, name and arguments into the row
// text: "abs" and "(value)" under "Math" become "Math.abs(value)". Without a description the info
// box has to fall back on other text.
juce::ValueTree apiMethod (const juce::String& name, const juce::String& args, const juce::String& description = {})
{
    juce::ValueTree m ("method");
    m.setProperty ("name", name, nullptr);
    m.setProperty ("arguments", args, nullptr);
    m.setProperty ("description", description, nullptr);
    return m;
}

/** A compiled script (a namespace, constants, register variables) and an editor over its holder,
    with the list installed; "|" in a text marks the caret. */
struct Rig
{
    explicit Rig (const juce::String& script = "namespace Ui\n{\n\tconst var WIDTH = 400;\n\treg level = 3;\n}\n"
                                                "const var LIMIT = 9;\nreg counter = 7;\nvar other = 2;")
    {
        // Has to come before the first popup is opened, because the editor gets its list from this
        // static factory.
        AutoCompleteList::install();
        // The engine's records exist only after a successful compile, so a failure here would make
        // the row checks below meaningless.
        EXPECT_TRUE (p.compileNow ({ script }).result.wasOk()) << p.getLastCompileResult().getErrorMessage();
        holder.provider = p.getScriptEngine();

        juce::ValueTree math ("Math");
        math.appendChild (apiMethod ("abs", "(value)", "Returns the absolute value."), nullptr);
        math.appendChild (apiMethod ("range", "(value, lower, upper)"), nullptr);
        holder.api.appendChild (math, nullptr);

        // Fixes the line ending, so that a typed Return compares equal to "\n" on each platform.
        document.setNewLineCharacters ("\n");
        editor = std::make_unique<JavascriptCodeEditor> (document, &tokeniser, &holder, "onInit");
        parent.setSize (700, 500);
        parent.addAndMakeVisible (*editor);
        editor->setBounds (0, 0, 700, 500);
    }

    // The editor goes first, while the document, tokeniser and holder it refers to still exist.
    // Then the static factory is cleared, so that the next test starts without a list.
    ~Rig()
    {
        editor.reset();
        JavascriptCodeEditor::setAutoCompletePopupFactory ({});
    }

    // Sets the text, places the caret and opens the popup. A text without a mark gives index -1,
    // which jmax turns into position 0. The result is null when the list would have no rows.
    AutoCompleteList* open (const juce::String& marked)
    {
        document.replaceAllContent (marked.removeCharacters ("|"));
        editor->moveCaretTo ({ document, juce::jmax (0, marked.indexOfChar ('|')) }, false);
        editor->showAutoCompletePopup();
        return list();
    }

    // Null both when no popup is open and when the open one is of another class.
    AutoCompleteList* list() const { return dynamic_cast<AutoCompleteList*> (editor->getAutoCompletePopup()); }

    bool press (int code, juce::juce_wchar c = 0) { return editor->keyPressed (juce::KeyPress (code, {}, c)); }

    // Reads the rows left after filtering, in their order. A closed popup gives an empty array,
    // the same as a list without rows.
    juce::StringArray names() const
    {
        juce::StringArray s;

        if (auto* l = list())
            for (int i = 0; i < l->getNumRows(); ++i)
                s.add (l->getVisibleRow (i)->name);

        return s;
    }

    // Members are destroyed in reverse order, so the controller outlives the processor and the
    // holder outlives the editor. Keep this order when adding members.
    AudioTestController mc { false };
    TestScriptProcessor p { &mc };
    EngineHolder holder;
    juce::CodeDocument document;
    JavascriptTokeniser tokeniser;
    juce::Component parent;
    std::unique_ptr<JavascriptCodeEditor> editor;
};

TEST (AutoCompleteList, EntriesComeFromTheEngineTheObjectBeforeTheFullStopAndTheApiTree)
{
    Rig rig;
    ASSERT_NE (rig.open ("|"), nullptr);
    auto all = rig.names();

    for (auto name : { "LIMIT", "counter", "other", "Ui", "Ui.level", "Ui.WIDTH", "Math.PI", "Math.LOG10E",
                       "Math.abs(value)", "Math.range(value, lower, upper)" })
        EXPECT_TRUE (all.contains (name)) << name;

    // Every record of the engine, then per API class found its constants and its methods.
    EXPECT_EQ (all.size(), rig.holder.provider->getNumDebugObjects() + 8 + 2);
    // The first constant is "Math.PI" and eight constants stand in a row, so the first method
    // follows exactly eight places later.
    EXPECT_EQ (all.indexOf ("Math.PI") + 8, all.indexOf ("Math.abs(value)"));

    // Three letters keep the entries containing them, in any case.
    rig.open ("LEV|");
    EXPECT_EQ (rig.names(), juce::StringArray ("Ui.level"));

    // A full stop after an object lists its members; Backspace over it the objects again.
    rig.open ("Math|");
    // Kept for the comparison after Backspace: leaving the member list must restore the same
    // number of object rows.
    const int objectRows = rig.list()->getNumRows();
    // The key goes through the editor, so the character lands in the document and the open list is
    // rebuilt for the longer input.
    rig.press ('.', '.');
    auto members = rig.names();
    EXPECT_EQ (members.size(), 8 + 2);
    EXPECT_TRUE (members.contains ("Math.SQRT2"));
    EXPECT_TRUE (members.contains ("Math.abs(value)"));
    EXPECT_EQ (rig.list()->getCurrentInput(), "Math.");

    rig.press (juce::KeyPress::backspaceKey);
    EXPECT_EQ (rig.list()->getCurrentInput(), "Math");
    EXPECT_EQ (rig.list()->getNumRows(), objectRows);

    // A full stop after a value without members, or a word nothing contains, closes the popup
    // instead of leaving an empty box.
    ASSERT_NE (rig.open ("other|"), nullptr);
    rig.press ('.', '.');
    EXPECT_EQ (rig.list(), nullptr);
    ASSERT_NE (rig.open ("oth|"), nullptr);
    rig.press ('q', 'q');
    EXPECT_EQ (rig.list(), nullptr);

    // An object the engine does not know, and no provider at all, give no rows and no popup.
    EXPECT_EQ (rig.open ("Nothing.|"), nullptr);
    // The holder stays in place and only its provider goes, which the list has to notice at the
    // next opening.
    rig.holder.provider = nullptr;
    EXPECT_EQ (rig.open ("|"), nullptr);
}

TEST (AutoCompleteList, KeysInTheList)
{
    struct Case
    {
        const char* name;
        std::function<void (Rig&)> before;
        int key;
        juce::juce_wchar character;
        bool consumed;
        bool stillOpen;
        int selected; // after the key, when still open
        const char* text;
    };

    // The filter leaves one row, so row 0 is both the first and the last, and both arrow keys must
    // end on it. A selected row is inserted by Return only: Tab, space, semicolon and bracket
    // close the list and type their own character. Return without a selection is left to the
    // editor, giving "cou\n".
    const std::vector<Case> cases {
        { "down from nothing", {}, juce::KeyPress::downKey, 0, true, true, 0, "cou" },
        { "up at row 0", [] (Rig& r) { r.list()->selectRow (0); }, juce::KeyPress::upKey, 0, true, true, 0, "cou" },
        { "down at the last row", [] (Rig& r) { r.list()->selectRow (r.list()->getNumRows() - 1); }, juce::KeyPress::downKey, 0, true, true, 0, "cou" },
        { "return without selection", {}, juce::KeyPress::returnKey, 0, false, false, 0, "cou\n" },
        { "return on a row", [] (Rig& r) { r.list()->selectRow (0); }, juce::KeyPress::returnKey, 0, true, false, 0, "counter" },
        { "tab", [] (Rig& r) { r.list()->selectRow (0); }, juce::KeyPress::tabKey, '\t', false, false, 0, "cou\t" },
        { "space", [] (Rig& r) { r.list()->selectRow (0); }, juce::KeyPress::spaceKey, ' ', false, false, 0, "cou " },
        { "semicolon", [] (Rig& r) { r.list()->selectRow (0); }, ';', ';', false, false, 0, "cou;" },
        { "bracket", [] (Rig& r) { r.list()->selectRow (0); }, '(', '(', false, false, 0, "cou()" },
    };

    for (const auto& c : cases)
    {
        // The keys change the text and may close the list, so every case starts from a new editor.
        Rig rig;
        rig.editor->setTabSize (4, false);
        ASSERT_NE (rig.open ("cou|"), nullptr) << c.name;
        ASSERT_EQ (rig.names(), juce::StringArray ("counter")) << c.name;

        if (c.before)
            c.before (rig);

        // Through the editor: the list sees the key first.
        auto* list = rig.list();
        const bool consumedByList = list->keyPressed (juce::KeyPress (c.key, {}, c.character));
        EXPECT_EQ (consumedByList, c.consumed) << c.name;

        // A key the list did not consume is passed on to the editor. From here on the list is
        // fetched anew through the rig, since the key may have closed it.
        if (! consumedByList)
            rig.editor->keyPressed (juce::KeyPress (c.key, {}, c.character));

        EXPECT_EQ (rig.list() != nullptr, c.stillOpen) << c.name;

        if (c.stillOpen && rig.list() != nullptr)
        {
            EXPECT_EQ (rig.list()->getSelectedIndex(), c.selected) << c.name;
        }

        EXPECT_EQ (rig.document.getAllContent(), juce::String (c.text)) << c.name;
    }
}

TEST (AutoCompleteList, SizeFollowsTheRowsUpToItsLimitAndAStaleSelectionIsDropped)
{
    juce::String script;

    for (int i = 0; i < 100; ++i)
        script << "var item" << i << " = " << i << ";\n";

    Rig rig (script);
    auto* list = rig.open ("item|");
    ASSERT_NE (list, nullptr);
    // The names run from item0 to item99 and all of them contain "item". At 15 + 4 pixels a row
    // they would need 1900 pixels, so the height below shows the limit at work.
    EXPECT_EQ (list->getNumRows(), 100);
    EXPECT_EQ (list->getBounds().getWidth(), 456);
    EXPECT_EQ (list->getHeight(), 206);

    list->filterRows ("item99");
    // One row of 19 pixels, 45 for the info box and 6 for the margins make 70.
    EXPECT_EQ (list->getHeight(), (15 + 4) * 1 + 3 * 15 + 6);

    list->filterRows ("item");
    // Row 50 exists among the 100 rows. The next filter keeps item7 and item70 to item79, so the
    // old index would point past the end unless it is reset to -1.
    list->selectRow (50);
    list->filterRows ("item7"); // 11 rows: row 50 is gone
    EXPECT_EQ (list->getSelectedIndex(), -1);
}

TEST (AutoCompleteList, SelectedEntryGivesItsLinkInfoAndHelp)
{
    Rig rig;
    auto* list = rig.open ("Math.ra|");
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (rig.names(), juce::StringArray ("Math.range(value, lower, upper)"));

    list->selectRow (0);
    // The link is made of the class and the method name in lower case; the argument list of the
    // row text is left out.
    EXPECT_EQ (list->getLink().toString (MarkdownLink::FullText),
               MarkdownLink (juce::File(), "scripting/scripting-api/math#range/").toString (MarkdownLink::FullText));
    EXPECT_EQ (rig.editor->getLink().toString (MarkdownLink::FullText), list->getLink().toString (MarkdownLink::FullText));

    // F1 opens the link through the seam, after the key has passed.
    juce::StringArray opened;
    // The stored function refers to the local array, so it is replaced by an empty one before the
    // array goes out of scope.
    AutoCompleteList::helpOpener() = [&] (const MarkdownLink& l, ApiProviderBase::Holder*) { opened.add (l.toString (MarkdownLink::FullText)); };
    // The key is reported as not consumed and the opener has not run yet. It is called from the
    // message loop, which is why the loop is pumped before the next check.
    EXPECT_FALSE (list->keyPressed (juce::KeyPress (juce::KeyPress::F1Key)));
    EXPECT_TRUE (opened.isEmpty());
    ScopedWindow::pump (50);
    EXPECT_EQ (opened, juce::StringArray (list->getLink().toString (MarkdownLink::FullText)));
    AutoCompleteList::helpOpener() = [] (const MarkdownLink&, ApiProviderBase::Holder*) {};

    // An entry without a description shows its type and value.
    list = rig.open ("LIM|");
    list->selectRow (0);
    const auto& text = list->getInfoBox().getText();
    EXPECT_TRUE (text.getText().startsWith ("Type: ")) << text.getText();
    EXPECT_TRUE (text.getText().contains (" Value: 9")) << text.getText();
}

TEST (AutoCompleteList, PaintsRowsAndTheInfoBadgeInTheProvidersColour)
{
    Rig rig;
    ScopedWindow window (rig.parent, 700, 500);
    auto* list = rig.open ("count|");
    ASSERT_NE (list, nullptr);
    list->selectRow (0); // "counter", a register variable
    // Lets pending messages run before the snapshot is taken.
    ScopedWindow::pump (50);

    juce::Colour expected;
    char letter = 0;
    // The expected colour is asked from the provider, so the test stays valid when the palette
    // changes.
    rig.holder.provider->getColourAndLetterForType (0, expected, letter);

    const auto image = list->createComponentSnapshot (list->getLocalBounds());
    EXPECT_TRUE (image.isValid());
    const auto& info = list->getInfoBox();
    const auto badge = image.getPixelAt (info.getX() + 5 + 3, info.getY() + info.getHeight() / 2); // left of the letter
    // The info box is black at alpha 0x33, a fifth, over the popup's grey: 0xbb is 187, and four
    // fifths of it are about 150. The badge colour is then laid over that result.
    const auto background = juce::Colour (0xffbbbbbb).overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0x33));
    const auto want = background.overlaidWith (expected);
    // Blending twice rounds twice, so a few steps of difference are allowed.
    EXPECT_NEAR (badge.getRed(), want.getRed(), 4);
    EXPECT_NEAR (badge.getGreen(), want.getGreen(), 4);
    EXPECT_NEAR (badge.getBlue(), want.getBlue(), 4);

    // The row's badge over the selected row's dark background, and the corner of the popup.
    const int rowH = 15 + 4;
    // With a row height of 19 the halves round down to 9, which gives a point 10 pixels right of
    // and 9 below the list's corner, inside the first row's badge.
    const auto rowBadge = image.getPixelAt (list->getList().getX() + 1 + rowH / 2, list->getList().getY() + rowH / 2);
    const auto rowWant = juce::Colour (0xff333333).overlaidWith (expected);
    EXPECT_NEAR (rowBadge.getRed(), rowWant.getRed(), 4);
    EXPECT_NEAR (rowBadge.getBlue(), rowWant.getBlue(), 4);
    EXPECT_EQ (image.getPixelAt (list->getWidth() / 2, 1).getARGB(), 0xffbbbbbbu);

    auto png = screenshotFile ("AutoCompleteList");
    png.getParentDirectory().createDirectory();
    juce::FileOutputStream out (png);
    ASSERT_TRUE (out.openedOk());
    // A FileOutputStream on an existing file starts at its end. Going back to 0 and truncating
    // replaces an earlier image instead of appending to it.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace AutoCompleteListGuiTest

namespace AutoCompleteListGuiTest
{
TEST (AutoCompleteList, DoubleClickInsertsFocusStaysWithTheEditorAndARebuildDropsTheShownEntry)
{
    Rig rig;
    JavascriptCodeEditor::setAutoCompletePopupFactory ({});
    EXPECT_EQ (rig.open ("cou|"), nullptr); // an empty factory switches the list off

    AutoCompleteList::install();
    auto* list = rig.open ("cou|");
    ASSERT_NE (list, nullptr);
    EXPECT_FALSE (list->getWantsKeyboardFocus());

    // The list takes no keyboard focus itself, and the traverser answers with the editor for each
    // direction and for its child list box, so typing goes on while the popup is open.
    auto traverser = list->createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getNextComponent (list), rig.editor.get());
    EXPECT_EQ (traverser->getPreviousComponent (&list->getList()), rig.editor.get());
    EXPECT_EQ (traverser->getDefaultComponent (list), rig.editor.get());

    list->selectRow (0);
    EXPECT_TRUE (list->getInfoBox().getText().getText().contains ("7"));
    // The rebuild makes new entries, so the box must let go of the one it showed for the selected
    // row.
    list->rebuildForInput ("co");
    {
        // The box's entry went with the rebuild: only its background is drawn.
        auto& box = list->getInfoBox();
        // A box of known size is painted into a transparent image. The probed point (8, 20) is
        // where a badge would be, so a plain translucent black there proves that no entry was
        // drawn.
        box.setBounds (0, 0, 200, 40);
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        juce::Graphics g (image);
        box.paint (g);
        EXPECT_EQ (image.getPixelAt (5 + 3, 20).getARGB(), juce::Colours::black.withAlpha ((juce::uint8) 0x33).getARGB());
    }

    auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               list, list, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2, false);
    // The double click inserts row 0 in place of "cou" and closes the popup, so the pointer is not
    // used after this call.
    list->listBoxItemDoubleClicked (0, e);
    EXPECT_EQ (rig.list(), nullptr);
    EXPECT_EQ (rig.document.getAllContent(), "counter");
}
} // namespace AutoCompleteListGuiTest

namespace AutoCompleteListGuiTest
{
/** An object of a provider's list that may keep itself out of the list. */
struct Named : public DebugableObjectBase
{
    Named (const char* n, bool h) : name (n), hidden (h) {}
    juce::Identifier getObjectName() const override { return name; }
    bool isHiddenFromAutocomplete() const override { return hidden; }
    juce::Identifier name;
    bool hidden;
};

// Supplies hand-made records instead of those of a script. The provider owns them through its
// OwnedArray, which gives null for an index out of range.
struct OwnListHolder : public ApiProviderBase::Holder
{
    struct Provider : public ApiProviderBase
    {
        int getNumDebugObjects() const override { return records.size(); }
        DebugInformationBase* getDebugInformation (int index) const override { return records[index]; }
        juce::OwnedArray<DebugInformationBase> records;
    };

    ApiProviderBase* getProviderBase() override { return &provider; }
    Provider provider;
};

TEST (AutoCompleteList, HiddenObjectsStayOutOfTheList)
{
    // The records are built from pointers to these two, so they are declared before the holder and
    // destroyed after it.
    Named shown ("Shown", false), hidden ("Hidden", true);
    OwnListHolder holder;
    holder.provider.records.add (new ObjectDebugInformation (&shown));
    holder.provider.records.add (new ObjectDebugInformation (&hidden));

    juce::CodeDocument doc;
    JavascriptCodeEditor editor (doc, nullptr, &holder, "onInit");
    // Built directly, without the editor's factory, so the rows can be read even though no popup
    // is open. The empty input filters nothing out, so the missing row is due to the hidden flag
    // alone.
    AutoCompleteList list (15, editor, &holder, "");
    ASSERT_EQ (list.getNumRows(), 1);
    EXPECT_EQ (list.getVisibleRow (0)->name, "Shown");
}
} // namespace AutoCompleteListGuiTest
