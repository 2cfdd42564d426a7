// The settings window in a real (virtual) window over the plug-in's settings data: its tabs and
// sections, its pixels, edits made through its rows with the "Wrong input" question answered
// through the modal seam, "Undo", Escape and "Save", the row kinds of a hand-built key tree, the
// search, and the toggle-list row's bit set.
#include <gtest/gtest.h>

#include <limits>

#include "docs/help/MarkdownHelpButton.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "settings/OvraSettings.h"
#include "settings/OvraSettingsData.h"
#include "settings/SettingWindows.h"
#include "settings/ToggleButtonListPropertyComponent.h"
#include "tests/settings/SettingsTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/RealKeyboard.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "ui/widgets/FileNameValuePropertyComponent.h"
#include "ui/windows/ModalBaseWindow.h"
#include "settings/GlobalSettingManager.h"
#include "vq_core/util/GlobalSettingGetters.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/util/ModalDialogs.h"

namespace SettingWindowsGuiTest
{
using namespace ovra;
using ovra::test::DriverController;
using ovra::test::findRow;
using ovra::test::switchOf;
using ovra::test::MouseDriver;
using ovra::test::ScopedHome;
using ovra::test::ScopedWindow;
namespace Files = OvraSettings::SettingFiles;

/** Answers "Wrong input" with a chosen answer and records every question. */
struct Answers : public ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int) override { messages.add (title + "|" + text); }
    // Answers at once without opening a window, so an edit that raises the question runs to its
    // end inside the call that made it. Set yes before the edit.
    bool askYesNo (const juce::String& title, const juce::String& text, int type) override
    {
        // The three parts are joined with bars into one string, so a test can compare title, text
        // and type in a single step.
        questions.add (title + "|" + text + "|" + juce::String (type));
        return yes;
    }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::StringArray messages, questions;
    bool yes = false;
};

// Parent for the settings window: a component that can be put on screen and, as a ModalBaseWindow,
// the place where the window is shown modally.
struct Holder : public juce::Component,
                public ModalBaseWindow
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff101010)); }
};

// Walks the component tree and stops at a property row, so nothing inside a row is counted. It
// does not look at visibility: a hidden row would count as well.
int countRows (juce::Component& root)
{
    int n = 0;

    for (auto* c : root.getChildren())
        n += dynamic_cast<juce::PropertyComponent*> (c) != nullptr ? 1 : countRows (*c);

    return n;
}

/** Types into a text row's label as a person would, and commits it as Return does (the label's
    editor goes away on the way, so the key is not sent into it). */
