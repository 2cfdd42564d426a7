// The JSON editor on a note panel: applying with F5 and "Apply", the hint line, parse errors and
// layouts beyond the limits, keys it must leave alone, a deleted panel, and its layout; and the
// editor opened from a tile's menu in a window, by a right click and F5 through the window.

#include "tests/support/GuiTestSupport.h"
#include "tests/support/RealKeyboard.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "ui/floating_tiles/panels/JSONEditor.h"
#include "ui/floating_tiles/panels/Note.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "ui/menus/PopupMenus.h"

namespace JSONEditorGuiTest
{
using namespace ovra;
using namespace ovra::test;

// The tile owns the Note, so the raw pointer is good until root gets other content; a test that
// replaces the content must not touch note afterwards.
struct Editor : public TileFixture
{
    Editor()
    {
        root.setBounds (0, 0, 400, 300);
        // Checked with EXPECT because googletest's ASSERT macros return from the function, which a
        // constructor does not allow. The tests then use note without a null check of their own.
        EXPECT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "Note", "Text": "hello", "Title": "Notes"})")).wasOk());
        note = dynamic_cast<Note*> (root.getCurrentFloatingPanel());
        EXPECT_NE (note, nullptr);
    }

    // Serialised afresh on each call, so two results taken around an action show whether it
    // changed the panel's state.
    juce::String noteJson() const { return juce::JSON::toString (note->toDynamicObject(), true); }

    RecordedAnswers answers;
    // Built from answers, so it has to be declared after it: members are constructed in
    // declaration order and destroyed in reverse.
    ModalDialogs::ScopedHandler handler { answers };
    FloatingTile root { &mc, nullptr };
    Note* note = nullptr;
};

const juce::KeyPress f5 (juce::KeyPress::F5Key);

TEST_F (Editor, F5AtOnceReappliesThePanelsOwnJson)
{
    JSONEditor editor (note);
    EXPECT_EQ (editor.getName(), "JSON Editor");
    // The editor shows the multi-line form with at most 8 decimal places, not the single-line form
    // noteJson() compares.
    EXPECT_EQ (editor.getDocument().getAllContent(), juce::JSON::toString (note->toDynamicObject(), false, 8));
    // Filling in the initial text must not count as an edit; otherwise undo could take the user
    // back to an empty document.
    EXPECT_FALSE (editor.getDocument().hasChangedSinceSavePoint());
    EXPECT_FALSE (editor.getDocument().getUndoManager().canUndo());

    const auto before = noteJson();
    EXPECT_TRUE (editor.keyPressed (f5));
    EXPECT_EQ (noteJson(), before);
    EXPECT_TRUE (answers.asked.isEmpty());
}

TEST_F (Editor, TypingShowsTheHintOnlyAfterTheFirstSecond)
{
    JSONEditor editor (note);
    // A leading space is an edit that leaves the JSON valid. It comes within the delay after
    // construction, so the hint stays empty.
    editor.getDocument().insertText (0, " ");
    EXPECT_EQ (editor.getHintLine().getText(), "");
    EXPECT_EQ (editor.getHintLine().findColour (juce::Label::backgroundColourId), juce::Colour (0xFF363636));

    // Moves the creation time to one millisecond beyond the delay instead of sleeping. The edit
    // that follows then brings up the hint, and by removing the space it restores the original
    // text for the F5 below.
    editor.setCreationTime (juce::Time::getMillisecondCounter() - JSONEditor::hintDelayMilliseconds - 1);
    editor.getDocument().deleteSection (0, 1);
    EXPECT_EQ (editor.getHintLine().getText(), "Press F5 or Apply to apply the changes");
    EXPECT_EQ (editor.getHintLine().findColour (juce::Label::backgroundColourId), juce::Colour (0x22FF0000));

    EXPECT_TRUE (editor.keyPressed (f5));
    EXPECT_EQ (editor.getHintLine().getText(), "Press F5 or Apply to apply the changes") << "applying keeps the hint";
}

TEST_F (Editor, ApplyingTextWithoutAKeyResetsItAndBadTextChangesNothing)
{
    JSONEditor editor (note);
    // The fixture's "Text": "hello" is missing here, so applying has to reset the text rather than
    // keep the old one.
    editor.getDocument().replaceAllContent (R"({"Type": "Note", "Title": "Notes"})");
    // triggerClick() posts its click to the message loop, so the result has to be pumped for. F5
    // through keyPressed() can be checked straight away.
    editor.getApplyButton().triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return note->getEditor().getText().isEmpty(); })) << "the default text";

    // A text other than the default, so that a failed apply which still reset the note would show
    // up in the comparison.
    note->getEditor().setText ("kept");
    const auto before = noteJson();

    // Invalid JSON, and JSON nested deeper than any layout may be.
    const auto deep = R"({"Type": "Note", "StyleData": )" + juce::String::repeatedString ("[", 100)
                      + juce::String::repeatedString ("]", 100) + "}";

    // The first text breaks off after "Text":, while the second is well formed but has 100 arrays
    // inside each other. Both must end in the same message.
    for (const auto& text : { juce::String (R"({"Type": "Note", "Text": )"), deep })
    {
        // Cleared on each pass, so the count of 1 below belongs to this text alone.
        answers.asked.clear();
        editor.getDocument().replaceAllContent (text);
        EXPECT_TRUE (editor.keyPressed (f5));
        ASSERT_EQ (answers.asked.size(), 1) << text.substring (0, 30);
        EXPECT_TRUE (answers.asked[0].startsWith ("message:JSON Parser Error|")) << answers.asked[0];
        EXPECT_TRUE (answers.asked[0].endsWith ("|3"));
        // The prefix and suffix checks could share one bar and pass with no reason at all. The
        // frame alone is 28 characters long, so a longer record has text between the bars.
        EXPECT_GT (answers.asked[0].length(), juce::String ("message:JSON Parser Error||3").length()) << "the reason";
        EXPECT_EQ (noteJson(), before);
        EXPECT_EQ (editor.getDocument().getAllContent(), text) << "the text stays as typed";
    }
}

