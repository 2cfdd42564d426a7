// The JSON editor on a note panel: applying with F5 and "Apply", the hint line, parse errors and
// layouts beyond the limits, keys it must leave alone, a deleted panel, and its layout.

#include "tests/support/GuiTestSupport.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "ui/floating_tiles/panels/JSONEditor.h"
#include "ui/floating_tiles/panels/Note.h"

namespace JSONEditorGuiTest
{
using namespace ovra;
using namespace ovra::test;

struct Editor : public TileFixture
{
    Editor()
    {
        root.setBounds (0, 0, 400, 300);
        EXPECT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "Note", "Text": "hello", "Title": "Notes"})")).wasOk());
        note = dynamic_cast<Note*> (root.getCurrentFloatingPanel());
        EXPECT_NE (note, nullptr);
    }

    juce::String noteJson() const { return juce::JSON::toString (note->toDynamicObject(), true); }

    RecordedAnswers answers;
    ModalDialogs::ScopedHandler handler { answers };
    FloatingTile root { &mc, nullptr };
    Note* note = nullptr;
};

const juce::KeyPress f5 (juce::KeyPress::F5Key);

TEST_F (Editor, F5AtOnceReappliesThePanelsOwnJson)
{
    JSONEditor editor (note);
    EXPECT_EQ (editor.getName(), "JSON Editor");
    EXPECT_EQ (editor.getDocument().getAllContent(), juce::JSON::toString (note->toDynamicObject(), false, 8));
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
    editor.getDocument().insertText (0, " ");
    EXPECT_EQ (editor.getHintLine().getText(), "");
    EXPECT_EQ (editor.getHintLine().findColour (juce::Label::backgroundColourId), juce::Colour (0xFF363636));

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
    editor.getDocument().replaceAllContent (R"({"Type": "Note", "Title": "Notes"})");
    editor.getApplyButton().triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return note->getEditor().getText().isEmpty(); })) << "the default text";

    note->getEditor().setText ("kept");
    const auto before = noteJson();

    // Invalid JSON, and JSON nested deeper than any layout may be.
    const auto deep = R"({"Type": "Note", "StyleData": )" + juce::String::repeatedString ("[", 100)
                      + juce::String::repeatedString ("]", 100) + "}";

    for (const auto& text : { juce::String (R"({"Type": "Note", "Text": )"), deep })
    {
        answers.asked.clear();
        editor.getDocument().replaceAllContent (text);
        EXPECT_TRUE (editor.keyPressed (f5));
        ASSERT_EQ (answers.asked.size(), 1) << text.substring (0, 30);
        EXPECT_TRUE (answers.asked[0].startsWith ("message:JSON Parser Error|")) << answers.asked[0];
        EXPECT_TRUE (answers.asked[0].endsWith ("|3"));
        EXPECT_GT (answers.asked[0].length(), juce::String ("message:JSON Parser Error||3").length()) << "the reason";
        EXPECT_EQ (noteJson(), before);
        EXPECT_EQ (editor.getDocument().getAllContent(), text) << "the text stays as typed";
    }
}

TEST_F (Editor, OtherKeysAndF5WithModifiersOrWithoutThePanelAreNotTaken)
{
    JSONEditor editor (note);
    editor.getDocument().replaceAllContent (R"({"Type": "Note", "Text": "changed"})");

    for (const auto& key : { juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::ctrlModifier, 0),
                             juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::shiftModifier, 0),
                             juce::KeyPress (juce::KeyPress::F5Key, juce::ModifierKeys::altModifier, 0),
                             juce::KeyPress (juce::KeyPress::F4Key), juce::KeyPress ('a') })
    {
        EXPECT_FALSE (editor.keyPressed (key)) << key.getTextDescription();
        EXPECT_EQ (note->getEditor().getText(), "hello") << key.getTextDescription();
    }

    // The panel goes: F5 passes on and "Apply" does nothing.
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "Empty"})")).wasOk());
    EXPECT_FALSE (editor.keyPressed (f5));
    EXPECT_NO_FATAL_FAILURE (editor.applyToObject());
}

TEST_F (Editor, LayoutAt100By30AndAtItsPopupSize)
{
    JSONEditor editor (note);
    editor.setSize (100, 30);
    EXPECT_EQ (editor.getApplyButton().getBounds(), juce::Rectangle<int> (50, 6, 50, 24));
    EXPECT_EQ (editor.getHintLine().getBounds(), juce::Rectangle<int> (0, 6, 50, 24));
    EXPECT_EQ (editor.getEditor().getBounds(), juce::Rectangle<int> (0, 0, 100, 6));

    editor.setSize (300, 400);
    editor.setCreationTime (0);
    editor.getDocument().insertText (1, "\n");
    ScopedWindow window (editor, 300, 400);
    ScopedWindow::pump (50);
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("json_editor")));
    EXPECT_EQ (editor.getApplyButton().getBounds(), juce::Rectangle<int> (250, 376, 50, 24));
}
} // namespace JSONEditorGuiTest