void typeInto (juce::TextPropertyComponent& row, const juce::String& text)
{
    // The label is expected to be the row's first child. A failed assertion in this helper leaves
    // only the helper, and the calling test goes on with the value unchanged.
    auto* label = dynamic_cast<juce::Label*> (row.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    label->showEditor();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText (text, true);
    // Passing false keeps the typed text and commits it to the row's value; true would throw it
    // away.
    label->hideEditor (false);
}

// The order of the members matters. The home folder comes first so that the controller and the
// settings are built inside it, and the data, answers and seam come before the holder so that they
// outlive the window shown in it.
struct Windows : public ::testing::Test
{
    Windows()
    {
        holder.setSize (1000, 760);
        shown = std::make_unique<ScopedWindow> (holder, 1000, 760);
    }

    ~Windows() override
    {
        // The settings window works on the data and sits in the holder, so it is closed first,
        // while both are still alive. Only then does the window around the holder go.
        holder.clearModalComponent();
        shown.reset();
    }

    // Opens the window in the holder and lets the messages posted on the way be handled before the
    // test touches it. The returned reference is good only until the window closes; after Escape
    // or "Save" a test has to ask the safe pointer "window", which is then null.
    SettingWindows& open()
    {
        auto* w = new SettingWindows (data);
        w->showInModalBaseWindow (&holder);
        window = w;
        ScopedWindow::pump (50);
        return *w;
    }

    // A name that is not in the tree gives an invalid ValueTree, whose properties read as void. A
    // mistyped key therefore shows up as a failed comparison and not as a crash.
    juce::ValueTree key (const juce::Identifier& file, const juce::Identifier& k)
    {
        return data.data.getChildWithName (file).getChildWithName (k);
    }

    juce::var valueOf (const char* k) { return key (Files::OtherSettings, k).getProperty ("value"); }

    // Goes through the safe pointer without checking it, so it may be called only while the window
    // is open.
    juce::StringArray sections() { return window->getContent().panel.getSectionNames(); }

    ScopedHome home;
    DriverController mc;
    OvraSettings::Data data { &mc };
    Answers answers;
    ModalDialogs::ScopedHandler seam { answers };
    Holder holder;
    std::unique_ptr<ScopedWindow> shown;
    juce::Component::SafePointer<SettingWindows> window;
    ovra::test::RealKeyboard keyboard;
};

// ------------------------------------------------------------------------------- tabs, sections

TEST_F (Windows, ANewWindowShowsAllAndTheTabsKeepTheirGroups)
{
    auto& w = open();
    MouseDriver mouse (holder);
    using W = SettingWindows;

    EXPECT_TRUE (w.getTabButton (W::AllTab).getToggleState());
    EXPECT_EQ (w.getCurrentFileList(), OvraSettings::Data::getLoadedFileIds());
    EXPECT_EQ (sections(), juce::StringArray ("Other Settings")) << "the device files hold no keys: no section";
    EXPECT_FALSE (w.getTabButton (W::AudioMidiTab).isVisible());

    // The tree holds no documentation settings: an empty panel.
    mouse.click (w.getTabButton (W::DocumentationTab), { 20, 20 });
    EXPECT_TRUE (w.getTabButton (W::DocumentationTab).getToggleState());
    EXPECT_TRUE (w.getContent().panel.isEmpty());

    // This tab shares a radio group with "All", so switching it on switches "All" off, while the
    // documentation tab keeps its own state.
    mouse.click (w.getTabButton (W::ProjectTab), { 20, 20 });
    EXPECT_TRUE (w.getTabButton (W::ProjectTab).getToggleState());
    EXPECT_FALSE (w.getTabButton (W::AllTab).getToggleState());
    EXPECT_TRUE (w.getTabButton (W::DocumentationTab).getToggleState()) << "outside the radio group";

    // A second click turns the documentation tab off again, as a plain toggle does, and leaves the
    // project tab alone.
    mouse.click (w.getTabButton (W::DocumentationTab), { 20, 20 });
    EXPECT_FALSE (w.getTabButton (W::DocumentationTab).getToggleState());
    EXPECT_TRUE (w.getTabButton (W::ProjectTab).getToggleState());
    mouse.click (w.getTabButton (W::DocumentationTab), { 20, 20 });
    EXPECT_TRUE (w.getTabButton (W::ProjectTab).getToggleState());
    EXPECT_TRUE (w.getTabButton (W::DocumentationTab).getToggleState()) << "both highlighted";

    // Highlighted as drawn: a tab that is on has its face in the content colour.
    const auto image = w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f);
    // One pixel just inside the tab's top left corner stands for its face.
    const auto face = [&] (W::Tab t) {
        const auto b = w.getTabButton (t).getBounds();
        return image.getPixelAt (b.getX() + 3, b.getY() + 3).getARGB();
    };
    EXPECT_EQ (face (W::ProjectTab), 0xff444444u);
    EXPECT_EQ (face (W::DocumentationTab), 0xff444444u);
    // Two tabs that are off are compared as well, since a column painted in one colour throughout
    // would pass the two checks above.
    EXPECT_NE (face (W::AllTab), 0xff444444u);
    EXPECT_NE (face (W::DevelopmentTab), 0xff444444u);

    // A file added to the tree rebuilds the panel once the data's change message arrives.
    juce::ValueTree docs (Files::DocSettings);
    // The new tree is filled with its keys before it is attached, so the window never sees it half
    // built. It is attached without an undo manager, which keeps it out of the steps "Undo" can
    // take back.
    data.fillMissingKeys (docs, Files::DocSettings);
    data.data.appendChild (docs, nullptr);
    // The panel shows the files of the tab clicked last, the documentation tab, although the
    // project tab is on as well. The rebuild comes with a message, so the check has to wait for
    // it.
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return sections() == juce::StringArray ("Doc Settings"); }));

    // A click of a tab that is on already shows its files again.
    mouse.click (w.getTabButton (W::DocumentationTab), { 20, 20 });
    EXPECT_FALSE (w.getTabButton (W::DocumentationTab).getToggleState());
    EXPECT_EQ (sections(), juce::StringArray ("Doc Settings")) << "switched off, its section stays";

    // A radio button that is on stays on when clicked again, unlike the documentation tab. The
    // documentation settings now in the tree are still not among the files that "All" shows.
    mouse.click (w.getTabButton (W::AllTab), { 20, 20 });
    mouse.click (w.getTabButton (W::AllTab), { 20, 20 });
    EXPECT_TRUE (w.getTabButton (W::AllTab).getToggleState());
    EXPECT_EQ (sections(), juce::StringArray ("Other Settings"));
}

TEST_F (Windows, TheSearchShowsTheRowsWhoseKeyOrDescriptionHoldsTheText)
{
    auto& w = open();
    // No key has "project" in its name, so a hit for that word can only come from this
    // description. Its capitals also show that case is ignored on the side of the stored text.
    key (Files::OtherSettings, "EnableAutosave").setProperty ("description", "Saves the PROJECT now and then", nullptr);

    // "enable" finds two rows, Enable Autosave and Audio Thread Guard Enabled, because a match may
    // lie anywhere in the name.
    const std::pair<const char*, int> searches[] = { { "interval", 1 }, { "INTERVAL", 1 }, { "project", 1 },
                                                     { "enable", 2 }, { "zzz", 0 }, { "", 4 } };

    for (const auto& [text, rows] : searches)
    {
        // The field tells of a changed text through a posted message.
        w.getSearchField().setText (text, true);
        ScopedWindow::pump (10);
        EXPECT_EQ (countRows (w.getContent().panel), rows) << text;
        // A section left without rows disappears together with its heading.
        EXPECT_EQ (sections().size(), rows > 0 ? 1 : 0) << text;
    }

    w.getSearchField().setText ("interval", true);
    ScopedWindow::pump (10);
    // The counts above do not say which row was found, so one search is checked by name.
    EXPECT_NE (findRow (w.getContent().panel, "Autosave Interval"), nullptr);
}

// ------------------------------------------------------------------------------------ help buttons

/** The help buttons attached to a row. */
juce::Array<MarkdownHelpButton*> helpButtonsOf (juce::PropertyComponent& row)
{
    // A help button is a sibling of its row, not a child, and is tied to it only through getOwner.
    // The search therefore runs over the row's parent, and a row without a parent has no buttons.
    juce::Array<MarkdownHelpButton*> found;

    if (auto* section = row.getParentComponent())
        for (auto* c : section->getChildren())
            if (auto* b = dynamic_cast<MarkdownHelpButton*> (c); b != nullptr && b->getOwner() == &row)
                found.add (b);

    return found;
}