TEST_F (Editor, OtherKeysAndF5WithModifiersOrWithoutThePanelAreNotTaken)
{
    // Real key events through the X server, as the editor gets them on Linux.
    JSONEditor editor (note);
    juce::Component frame;
    frame.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 400, 300);
    ScopedWindow window (frame, 400, 300);
    RealKeyboard keyboard;
    ASSERT_TRUE (keyboard.isAvailable());

    // Plain F5 must stay last: it sets the note to "changed", and a row after it that expects no
    // apply would find that text already there.
    const struct { const char* key; juce::ModifierKeys mods; bool taken; } keys[] = {
        { "F5", juce::ModifierKeys::ctrlModifier, false },
        { "F5", juce::ModifierKeys::shiftModifier, false },
        { "F5", juce::ModifierKeys::altModifier, false },
        { "F4", {}, false },
        { "F5", {}, true },
    };

    for (const auto& k : keys)
    {
        editor.getDocument().replaceAllContent (R"({"Type": "Note", "Text": "changed"})");
        const auto delivery = keyboard.press (editor, k.key, k.mods);
        // Checked apart from consumed, so a key that never reached the editor cannot pass as one
        // it left alone.
        ASSERT_TRUE (delivery.arrived) << k.key;
        EXPECT_EQ (delivery.consumed, k.taken) << k.key << " " << k.mods.getRawFlags();
        // For the four rows not taken the condition stays false, so each waits out the full limit
        // before it counts as unchanged.
        EXPECT_EQ (pumpUntil ([&] { return note->getEditor().getText() == "changed"; }, 200), k.taken) << k.key << " " << k.mods.getRawFlags();
    }

    note->getEditor().setText ("hello");
    // From here the editor is out of the window and is called directly, without key events.
    frame.removeChildComponent (&editor);

    // The panel goes: F5 passes on and "Apply" does nothing.
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "Empty"})")).wasOk());
    // Returning false lets the key travel on to whoever else handles it.
    EXPECT_FALSE (editor.keyPressed (f5));
    EXPECT_NO_FATAL_FAILURE (editor.applyToObject());
}

TEST_F (Editor, LayoutAt100By30AndAtItsPopupSize)
{
    JSONEditor editor (note);
    editor.setSize (100, 30);
    // The bottom 24 rows hold the hint and the button: 30 - 24 = 6 is their top. The button takes
    // the right 50 pixels, the hint the remaining 100 - 50 = 50, and the text editor the 6 rows
    // above.
    EXPECT_EQ (editor.getApplyButton().getBounds(), juce::Rectangle<int> (50, 6, 50, 24));
    EXPECT_EQ (editor.getHintLine().getBounds(), juce::Rectangle<int> (0, 6, 50, 24));
    EXPECT_EQ (editor.getEditor().getBounds(), juce::Rectangle<int> (0, 0, 100, 6));

    editor.setSize (300, 400);
    // With a creation time of 0 the elapsed time is the whole millisecond counter, so the next
    // edit brings up the hint for the screenshot.
    editor.setCreationTime (0);
    editor.getDocument().insertText (1, "\n");
    ScopedWindow window (editor, 300, 400);
    ScopedWindow::pump (50);
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("json_editor")));
    // The same rule at the larger size: 300 - 50 = 250 and 400 - 24 = 376.
    EXPECT_EQ (editor.getApplyButton().getBounds(), juce::Rectangle<int> (250, 376, 50, 24));
}
} // namespace JSONEditorGuiTest

namespace JSONEditorFromTheTileMenuGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** Answers the tile menu with a queued id and records what it offered. */
struct TileMenuAnswers : public PopupMenus::Handler
{
    // items is replaced by each menu, while targets grows, so targets[0] stays the tile of the
    // first menu.
    int chooseItem (const juce::PopupMenu& menu, juce::Component* target) override
    {
        ++shown;
        items.clear();
        targets.add (target);

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));

        return answer;
    }

    // Picks the JSON editor by default; a test sets 0, JUCE's result for a menu dismissed without
    // a choice.
    int answer = FloatingTile::editJsonItem;
    int shown = 0;
    juce::StringArray items;
    juce::Array<juce::Component*> targets;
};

