// The folder row: its layout at any width, the texts Return and the loss of focus hand to the
// value (only an empty text or an existing absolute folder), and the folder chooser answered
// through the modal seam.
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "ui/widgets/FileNameValuePropertyComponent.h"
#include "vq_core/util/ModalDialogs.h"

namespace FileNameValuePropertyComponentGuiTest
{
using ovra::FileNameValuePropertyComponent;
using ovra::test::ScopedTempDir;

// Stands in for the dialogs so that no window opens: messages are swallowed, questions get no or
// an empty name, and the folder chooser returns what the test prepared.
struct FolderSeam : public ovra::ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override {}
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
    juce::File chooseFolder (const juce::String& title, const juce::File& initial, const juce::String&) override
    {
        // An initial location that is an empty File has an empty path, so the entry then ends at
        // the bar.
        asked.add (title + "|" + initial.getFullPathName());
        return answer;
    }

    juce::StringArray asked;
    // Left default, this is an empty File, which the row takes as a cancelled chooser.
    juce::File answer;
};

TEST (FolderRow, TheButtonTakesTheRightEdgeAndAllOfANarrowRow)
{
    juce::Value value;
    FileNameValuePropertyComponent row ("Folder", {}, value);
    auto& inner = row.getFilenameComponent();

    EXPECT_EQ (row.getPreferredHeight(), 25);
    EXPECT_EQ (inner.getBrowseButton().getButtonText(), "Browse");
    EXPECT_EQ (inner.getEditor().getTextToShowWhenEmpty(), "No folder selected");

    // The button takes up to 60 pixels at the right and the editor what is left after a gap of 5:
    // 200 - 60 - 5 = 135. At 63 that would be -2, so the editor stops at 0; below 60 the button
    // shrinks with the row.
    const std::tuple<int, juce::Rectangle<int>, juce::Rectangle<int>> cases[] = {
        { 200, { 140, 0, 60, 25 }, { 0, 0, 135, 25 } },
        { 63, { 3, 0, 60, 25 }, { 0, 0, 0, 25 } },
        { 50, { 0, 0, 50, 25 }, { 0, 0, 0, 25 } },
        { 0, { 0, 0, 0, 25 }, { 0, 0, 0, 25 } },
    };

    for (const auto& [width, button, editor] : cases)
    {
        inner.setSize (width, 25);
        EXPECT_EQ (inner.getBrowseButton().getBounds(), button) << width;
        EXPECT_EQ (inner.getEditor().getBounds(), editor) << width;
    }
}

TEST (FolderRow, OnlyAnEmptyTextOrAnExistingAbsoluteFolderReachesTheValue)
{
    ScopedTempDir temp;
    const auto folder = temp.dir.getChildFile ("chosen");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = temp.dir.getChildFile ("file.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));

    const juce::String start = temp.dir.getFullPathName();
    juce::Value value (start);
    FileNameValuePropertyComponent row ("Folder", {}, value);
    auto& inner = row.getFilenameComponent();
    EXPECT_EQ (inner.getEditor().getText(), start);

    struct Case
    {
        juce::String typed;
        juce::String expected;
        // Its first character is read below to tell taken from refused, so it must not be null.
        const char* reason; // "" when taken
    };
    // "chosen" does exist inside the folder the value holds, so its refusal shows that relative
    // names are not resolved against it. The "/etc/passwd" case needs a system that has this file.
    const Case cases[] = {
        { "chosen", start, "no absolute path" },
        { "../../etc", start, "no absolute path" },
        { "/etc/passwd", start, "a file, not a folder" },
        { file.getFullPathName(), start, "a file, not a folder" },
        { temp.dir.getChildFile ("missing").getFullPathName(), start, "no such folder" },
        { folder.getFullPathName(), folder.getFullPathName(), "" },
        { "", "", "" },
    };

    // One row lives through both passes, so a taken text after a refused one also proves that the
    // old refusal is cleared.
    for (bool byFocus : { false, true })
    {
        for (const auto& c : cases)
        {
            // The row shows the reset value (a posted update) before the next text is typed.
            value = start;
            // Without this, the late update could overwrite the typed text before it is handed
            // over.
            ovra::test::ScopedWindow::pump (10);
            // False keeps the editor from announcing the change, so only Return or the loss of
            // focus can hand the text on.
            inner.getEditor().setText (c.typed, false);

            // The focus callback is called directly and does its work before it returns, so this
            // branch needs no pumping.
            if (byFocus)
                inner.textEditorFocusLost (inner.getEditor());
            else
            {
                // The editor tells its listeners of Return through a posted message.
                inner.getEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                ovra::test::ScopedWindow::pump (10);
            }

            EXPECT_EQ (value.toString(), c.expected) << c.typed << (byFocus ? " (focus lost)" : " (Return)");
            EXPECT_EQ (inner.getEditor().getText(), c.expected) << "the field shows the folder that is kept";
            // Every string contains the empty one, so this proves nothing for taken texts; the
            // next check covers them.
            EXPECT_TRUE (row.getRefusal().contains (c.reason)) << row.getRefusal();
            EXPECT_EQ (row.getRefusal().isEmpty(), *c.reason == 0) << c.typed;
            EXPECT_EQ (inner.getEditor().getTooltip(), row.getRefusal());
            EXPECT_EQ (inner.getEditor().findColour (juce::TextEditor::outlineColourId) == juce::Colour (0xffff3030), *c.reason != 0) << c.typed;
        }
    }
}

TEST (FolderRow, TheChooserSetsThePickedFolderAndACancelChangesNothing)
{
    ScopedTempDir temp;
    FolderSeam seam;
    // Declared after the seam, so it is destroyed first and the handler never outlives the object
    // it refers to.
    ovra::ModalDialogs::ScopedHandler scoped (seam);

    juce::Value value ("/somewhere");
    // The folder given here is not offered to the chooser, as the empty location below shows.
    FileNameValuePropertyComponent row ("Folder", temp.dir, value);
    auto& inner = row.getFilenameComponent();

    inner.buttonClicked (&inner.getBrowseButton());
    ASSERT_EQ (seam.asked.size(), 1);
    EXPECT_EQ (seam.asked[0], "Select Folder|") << "no initial location";
    EXPECT_EQ (value.toString(), "/somewhere") << "cancelled";

    seam.answer = temp.dir;
    inner.buttonClicked (&inner.getBrowseButton());
    EXPECT_EQ (value.toString(), temp.dir.getFullPathName());
    EXPECT_EQ (inner.getEditor().getText(), temp.dir.getFullPathName());

    // A value changed elsewhere (an undo) shows in the field.
    value = "/elsewhere";
    // The value tells its listeners through a posted message, so the field follows only once the
    // loop runs. The path need not exist: the folder checks apply to typed text, not to a value
    // set from outside.
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return inner.getEditor().getText() == "/elsewhere"; }));
}
} // namespace FileNameValuePropertyComponentGuiTest