TEST_F (Windows, EachRowWithAHelpTextHasItsButtonInsideItsLeftEdge)
{
    auto& w = open();
    auto& panel = w.getContent().panel;
    // Safe pointers, because the rows and buttons are deleted later in the test and that is what
    // the last check looks for.
    juce::Array<juce::Component::SafePointer<MarkdownHelpButton>> buttons;

    // Walking the tree instead of a fixed list means that a key added to this file is checked too,
    // and needs both a row and a help text.
    for (const auto& keyNode : data.data.getChildWithName (Files::OtherSettings))
    {
        auto* row = findRow (panel, OvraSettings::getDisplayName (keyNode.getType().toString()));
        ASSERT_NE (row, nullptr) << keyNode.getType().toString();
        const auto attached = helpButtonsOf (*row);
        ASSERT_EQ (attached.size(), 1) << row->getName();

        auto* b = attached[0];
        const auto rowBounds = row->getBounds();
        // The button is 16 pixels square, 2 pixels in from the row's left edge and centred in its
        // height: in a row 34 high it would start (34 - 16) / 2 = 9 pixels down.
        EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (rowBounds.getX() + 2, rowBounds.getY() + (rowBounds.getHeight() - 16) / 2, 16, 16))
            << row->getName();
        EXPECT_TRUE (b->isVisible());
        EXPECT_EQ (b->getFontSize(), 15.0f);
        ASSERT_NE (b->getRenderer(), nullptr);
        EXPECT_EQ (b->getRenderer()->getStyleData().fontSize, 15.0f) << "the text is laid out at that size";
        // A NaN compares unequal to everything, itself included, so if it were stored the next
        // check would fail.
        b->setFontSize (std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (b->getFontSize(), 15.0f) << "a size that is not finite is ignored";
        EXPECT_EQ (b->getRenderer()->getCurrentText(), OvraSettings::Data::getHelpText (keyNode.getType()));
        buttons.add (b);
    }

    // Keys without help texts get rows but no buttons.
    juce::ValueTree handBuilt ("HandBuilt");
    // These keys have a value and no help text. Their tree is attached under a name of its own,
    // which is enough for showFiles to treat it as a setting file.
    for (auto* k : { "FirstUnknownKey", "SecondUnknownKey" })
        handBuilt.appendChild (juce::ValueTree (k, { { "value", "x" } }), nullptr);
    data.data.appendChild (handBuilt, nullptr);
    w.showFiles ({ "HandBuilt" });

    EXPECT_EQ (sections(), juce::StringArray ("Hand Built"));
    for (auto* name : { "First Unknown Key", "Second Unknown Key" })
    {
        auto* row = findRow (panel, name);
        ASSERT_NE (row, nullptr) << name;
        EXPECT_TRUE (helpButtonsOf (*row).isEmpty()) << name;
    }

    // The rebuilt panel deleted the old rows, and their buttons with them.
    for (auto& b : buttons)
        EXPECT_EQ (b.getComponent(), nullptr);
}

// ----------------------------------------------------------------------------------------- pixels