/** The window's content: a root tile on black. */
struct Holder : public juce::Component
{
    explicit Holder (MainController* mc) : tile (mc, nullptr) { addAndMakeVisible (tile); }
    void resized() override { tile.setBounds (getLocalBounds()); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    FloatingTile tile;
};

using TileMenu = TileFixture;

TEST_F (TileMenu, ARightClickOnATilesTitleBarOpensTheJsonEditorOfItsPanelAndF5AppliesIt)
{
    registerPanelTypes();
    TileMenuAnswers answers;
    const PopupMenus::ScopedHandler menus (answers);
    RecordedAnswers dialogs;
    const ModalDialogs::ScopedHandler dialogSeam (dialogs);

    Holder holder (&mc);
    ASSERT_TRUE (holder.tile.setContent (juce::JSON::parse (R"({"Type": "VerticalTile", "Dynamic": true, "Content": [
        {"Type": "Note", "Text": "first"}, {"Type": "Note", "Text": "second"}]})")).wasOk());
    // The window sizes the holder and so lays out the tiles, which has to happen before the title
    // bar position is computed from the tile's width.
    ScopedWindow window (holder, 700, 500);
    MouseDriver mouse (holder);

    auto* container = holder.tile.getContainer();
    ASSERT_NE (container, nullptr);
    // The second note, so an editor opened for the wrong tile would show "first" and fail the text
    // check below.
    auto* tile = container->getComponent (1);
    auto* note = dynamic_cast<Note*> (tile->getCurrentFloatingPanel());
    ASSERT_NE (note, nullptr);
    ASSERT_TRUE (tile->showsTitleBar());
    const auto titleBar = juce::Point<int> (tile->getWidth() / 2, FloatingTile::titleBarHeight / 2);

    // Presses that are not the tile's menu: a left click on the title bar, a right click on the
    // panel's body.
    mouse.click (*tile, titleBar);
    mouse.click (*tile, { tile->getWidth() / 2, tile->getHeight() / 2 }, true);
    EXPECT_EQ (answers.shown, 0);
    EXPECT_EQ (holder.tile.getCurrentPopup(), nullptr);

    // The right click: one menu (the tiles around do not answer as well), for this tile.
    mouse.click (*tile, titleBar, true);
    ASSERT_EQ (answers.shown, 1);
    EXPECT_EQ (answers.items.joinIntoString (" | "), "1 Edit JSON");
    EXPECT_EQ (answers.targets[0], tile);

    // The popup is held by the root tile, not by the tile that was clicked.
    auto* popup = holder.tile.getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    auto* editor = dynamic_cast<JSONEditor*> (popup->getContent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), FloatingTile::jsonEditorWidth);
    EXPECT_EQ (editor->getHeight(), FloatingTile::jsonEditorHeight);
    EXPECT_EQ (editor->getDocument().getAllContent(), juce::JSON::toString (note->toDynamicObject(), false, 8));
    EXPECT_TRUE (editor->getDocument().getAllContent().contains ("second"));

    // Drawn: the editor's background inside the popup.
    ScopedWindow::pump (400);
    const auto shot = holder.createComponentSnapshot (holder.getLocalBounds());
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("JSONEditorFromTheTileMenu")));
    // The point is in the editor's coordinates and must be converted, because the snapshot is of
    // the whole holder.
    const auto inside = holder.getLocalPoint (editor, juce::Point<int> (200, 300));
    EXPECT_EQ (shot.getPixelAt (inside.x, inside.y), juce::Colour (0xFF262626));

    // Edited text, then F5 typed into the focused editor: the key goes through the window.
    editor->getDocument().replaceAllContent (editor->getDocument().getAllContent().replace ("second", "edited"));
    // The peer hands a key to the focused component first and then up through its parents, so
    // without focus F5 would not reach the JSON editor.
    editor->getEditor().grabKeyboardFocus();
    ASSERT_TRUE (editor->getEditor().hasKeyboardFocus (true));
    holder.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::F5Key));
    EXPECT_TRUE (juce::JSON::toString (note->toDynamicObject(), true).contains ("edited"));
    EXPECT_TRUE (dialogs.asked.isEmpty());

    // A press inside the popup is the editor's own, not the menu of the tile below.
    mouse.click (*editor, { 100, 8 }, true);
    EXPECT_EQ (answers.shown, 1);

    // Dismissing the menu opens nothing.
    holder.tile.showComponentInRootPopup (nullptr, nullptr, {});
    answers.answer = 0;
    mouse.click (*tile, titleBar, true);
    // The count going from 1 to 2 proves the menu was offered and dismissed, not that the click
    // missed.
    EXPECT_EQ (answers.shown, 2);
    EXPECT_EQ (holder.tile.getCurrentPopup(), nullptr);
}
} // namespace JSONEditorFromTheTileMenuGuiTest