TEST_F (Windows, PixelsOfTheBarsTheTitleTheBorderAndTheButtons)
{
    auto& w = open();
    // Every coordinate below is worked out from 800 x 650, so a different size ends the test here
    // and not in a long list of wrong pixels.
    ASSERT_EQ (w.getWidth(), 800);
    ASSERT_EQ (w.getHeight(), 650);

    const auto image = w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f);
    const auto at = [&] (int x, int y) { return image.getPixelAt (x, y).getARGB(); };

    // Points on all four edges, two of them corners, to show that the border is one closed line.
    for (auto p : { juce::Point<int> (0, 0), { 400, 0 }, { 799, 325 }, { 400, 649 }, { 0, 649 } })
        EXPECT_EQ (at (p.x, p.y), 0xff666666u) << "border at " << p.toString();

    // The areas fit together inside the one-pixel border. The header ends at 1 + 50 = 51, the
    // search row at 51 + 32 = 83 and the bottom bar at 569 + 80 = 649; the tab column fills the
    // 486 pixels from 83 to 569.
    EXPECT_EQ (w.getHeaderArea(), juce::Rectangle<int> (1, 1, 798, 50));
    EXPECT_EQ (w.getSearchRowArea(), juce::Rectangle<int> (1, 51, 798, 32));
    EXPECT_EQ (w.getBottomBarArea(), juce::Rectangle<int> (1, 569, 798, 80));
    EXPECT_EQ (w.getTabColumnArea(), juce::Rectangle<int> (1, 83, 120, 486));

    EXPECT_EQ (at (10, 10), 0xff333333u) << "header";
    EXPECT_EQ (at (2, 53), 0xff333333u) << "search row, left of its icon";
    EXPECT_EQ (at (10, 640), 0xff333333u) << "bottom bar below its shadow";
    // The first 32 pixels of the row are left to the icon, so the field starts at 1 + 32 = 33 and
    // is 798 - 32 = 766 wide.
    EXPECT_EQ (w.getSearchField().getBounds(), juce::Rectangle<int> (33, 51, 766, 28));

    // "Settings" in white, centred in the header.
    int white = 0, left = 800, right = 0;
    // Only fully white pixels count, which leaves out the softened edges of the letters. The two
    // limits start at the wrong ends so that the first hit sets both.
    for (int y = 1; y < 51; ++y)
        for (int x = 1; x < 799; ++x)
            if (at (x, y) == 0xffffffffu)
            {
                ++white;
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }
    // This count has to be checked as well: with no title at all, left and right would still be
    // 800 and 0, and their middle is exactly the 400 expected below.
    EXPECT_GT (white, 30);
    EXPECT_NEAR ((left + right) / 2.0, 400.0, 4.0);

    // Three 70 x 30 buttons centred in the bar: the strip starts at 1 + (798 - 240) / 2 = 280.
    const int top = 569 + (80 - 40) / 2 + 5;
    // Each button sits in a cell 80 wide and 40 high with a margin of 5, so the left edges are 280
    // + 5, 360 + 5 and 440 + 5. The top is 569 + 20 + 5 = 594.
    EXPECT_EQ (w.getTextButton (SettingWindows::SaveButton).getBounds(), juce::Rectangle<int> (285, top, 70, 30));
    EXPECT_EQ (w.getTextButton (SettingWindows::CancelButton).getBounds(), juce::Rectangle<int> (365, top, 70, 30));
    EXPECT_EQ (w.getTextButton (SettingWindows::UndoButton).getBounds(), juce::Rectangle<int> (445, top, 70, 30));

    // "All" is the top tab and on: its face in the content colour, the tab below it in the column's
    // gradient.
    const auto all = w.getTabButton (SettingWindows::AllTab).getBounds();
    EXPECT_EQ (all, juce::Rectangle<int> (1, 83, 120, 40));
    EXPECT_EQ (at (all.getX() + 3, all.getY() + 3), 0xff444444u);
    // This point lies in the second tab, which starts at 83 + 40 = 123. A gradient has no single
    // colour to compare, so the brightness only has to lie between those of its two ends, with
    // 0.01 for rounding.
    const auto project = juce::Colour (at (4, 130));
    EXPECT_LT (project.getBrightness(), juce::Colour (0xff333333).getBrightness() + 0.01f);
    EXPECT_GT (project.getBrightness(), juce::Colour (0xff222222).getBrightness() - 0.01f);
    // The content keeps 10 pixels clear on each side: it starts at 121 + 10 and 83 + 10, and is
    // 658 wide and 466 high.
    EXPECT_EQ (w.getContent().getBounds(), juce::Rectangle<int> (131, 93, 800 - 1 - 121 - 20, 486 - 20));

    EXPECT_TRUE (shown->saveScreenshot (ovra::test::screenshotFile ("SettingWindows")));
}

TEST_F (Windows, ASmallWindowLaysOutWithoutNegativeSizes)
{
    auto& w = open();

    // The header, search row and bottom bar need 50 + 32 + 80 = 162 pixels of height and the tabs
    // 120 of width, so at most of these sizes a plain subtraction would go below zero.
    for (auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 100, 60 }, { 130, 200 } })
    {
        w.setSize (size.x, size.y);

        for (auto* c : w.getChildren())
        {
            EXPECT_GE (c->getWidth(), 0) << size.toString();
            EXPECT_GE (c->getHeight(), 0) << size.toString();
        }

        // Painting a tiny window must not fail either.
        ovra::test::ScopedWindow::pump (10);
        // An image needs at least one pixel each way, which is why the size 0 x 0 is painted into
        // a 1 x 1 image.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, size.x), juce::jmax (1, size.y), true);
        juce::Graphics g (image);
        w.paintEntireComponent (g, true);
    }
}

// ------------------------------------------------------------------------------------------ edits

TEST_F (Windows, AValidEditIsAppliedARefusedOneIsQuestioned)
{
    auto& w = open();
    // The autosave timer's interval shows from outside whether a value was really applied or only
    // stored in the tree.
    auto& saver = mc.getAutoSaver();
    auto* interval = findRow<juce::TextPropertyComponent> (w.getContent().panel, "Autosave Interval");
    ASSERT_NE (interval, nullptr);

    typeInto (*interval, "12");
    EXPECT_EQ (valueOf ("AutosaveInterval").toString(), "12");
    // The timer counts in milliseconds: 12 minutes are 720000.
    EXPECT_EQ (saver.getTimerInterval(), 12 * 60000) << "applied at once";
    EXPECT_TRUE (answers.questions.isEmpty());

    // "NO": the refused value stays in the tree and is not applied.
    answers.yes = false;
    typeInto (*interval, "45");
    ASSERT_EQ (answers.questions.size(), 1);
    // The recorded string ends in the message type, here 2.
    EXPECT_EQ (answers.questions[0],
               "Wrong input|The autosave interval must be between 1 and 30 minutes\nPress YES to load the default value, NO to keep the typed one.|2");
    EXPECT_EQ (valueOf ("AutosaveInterval").toString(), "45");
    EXPECT_EQ (saver.getTimerInterval(), 12 * 60000);

    // "YES": the default comes back, and is checked and applied like any other value.
    answers.yes = true;
    // 0 lies below the lower limit of 1, so the question comes a second time and is now answered
    // with the default, 5 minutes or 300000 milliseconds.
    typeInto (*interval, "0");
    EXPECT_EQ (answers.questions.size(), 2);
    EXPECT_EQ (valueOf ("AutosaveInterval").toString(), "5");
    EXPECT_EQ (saver.getTimerInterval(), 5 * 60000);
    // The tree already holds the default at this point, but the row's text follows through a
    // message and has to be waited for.
    EXPECT_TRUE (ovra::test::pumpUntil ([&] { return interval->getText() == "5"; })) << "the row shows the default";
}

TEST_F (Windows, UndoTakesBackEveryEditSinceOpeningOrTheLastUndo)
{
    auto& w = open();
    MouseDriver mouse (holder);
    auto& panel = w.getContent().panel;
    // The folder is created first, so the path typed into the row below names one that exists.
    const auto samples = home.appData().getChildFile ("samples");
    ASSERT_TRUE (samples.createDirectory());

    // A deep copy is needed: assigning a ValueTree only shares the same data, and the comparison
    // after the undo would then hold whatever happened.
    const auto before = data.data.createCopy();

    typeInto (*findRow<juce::TextPropertyComponent> (panel, "Autosave Interval"), "12");
    mouse.click (switchOf (*findRow<juce::BooleanPropertyComponent> (panel, "Audio Thread Guard Enabled")), { 30, 10 });
    auto* folder = findRow<FileNameValuePropertyComponent> (panel, "Global Sample Path");
    ASSERT_NE (folder, nullptr);
    // The path editor is not a label, so typeInto does not fit; the text is set and the handler
    // for Return is called directly.
    folder->getFilenameComponent().getEditor().setText (samples.getFullPathName());
    folder->getFilenameComponent().textEditorReturnKeyPressed (folder->getFilenameComponent().getEditor());

    EXPECT_EQ (valueOf ("AutosaveInterval").toString(), "12");
    EXPECT_FALSE ((bool) valueOf ("AudioThreadGuardEnabled"));
    EXPECT_FALSE (mc.isAudioThreadGuardEnabled());
    EXPECT_EQ (valueOf ("GlobalSamplePath").toString(), samples.getFullPathName());

    // No new transaction was begun between the three edits, so the undo manager holds them as one
    // step.
    mouse.click (w.getTextButton (SettingWindows::UndoButton), { 10, 10 });
    EXPECT_TRUE (data.data.isEquivalentTo (before)) << "one step takes back all three";
    // An undo changes the tree like an edit does, and the window, still listening, passes the
    // restored values on to the controller.
    EXPECT_TRUE (mc.isAudioThreadGuardEnabled()) << "a restored value is applied again";
    EXPECT_EQ (mc.getAutoSaver().getTimerInterval(), 5 * 60000);

    // After an undo a new edit is a step of its own: Ctrl+Z takes back only that one.
    typeInto (*findRow<juce::TextPropertyComponent> (panel, "Autosave Interval"), "7");
    mouse.click (switchOf (*findRow<juce::BooleanPropertyComponent> (panel, "Enable Autosave")), { 30, 10 });
    // Splits the edits by hand: the 7 and the autosave switch lie in one transaction, the 8 in the
    // next. Without this line Ctrl+Z would take back all three.
    w.getUndoManager().beginNewTransaction();
    typeInto (*findRow<juce::TextPropertyComponent> (panel, "Autosave Interval"), "8");
    EXPECT_TRUE (keyboard.press (w, "z", juce::ModifierKeys::ctrlModifier).consumed) << "Ctrl+Z, as the X server delivers it";
    EXPECT_EQ (valueOf ("AutosaveInterval").toString(), "7");
    // The switch was turned off in the earlier transaction, so it has to be still off.
    EXPECT_FALSE ((bool) valueOf ("EnableAutosave"));
    EXPECT_TRUE (ovra::test::pumpUntil ([&] {
        return findRow<juce::TextPropertyComponent> (panel, "Autosave Interval")->getText() == "7";
    }));
}

TEST_F (Windows, EscapeTakesEveryValueBackWithoutApplyingIt)
{
    auto& w = open();
    auto& panel = w.getContent().panel;
    const auto before = data.data.createCopy();

    typeInto (*findRow<juce::TextPropertyComponent> (panel, "Autosave Interval"), "12");
    // Two transactions, so that taking back only the latest one would leave the 12 in the tree and
    // fail the comparison below.
    w.getUndoManager().beginNewTransaction();
    // triggerClick only posts the click; the tree changes once the message loop has run.
    switchOf (*findRow<juce::BooleanPropertyComponent> (panel, "Enable Autosave")).triggerClick();
    ScopedWindow::pump (20);
    EXPECT_FALSE ((bool) valueOf ("EnableAutosave"));
    EXPECT_FALSE (mc.getAutoSaver().isTimerRunning());

    // The window is deleted during this key press, so "w" and "panel" must not be used from here
    // on.
    EXPECT_TRUE (keyboard.press (w, "Escape").arrived);
    EXPECT_EQ (window.getComponent(), nullptr) << "closing deletes the window";
    EXPECT_EQ (holder.getModalComponent(), nullptr);
    EXPECT_TRUE (data.data.isEquivalentTo (before)) << "every transaction is taken back";
    // The tree has autosave on again while the timer is still stopped. Whoever closes the window
    // this way gets the old values back in the tree, but what was applied in the meantime stays in
    // force.
    EXPECT_FALSE (mc.getAutoSaver().isTimerRunning()) << "the window no longer listens: nothing is applied";
}

TEST_F (Windows, SaveWritesTheSettingFilesButNotTheDeviceSettings)
{
    auto& w = open();
    const auto folder = home.appData();
    const auto device = GlobalSettingManager::getDeviceSettingsFile();
    // Sends one file to a known place in the test's folder and leaves the others to the usual
    // lookup. The folder is captured by reference, which holds because the window is closed before
    // the test ends.
    w.setFileLookup ([&] (const juce::Identifier& id) {
        return id == Files::OtherSettings ? folder.getChildFile ("OtherSettings.xml") : GlobalSettingManager::getGlobalSettingsFile (id);
    });

    typeInto (*findRow<juce::TextPropertyComponent> (w.getContent().panel, "Autosave Interval"), "12");
    switchOf (*findRow<juce::BooleanPropertyComponent> (w.getContent().panel, "Enable Autosave")).triggerClick();
    ScopedWindow::pump (20);

    // Return does the work of the "Save" button: the files are written and then the window closes.
    EXPECT_TRUE (keyboard.press (w, "Return").arrived);
    EXPECT_EQ (window.getComponent(), nullptr);

    const auto xml = juce::parseXML (folder.getChildFile ("OtherSettings.xml"));
    ASSERT_NE (xml, nullptr);
    // Each key is an element of its own with its value in an attribute. A switch is written as the
    // word "No", not as 0.
    EXPECT_EQ (xml->getChildByName ("AutosaveInterval")->getStringAttribute ("value"), "12");
    EXPECT_EQ (xml->getChildByName ("EnableAutosave")->getStringAttribute ("value"), "No");
    EXPECT_FALSE (device.exists()) << "the device state has a writer of its own";
    EXPECT_EQ (valueOf ("AutosaveInterval").toString(), "12") << "saved values stay";
}

TEST_F (Windows, ASavedSettingIsThereWhenANewInstanceStarts)
{
    // No file lookup of the test's own: the window saves where the plug-in reads at its start.
    auto& w = open();
    MouseDriver mouse (holder);
    typeInto (*findRow<juce::TextPropertyComponent> (w.getContent().panel, "Autosave Interval"), "17");
    mouse.click (switchOf (*findRow<juce::BooleanPropertyComponent> (w.getContent().panel, "Audio Thread Guard Enabled")), { 30, 10 });
    mouse.click (w.getTextButton (SettingWindows::SaveButton), { 10, 10 });
    EXPECT_EQ (window.getComponent(), nullptr);

    const auto file = home.appData().getChildFile ("OtherSettings.xml");
    EXPECT_TRUE (file.existsAsFile());

    // A new instance: its own main controller and settings, over the same folder.
    DriverController next;
    // Building the data reads the saved file, so nothing else has to be called. The first
    // controller and its settings still exist beside it, which shows that the values come from the
    // file.
    OvraSettings::Data restarted (&next);
    EXPECT_EQ (restarted.getSetting ("AutosaveInterval").toString(), "17");
    // The cast holds for a bool and for a stored word alike, since juce::var turns "Yes" into true
    // and "No" into false.
    EXPECT_FALSE ((bool) restarted.getSetting ("AudioThreadGuardEnabled"));
    EXPECT_TRUE ((bool) restarted.getSetting ("EnableAutosave")) << "untouched keys keep their defaults";

    MainController::CodeHandler::ConsoleMessage m;
    // popMessage returns false when the console has nothing to tell. If there is a message, its
    // text is printed with the failure.
    EXPECT_FALSE (next.getConsoleHandler().popMessage (m)) << "a file the window wrote is read without a word: " << m.text;
}

TEST_F (Windows, ANonFiniteNumberInTheTreeShowsItsDefaultWithoutAQuestion)
{
    // Set before the window opens and without an undo manager, so no edit is involved: the window
    // meets the bad value while it builds its rows.
    key (Files::OtherSettings, "AutosaveInterval").setProperty ("value", std::nan (""), nullptr);
    auto& w = open();
    ScopedWindow::pump (50);
    EXPECT_TRUE (answers.questions.isEmpty()) << answers.questions.joinIntoString ("\n");
    // The default is written into the tree itself, not merely shown in the row.
    EXPECT_EQ (valueOf ("AutosaveInterval").toString(), "5");
    EXPECT_EQ (findRow<juce::TextPropertyComponent> (w.getContent().panel, "Autosave Interval")->getText(), "5");
}

TEST_F (Windows, TheTypedValueIsLightOnTheDarkField)
{
    auto& w = open();
    auto* interval = findRow<juce::TextPropertyComponent> (w.getContent().panel, "Autosave Interval");
    auto* label = dynamic_cast<juce::Label*> (interval->getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The colours are read from the live editor, because it exists only while the label is being
    // edited and may be coloured differently from the label.
    label->showEditor();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    // Light letters; the field stays dark (or lets the dark panel through).
    const auto text = editor->findColour (juce::TextEditor::textColourId);
    const auto field = editor->findColour (juce::TextEditor::backgroundColourId);
    EXPECT_GT (text.getPerceivedBrightness(), 0.8f) << text.toDisplayString (true);
    EXPECT_TRUE (field.getAlpha() < 0x80 || field.getPerceivedBrightness() < 0.4f) << field.toDisplayString (true);
    // Passing true throws the text away, so closing the editor is no edit.
    label->hideEditor (true);
    ScopedWindow::pump (20);
    juce::ignoreUnused (w);
}

TEST (SettingWindowsAlone, WrongInputAsksOverItsWindowWithYesAndNo)
{
    // The real question window, without the modal seam: it is read while its modal loop runs and
    // answered with its "NO" button.
    ScopedHome home;
    DriverController mc;
    OvraSettings::Data data { &mc };
    Holder holder;
    holder.setSize (900, 700);
    ScopedWindow shown (holder, 900, 700);
    // Moves the holder off the middle of the screen. Otherwise an alert centred on the screen
    // could pass as one centred over the settings window.
    holder.setTopLeftPosition (500, 300);
    auto* w = new SettingWindows (data);
    w->showInModalBaseWindow (&holder);
    juce::Component::SafePointer<SettingWindows> window (w);
    ScopedWindow::pump (50);

    juce::String texts;
    juce::StringArray buttons;
    juce::Point<int> centre, windowCentre;
    bool seen = false;

    // Has to be set up before the edit, because the edit does not return until the question is
    // answered. The callback runs inside the alert's modal loop, and the locals it captures by
    // reference are still alive for the same reason.
    juce::Timer::callAfterDelay (300, [&]
    {
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());

        if (alert == nullptr)
            return;

        seen = true;
        centre = alert->getScreenBounds().getCentre();
        // Both centres are taken while the alert is open and stored; they are compared only after
        // the loop has ended.
        windowCentre = window->getScreenBounds().getCentre();

        for (auto* c : alert->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c))
                buttons.add (b->getButtonText());

        juce::Image picture (juce::Image::ARGB, alert->getWidth(), alert->getHeight(), true);
        {
            // The inner block ends the Graphics before the picture is written, so that the drawing
            // is finished by then.
            juce::Graphics g (picture);
            alert->paintEntireComponent (g, true);
        }
        const auto f = ovra::test::screenshotFile ("settings-wrong-input");
        f.getParentDirectory().createDirectory();
        // A FileOutputStream appends to a file that exists, so an old picture has to be removed or
        // the new one would end up behind it.
        f.deleteFile();
        juce::FileOutputStream out (f);
        juce::PNGImageFormat().writeImageToStream (picture, out);

        // The click is posted, so the callback finishes first, and the modal loop ends afterwards
        // with "NO" as its answer.
        for (auto* c : alert->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == "NO")
                b->triggerClick();
    });

    // 45 is above the upper limit of 30. This call blocks until the callback above has pressed the
    // button.
    typeInto (*findRow<juce::TextPropertyComponent> (w->getContent().panel, "Autosave Interval"), "45");

    ASSERT_TRUE (seen) << "the question was asked in a window of its own";
    EXPECT_EQ (buttons, juce::StringArray ({ "YES", "NO" }));
    // Two pixels are allowed, as halving odd sizes may round either way.
    EXPECT_LE (centre.getDistanceFrom (windowCentre), 2) << "centred over the settings window, not the screen";
    EXPECT_EQ (OvraSettings::isInRange (data.data.getChildWithName (Files::OtherSettings).getChildWithName ("AutosaveInterval").getProperty ("value"), 45.0, 46.0), true)
        << "NO keeps the typed value";

    // The window works on the data, so it is closed here, before the locals are destroyed.
    holder.clearModalComponent();
}

// --------------------------------------------------------------------------------------- row kinds

TEST_F (Windows, EveryKeyGetsTheRowOfItsKind)
{
    auto& w = open();

    // This tree is never attached to the settings, so editing its rows changes nothing but the
    // tree itself.
    juce::ValueTree file ("HandBuilt");
    // The order counts: the checks below address the rows and the tree's children by their
    // position in this list.
    const std::pair<const char*, juce::var> keys[] = {
        { "OvraPath", "/tmp" }, { "RedirectSampleFolder", "" }, { "MidiInput", 1 }, { "ExtraDefinitionsLinux", "A=1" },
        { "Description", "text" }, { "EnableAutosave", "Yes" }, { "ExpansionType", "Disabled" }, { "MidiChannels", "Channel 2" },
    };

    for (const auto& [k, v] : keys)
        file.appendChild (juce::ValueTree (k, { { "value", v } }), nullptr);

    juce::Array<juce::PropertyComponent*> rows;
    for (const auto& keyNode : file)
        w.createPropertyRow (keyNode, rows);

    // createPropertyRow hands back bare pointers and no panel takes them here. The owning array is
    // filled before the first assertion, so an early end of the test deletes the rows too, and it
    // is declared after the tree, so they go before it.
    juce::OwnedArray<juce::PropertyComponent> owned;
    owned.addArray (rows);
    ASSERT_EQ (rows.size(), 8);

    EXPECT_EQ (rows[0]->getName(), "Ovra Path");
    EXPECT_NE (dynamic_cast<FileNameValuePropertyComponent*> (rows[0]), nullptr);
    EXPECT_NE (dynamic_cast<FileNameValuePropertyComponent*> (rows[1]), nullptr);

    auto* toggles = dynamic_cast<ToggleButtonListPropertyComponent*> (rows[2]);
    ASSERT_NE (toggles, nullptr) << "a toggle list even without options";
    EXPECT_EQ (toggles->getList().getNumButtons(), 0);

    auto* extra = dynamic_cast<juce::TextPropertyComponent*> (rows[3]);
    ASSERT_NE (extra, nullptr);
    EXPECT_TRUE (extra->isTextEditorMultiLine());
    auto* text = dynamic_cast<juce::TextPropertyComponent*> (rows[4]);
    ASSERT_NE (text, nullptr);
    EXPECT_FALSE (text->isTextEditorMultiLine());
    // The text goes straight to the value behind the row, so the tree has it by the next line.
    extra->setText (juce::String::repeatedString ("x", 2000));
    EXPECT_EQ (file.getChild (3)["value"].toString().length(), 2000) << "setText bypasses the limit; the editor has it";

    auto* yesNo = dynamic_cast<juce::BooleanPropertyComponent*> (rows[5]);
    ASSERT_NE (yesNo, nullptr);
    // The row translates both ways: the stored word "Yes" turns the switch on, and the button says
    // "Enabled" in its place.
    EXPECT_EQ (switchOf (*yesNo).getButtonText(), "Enabled");
    EXPECT_TRUE (switchOf (*yesNo).getToggleState());
    EXPECT_NE (dynamic_cast<BlackTextButtonLookAndFeel*> (&switchOf (*yesNo).getLookAndFeel()), nullptr);
    EXPECT_EQ (yesNo->findColour (juce::BooleanPropertyComponent::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (yesNo->findColour (juce::BooleanPropertyComponent::outlineColourId), juce::Colours::transparentBlack);

    // A choice stores the option's text, not its index.
    for (int i : { 6, 7 })
    {
        auto* choice = dynamic_cast<juce::ChoicePropertyComponent*> (rows[i]);
        ASSERT_NE (choice, nullptr) << i;
        auto* box = dynamic_cast<juce::ComboBox*> (choice->getChildComponent (0));
        ASSERT_NE (box, nullptr);
        // Index 2 is the third option. The synchronous notification puts the choice into the tree
        // before the next line reads it.
        box->setSelectedItemIndex (2, juce::sendNotificationSync);
        EXPECT_EQ (file.getChild (i)["value"].toString(), box->getItemText (2)) << i;
    }
    EXPECT_EQ (file.getChild (6)["value"].toString(), "Custom");
}

TEST (ToggleListRow, SwitchesAreBitsOfOneNumber)
{
    const juce::StringArray names { "A", "B", "C", "D", "E" };
    // Bit 0 belongs to the first name, bit 1 to the second and so on, so 1 means that only "A" is
    // on.
    juce::Value value (juce::var ((juce::int64) 1));
    ToggleButtonListPropertyComponent row ("Midi Input", value, names);

    // The height grows with the number of names, so that each switch has a line of its own.
    EXPECT_EQ (row.getPreferredHeight(), 5 * ToggleButtonList::rowHeight);
    EXPECT_TRUE (row.getList().getButton (0)->getToggleState());
    EXPECT_FALSE (row.getList().getButton (3)->getToggleState());

    row.getList().getButton (3)->setToggleState (true, juce::sendNotificationSync);
    // Switching on "D" adds bit 3: 1 + 8 = 9. Taking away "A" then leaves 8.
    EXPECT_EQ ((juce::int64) value.getValue(), 9);
    row.getList().getButton (0)->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ ((juce::int64) value.getValue(), 8);

    // A negative number is the set of its magnitude; surplus bits have no button and are kept.
    value = (juce::int64) -((1 << 10) | 5);
    // A juce::Value tells its listeners through a message, so the row is refreshed by hand and not
    // left to the message loop.
    row.refresh();
    EXPECT_TRUE (row.getList().getButton (0)->getToggleState());
    EXPECT_TRUE (row.getList().getButton (2)->getToggleState());
    row.getList().getButton (1)->setToggleState (true, juce::sendNotificationSync);
    // The number was -(1024 + 5) = -1029, and bit 1 makes it -(1024 + 7) = -1031. Neither the sign
    // nor bit 10, for which there is no button, is lost when a switch is used.
    EXPECT_EQ ((juce::int64) value.getValue(), -((1 << 10) | 7));

    // A stored text is read as a number; anything no 64-bit integer holds is an empty set.
    value = "6";
    row.refresh();
    // 6 is 4 + 2, so bits 1 and 2 are set: "B" and "C".
    EXPECT_TRUE (row.getList().getButton (1)->getToggleState());
    EXPECT_TRUE (row.getList().getButton (2)->getToggleState());

    for (const juce::var& hostile : { juce::var ("not a number"), juce::var (std::numeric_limits<double>::quiet_NaN()),
                                      juce::var (std::numeric_limits<double>::infinity()), juce::var (1.0e30),
                                      juce::var ("99999999999999999999"), juce::var() })
    {
        // 31 has all five bits set. Starting from there, the hostile value has to switch the
        // buttons off; they cannot pass by having been off already.
        value = (juce::int64) 31;
        row.refresh();
        value = hostile;
        row.refresh();
        // An empty set is asked for in each case, not a value cut to size: 1.0e30 must not turn
        // into the largest 64-bit number with its many bits.
        EXPECT_TRUE (row.getBits().isZero()) << hostile.toString();
        for (int i = 0; i < names.size(); ++i)
            EXPECT_FALSE (row.getList().getButton (i)->getToggleState()) << hostile.toString() << " " << i;
    }

    // Bit 63 is the sign bit of a signed 64-bit number, so 62 is the highest bit that can stand
    // for a switch. With both set, only 2 to the power of 62 is stored.
    juce::BigInteger high;
    high.setBit (63);
    high.setBit (62);
    EXPECT_EQ (ToggleButtonListPropertyComponent::toStoredNumber (high), (juce::int64) 1 << 62) << "bit 63 is not kept";
    // The set's own sign is carried over separately, so the same bits give the negative of that
    // number.
    high.setNegative (true);
    EXPECT_EQ (ToggleButtonListPropertyComponent::toStoredNumber (high), -((juce::int64) 1 << 62));
}
} // namespace SettingWindowsGuiTest
