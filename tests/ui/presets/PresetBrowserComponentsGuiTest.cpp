// The preset browser's small components through JUCE's component API: where the components find their
// look-and-feel, the labels' Return and focus handling, the search bar's layout, and the tag list
// over a temporary preset folder and a main controller's user-preset handler (tag order, active
// flags, filter selection, tag edits written to the file, the blink timer, the layout). Writes a
// screenshot of them for a person to look at.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/RealKeyboard.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "frontend/presets/PresetMetadata.h"
#include "frontend/presets/UserPresetFiles.h"
#include "frontend/presets/UserPresetHandler.h"
#include "ui/presets/PresetBrowserSearchBar.h"
#include "ui/presets/TagList.h"

#include <gtest/gtest.h>

namespace presetBrowserComponentsTest
{
using namespace ovra;
using ovra::test::ScopedTempDir;
using ovra::test::ScopedWindow;

/** Stands in for the browser until it exists: a plain component with its default look-and-feel. */
struct StandInBrowser : public juce::Component,
                        public PresetBrowserChildComponentBase::DefaultLookAndFeelOwner
{
    // The lookup under test falls back to this object when no suitable look-and-feel is set, so
    // the tests compare its address with the result and change its colours and font directly.
    DefaultPresetBrowserLookAndFeel& getDefaultPresetBrowserLookAndFeel() override { return laf; }
    DefaultPresetBrowserLookAndFeel laf;
};

// The inherited constructor takes the browser pointer. The empty update() only makes the type
// concrete, since the checks using it ask for nothing but the look-and-feel.
struct Child : public juce::Component,
               public PresetBrowserChildComponentBase
{
    using PresetBrowserChildComponentBase::PresetBrowserChildComponentBase;
    void update() override {}
};

// Goes through the lookup one step at a time: nothing set, an unsuitable object on the parent, a
// suitable one on the parent, and an unsuitable one on the browser. Addresses are compared, so a
// second object with identical drawing would not pass.
TEST (PresetBrowserComponents, LookAndFeelIsTheBrowsersWhenItHasTheMethodsElseTheDefaultMember)
{
    juce::Component parent;
    StandInBrowser browser;
    parent.addAndMakeVisible (browser);
    Child child (&browser);
    browser.addAndMakeVisible (child);

    EXPECT_EQ (&child.getPresetBrowserLookAndFeel(), static_cast<PresetBrowserLookAndFeelMethods*> (&browser.laf))
        << "the application's default has no browser drawing";

    // A plain LookAndFeel_V4 does not implement the browser's drawing methods, so finding it on
    // the parent must still lead back to the browser's own member.
    juce::LookAndFeel_V4 plain;
    parent.setLookAndFeel (&plain);
    EXPECT_EQ (&child.getPresetBrowserLookAndFeel(), static_cast<PresetBrowserLookAndFeelMethods*> (&browser.laf));

    DefaultPresetBrowserLookAndFeel product;
    parent.setLookAndFeel (&product);
    EXPECT_EQ (&child.getPresetBrowserLookAndFeel(), static_cast<PresetBrowserLookAndFeelMethods*> (&product)) << "set on a parent";

    // The parent still holds the suitable object here. The unsuitable one on the browser hides it,
    // so the lookup must not go on searching further up.
    browser.setLookAndFeel (&plain);
    EXPECT_EQ (&child.getPresetBrowserLookAndFeel(), static_cast<PresetBrowserLookAndFeelMethods*> (&browser.laf)) << "the nearest one counts";

    // Both look-and-feels are declared after the components and so are destroyed first. JUCE
    // asserts when a look-and-feel is deleted while a component still uses it, hence the reset.
    browser.setLookAndFeel (nullptr);
    parent.setLookAndFeel (nullptr);
}

/** Counts its textWasChanged hook and its listeners' calls. */
struct CountingLabel : public NiceLabel,
                       public juce::Label::Listener
{
    CountingLabel()
    {
        // The label listens to itself, so one object counts both paths: changedHook for the
        // virtual call, listenerCalls for the listener call.
        addListener (this);
        // Editable on single and double click; the last argument makes an edit that loses focus
        // commit its text instead of dropping it, which the focus check in the label test relies
        // on.
        setEditable (true, true, false);
    }

    void textWasChanged() override { ++changedHook; }
    void labelTextChanged (juce::Label*) override { ++listenerCalls; }

    int changedHook = 0, listenerCalls = 0;
};

/** Return in the label's editor, pressed through the X server. */
void pressReturn (juce::Label& label)
{
    auto* ed = label.getCurrentTextEditor();
    // The editor exists only while an edit is open, so showEditor() has to come first. A failed
    // ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE (ed, nullptr);
    ovra::test::RealKeyboard keyboard;
    EXPECT_TRUE (keyboard.press (*ed, "Return").arrived);
    ScopedWindow::pump (30); // the editor posts its Return
}

TEST (PresetBrowserComponents, LabelReturnAlwaysNotifiesAndTheModalFormNeverForwards)
{
    juce::Component content;
    CountingLabel label;
    content.addAndMakeVisible (label);
    label.setBounds (0, 0, 200, 30);
    // This raises changedHook although no listener is notified, so the hook's counter is cleared
    // before the first edit.
    label.setText ("Pad", juce::dontSendNotification);
    ScopedWindow window (content, 200, 60);

    // juce::Label calls textWasChanged itself whenever its text changes; the forwarding adds one
    // call per edit on top, and none in the modal window's form.
    label.changedHook = 0;
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getCurrentTextEditor()->getLeftIndent(), 4);
    EXPECT_EQ (label.getCurrentTextEditor()->getTopIndent(), 7);

    pressReturn (label);
    // juce::Label alone tells its listeners only when the text differs, so this call for an
    // unchanged text has to come from NiceLabel.
    EXPECT_EQ (label.listenerCalls, 1) << "Return without a change";
    EXPECT_EQ (label.changedHook, 1) << "forwarded";
    EXPECT_EQ (label.getText(), "Pad");
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);

    label.showEditor();
    label.getCurrentTextEditor()->setText ("Lead", false);
    pressReturn (label);
    EXPECT_EQ (label.listenerCalls, 2);
    // The count was 1 after the first edit; the new text adds JUCE's call and the forwarded one,
    // giving 3. The listeners gain one call only, from 1 to 2, so a changed text is not announced
    // twice.
    EXPECT_EQ (label.changedHook, 3) << "JUCE's own call and the forwarded one";
    EXPECT_EQ (label.getText(), "Lead");

    // An edit that loses focus keeps its text.
    label.showEditor();
    ASSERT_NE (label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText ("Bass", false);
    // Xvfb may give the window no focus to move, so the focus is dropped where it is.
    label.getCurrentTextEditor()->unfocusAllComponents();
    ScopedWindow::pump (30);
    EXPECT_EQ (label.getCurrentTextEditor(), nullptr);
    EXPECT_EQ (label.getText(), "Bass");

    // The modal window's form: Return reaches the listeners, the hook only through JUCE's own call.
    label.forwardEdits = false;
    // The edit that ended by losing focus has moved the counters as well, so both start again from
    // zero before the form without forwarding is checked.
    label.changedHook = 0;
    label.listenerCalls = 0;
    label.showEditor();
    pressReturn (label);
    EXPECT_EQ (label.changedHook, 0) << "an unchanged Return";
    EXPECT_EQ (label.listenerCalls, 1);

    label.showEditor();
    label.getCurrentTextEditor()->setText ("Keys", false);
    pressReturn (label);
    EXPECT_EQ (label.changedHook, 1) << "JUCE's own call only";
    EXPECT_EQ (label.listenerCalls, 2);
    EXPECT_EQ (label.getText(), "Keys");
}

TEST (PresetBrowserComponents, SearchBarLeavesTheMagnifiersPixelsAndStylesItsLabel)
{
    StandInBrowser browser;
    PresetBrowserSearchBar bar (&browser);
    browser.addAndMakeVisible (bar);

    struct Case
    {
        int w, h;
        juce::Rectangle<int> input;
    };
    // The label starts 24 pixels in and takes the rest: 200 - 24 = 176. A bar 24 wide leaves 0,
    // and one 5 wide would leave -19, which has to be clamped to 0.
    for (const auto& c : { Case { 200, 30, { 24, 0, 176, 30 } }, Case { 24, 10, { 24, 0, 0, 10 } }, Case { 5, 0, { 24, 0, 0, 0 } } })
    {
        bar.setSize (c.w, c.h);
        EXPECT_EQ (bar.inputLabel->getBounds(), c.input) << c.w;
    }

    EXPECT_TRUE (bar.inputLabel->isEditableOnSingleClick());
    EXPECT_TRUE (bar.inputLabel->isEditableOnDoubleClick());
    EXPECT_FALSE (bar.inputLabel->doesLossOfFocusDiscardChanges());
    EXPECT_EQ (bar.inputLabel->findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_TRUE (bar.inputLabel->findColour (juce::TextEditor::focusedOutlineColourId).isTransparent());

    browser.laf.highlightColour = juce::Colour (0xff00ff00);
    browser.laf.font = juce::Font (21.0f);
    // The label copies its colour and font from the look-and-feel in update(), so the two
    // assignments above show only after this call. The highlight keeps its green and gets alpha
    // 0x19 in place of 0xff.
    bar.inputLabel->update();
    EXPECT_EQ (bar.inputLabel->findColour (juce::Label::backgroundColourId).getARGB(), 0x1900ff00u);
    EXPECT_EQ (bar.inputLabel->getFont().getHeight(), 21.0f);
}

/** A temporary preset folder, a main controller whose handler offers three tags, and a browser. */
struct TagFixture
{
    TagFixture()
    {
        // The handler offers one tag more than the preset carries, so active and inactive tags can
        // be told apart. "A&B" also has to get through the XML escaping of the preset file.
        handler().setTagList ({ "Pad", "A&B", "Lead" });
        handler().getTagDataBase().setRootDirectory (temp.dir);
        preset = write ("Bank/Cat/one.kvx", "Pad;A&B");
    }

    MainController::UserPresetHandler& handler() { return mc.getUserPresetHandler(); }

    // Builds a preset document with semicolon-separated tags and returns its file. The parent
    // folders are created first because writing the text does not create them, and an existing
    // file is replaced.
    juce::File write (const juce::String& path, const juce::String& tags)
    {
        juce::ValueTree p ("Preset");
        p.setProperty ("Version", "3.0.0", nullptr);
        p.setProperty ("Tags", tags, nullptr);
        auto f = temp.dir.getChildFile (path);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (UserPresetFiles::createDocument (p));
        return f;
    }

    // Declared before the controller, so it is destroyed after it: the folder is still there while
    // the controller and its handler go.
    ScopedTempDir temp;
    test::TestMainController mc;
    StandInBrowser browser;
    juce::File preset;
};

struct RecordingListener : public TagList::Listener
{
    // One string for each call, so comparing the whole array checks the number of calls, their
    // order and the order of tags within each of them.
    void tagSelectionChanged (const juce::StringArray& s) override { selections.add (s.joinIntoString ("|")); }
    void tagCacheNeedsRebuilding() override { ++rebuilds; }

    juce::StringArray selections;
    int rebuilds = 0;
};

/** A press on the tag through its mouse handler, as JUCE delivers it. */
void click (TagList::Tag* t)
{
    ASSERT_NE (t, nullptr);
    const juce::Point<float> p (1.0f, 1.0f);
    const auto now = juce::Time::getCurrentTime();
    juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                        juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, t, t, now, p, now, 1, false);
    // Only the press is sent, without a release, and straight to the handler. The list therefore
    // needs no window and no real pointer position.
    t->mouseDown (e);
}

juce::StringArray tagNames (const TagList& list)
{
    juce::StringArray names;
    for (int i = 0; i < list.getNumTags(); ++i)
        names.add (list.getTag (i)->getName());
    return names;
}

// One digit per tag in list order: "110" means that the first two tags are in the loaded preset
// and the third is not.
juce::String activeFlags (const TagList& list)
{
    juce::String s;
    for (int i = 0; i < list.getNumTags(); ++i)
        s << (list.getTag (i)->active ? "1" : "0");
    return s;
}

TEST (PresetBrowserComponents, TagsFollowTheHandlerAndTheLoadedPreset)
{
    TagFixture f;
    TagList list (&f.mc, &f.browser);

    EXPECT_EQ (tagNames (list), juce::StringArray ({ "Pad", "A&B", "Lead" }));
    EXPECT_EQ (activeFlags (list), "000");
    EXPECT_FALSE (list.getEditButton().isVisible()) << "no preset loaded";
    EXPECT_EQ (list.getEditButton().getButtonText(), "Edit Tags");

    list.presetChanged (f.preset);
    EXPECT_EQ (activeFlags (list), "110");
    EXPECT_TRUE (list.getEditButton().isVisible());

    // A folder, a file that does not exist and an empty File all have to count as no preset: the
    // flags are cleared and the edit button goes.
    for (const auto& other : { f.temp.dir, f.temp.dir.getChildFile ("missing.kvx"), juce::File() })
    {
        list.presetChanged (other);
        EXPECT_EQ (activeFlags (list), "000") << other.getFullPathName();
        EXPECT_FALSE (list.getEditButton().isVisible()) << other.getFullPathName();
    }

    // A new tag list arrives with the preset list: rebuilt, nothing selected, the filter kept.
    list.presetChanged (f.preset);
    // "Lead" is chosen at index 2 and then moves to index 0. The filter is kept by name, so
    // getSelectedTags() still holds it, while the newly built tag itself starts unselected.
    click (list.getTag (2));
    f.handler().setTagList ({ "Lead", "Pad" });
    list.presetListUpdated();
    EXPECT_EQ (tagNames (list), juce::StringArray ({ "Lead", "Pad" }));
    EXPECT_EQ (activeFlags (list), "01");
    EXPECT_FALSE (list.getTag (0)->selected);
    EXPECT_EQ (list.getSelectedTags(), juce::StringArray ({ "Lead" }));

    // A list made while a preset is loaded starts from it.
    f.handler().setCurrentlyLoadedFile (f.preset);
    // Nobody calls presetChanged() on this list; its constructor has to take the file from the
    // handler.
    TagList later (&f.mc, &f.browser);
    EXPECT_EQ (activeFlags (later), "01");
    EXPECT_TRUE (later.getEditButton().isVisible());
    EXPECT_EQ (later.getCurrentFile(), f.preset);
}

TEST (PresetBrowserComponents, ClicksOutsideEditModeSelectInClickOrder)
{
    TagFixture f;
    TagList list (&f.mc, &f.browser);
    RecordingListener a, b;
    list.addListener (&a);
    // Registered twice on purpose: the selections recorded below must still hold one entry per
    // click.
    list.addListener (&a);
    {
        RecordingListener gone;
        // This listener is destroyed while still registered, so the clicks below must pass it over
        // instead of calling a dead object.
        list.addListener (&gone);
    }
    list.addListener (&b);

    const auto before = f.preset.loadFileAsString();
    // Marks the tag data as outdated, so the check after the first click can show that the click
    // itself caused the rebuild.
    f.handler().getTagDataBase().setDirty();

    click (list.getTag (2));
    EXPECT_FALSE (f.handler().getTagDataBase().isDirty()) << "rebuilt before the first filter";
    click (list.getTag (0));
    click (list.getTag (2));
    // The four clicks switch Lead on, Pad on, Lead off and A&B on. A newly selected tag goes to
    // the end, so the last filter is "Pad|A&B" in click order; the handler's order plays no part.
    click (list.getTag (1));

    EXPECT_EQ (a.selections, juce::StringArray ({ "Lead", "Lead|Pad", "Pad", "Pad|A&B" })) << "each listener once";
    EXPECT_EQ (b.selections, a.selections);
    EXPECT_TRUE (list.getTag (0)->selected);
    EXPECT_FALSE (list.getTag (2)->selected);
    EXPECT_EQ (f.preset.loadFileAsString(), before) << "the filter writes nothing";

    // One removal is enough although the listener was added twice. The next click deselects Pad,
    // which also counts as a change, so only the other listener goes from 4 to 5 entries.
    list.removeListener (&a);
    click (list.getTag (0));
    EXPECT_EQ (a.selections.size(), 4);
    EXPECT_EQ (b.selections.size(), 5);
}

TEST (PresetBrowserComponents, EditModeWritesTheLoadedFilesTagsAndBlinks)
{
    TagFixture f;
    TagList list (&f.mc, &f.browser);
    RecordingListener l;
    list.addListener (&l);
    list.presetChanged (f.preset);

    list.getEditButton().triggerClick();
    // triggerClick() posts its click as a message, so the message loop has to run before edit mode
    // can be checked.
    ScopedWindow::pump (30);
    ASSERT_TRUE (list.isEditMode());
    EXPECT_TRUE (list.getEditButton().getToggleState());
    EXPECT_TRUE (list.isTimerRunning());
    EXPECT_EQ (list.getTimerInterval(), 500);

    // The blink flips on each tick of the timer (ticks driven here, not waited for).
    EXPECT_FALSE (list.isBlinking());
    list.timerCallback();
    EXPECT_TRUE (list.isBlinking());
    list.timerCallback();
    EXPECT_FALSE (list.isBlinking());
    // A third tick leaves the blink on, so the last check of this test can show that leaving edit
    // mode clears it.
    list.timerCallback();

    click (list.getTag (2));
    EXPECT_EQ (PresetMetadata::readTags (f.preset), juce::StringArray ({ "Pad", "A&B", "Lead" }));
    EXPECT_EQ (activeFlags (list), "111");

    // A tag holding "&" survives repeated edits of the file.
    for (int i = 0; i < 4; ++i)
        click (list.getTag (1));
    // Four clicks take the tag off, on, off and on again. Each return appends it at the end, so it
    // moves behind Lead.
    EXPECT_EQ (PresetMetadata::readTags (f.preset), juce::StringArray ({ "Pad", "Lead", "A&B" }));
    // One rebuild request per written edit: one for Lead and four for A&B.
    EXPECT_EQ (l.rebuilds, 5);
    EXPECT_TRUE (l.selections.isEmpty()) << "edits are not filter changes";

    auto& db = f.handler().getTagDataBase();
    EXPECT_FALSE (db.isDirty());
    auto* entry = db.findEntry (f.preset);
    ASSERT_NE (entry, nullptr);
    EXPECT_TRUE (entry->tags.contains (juce::Identifier ("Lead"))) << "the tag data is rebuilt from the file";

    // Without an existing file nothing is written and nobody is told.
    const auto written = f.preset.loadFileAsString();
    // Edit mode is still on here, so these clicks would write if the list did not check the file.
    // The missing one must not be created either.
    for (const auto& none : { juce::File(), f.temp.dir, f.temp.dir.getChildFile ("missing.kvx") })
    {
        list.presetChanged (none);
        click (list.getTag (0));
    }
    EXPECT_EQ (f.preset.loadFileAsString(), written);
    EXPECT_FALSE (f.temp.dir.getChildFile ("missing.kvx").exists());
    EXPECT_EQ (l.rebuilds, 5);

    list.getEditButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_FALSE (list.isEditMode());
    EXPECT_FALSE (list.getEditButton().getToggleState());
    EXPECT_FALSE (list.isTimerRunning());
    EXPECT_FALSE (list.isBlinking()) << "cleared when edit mode ends";
}

TEST (PresetBrowserComponents, TagLayoutTable)
{
    TagFixture f;
    TagList list (&f.mc, &f.browser);
    const auto& font = f.browser.laf.font;
    // The text width is cut to whole pixels before 20 is added, so a share is at least 20 wide
    // even for an empty text.
    auto width = [&] (const juce::String& s) { return (int) font.getStringWidthFloat (s) + 20; };
    const int pad = width ("Pad"), amp = width ("A&B"), lead = width ("Lead");

    struct Case
    {
        const char* name;
        bool file;
        int w, h;
        juce::Rectangle<int> button;
        juce::Array<int> widths; // each tag's share of the row, before the inset of 5
    };

    // The button sits 3 pixels from the edges: 400 - 74 - 3 = 323, with a height of 30 - 6 = 24.
    // At width 60 it shrinks to 60 - 6 = 54 and leaves the tags nothing. At width 100 it starts at
    // 23, which leaves them 20, and the first tag uses that up.
    const Case cases[] = {
        { "wide, no file", false, 400, 30, {}, { pad, amp, lead } },
        { "wide, with file", true, 400, 30, { 323, 3, 74, 24 }, { pad, amp, lead } },
        { "narrow: the last tags get the rest, then nothing", false, pad + 7, 30, {}, { pad, 7, 0 } },
        { "button takes the whole width", true, 60, 30, { 3, 3, 54, 24 }, { 0, 0, 0 } },
        { "zero height", true, 100, 0, { 23, 3, 74, 0 }, { juce::jmin (pad, 20), juce::jmax (0, juce::jmin (amp, 20 - pad)), 0 } },
    };

    for (const auto& c : cases)
    {
        list.presetChanged (c.file ? f.preset : juce::File());
        list.setSize (c.w, c.h);
        // setSize() lays out only when the size changes. The first two cases are both 400 x 30 and
        // differ only in the file, so the layout is also called directly.
        list.resized();

        if (c.file)
        {
            EXPECT_EQ (list.getEditButton().getBounds(), c.button) << c.name;
        }

        int x = 0;
        for (int i = 0; i < 3; ++i)
        {
            const int share = juce::jmax (0, c.widths[i]);
            // The inset of 5 applies on each side and is clamped: a share of 7 gives width 0, not
            // -3. The next tag starts after the full share, not after the drawn width.
            const juce::Rectangle<int> expected (x + 5, 5, juce::jmax (0, share - 10), juce::jmax (0, c.h - 10));
            EXPECT_EQ (list.getTag (i)->getBounds(), expected) << c.name << " tag " << i;
            x += share;
        }
    }
}

TEST (PresetBrowserComponents, ScreenshotOfTheComponents)
{
    TagFixture f;
    auto& laf = f.browser.laf;
    laf.backgroundColour = juce::Colour (0xff2b2b2b);
    laf.textColour = juce::Colours::white.withAlpha (0.9f);
    laf.columnColour = juce::Colours::white;

    f.browser.setLookAndFeel (&laf); // as the browser installs its own
    juce::Image sheet (juce::Image::ARGB, 420, 400, true);
    juce::Graphics g (sheet);
    f.browser.setSize (420, 400);
    laf.drawPresetBrowserBackground (g, &f.browser);

    PresetBrowserSearchBar bar (&f.browser);
    f.browser.addAndMakeVisible (bar);
    bar.setBounds (10, 10, 300, 30);
    bar.inputLabel->setText ("Pad", juce::dontSendNotification);
    {
        const juce::Graphics::ScopedSaveState s (g);
        g.setOrigin (bar.getPosition());
        // Paints relative to the component's own top left corner, so the origin is moved to its
        // place first; the saved state puts it back for the next part.
        bar.paintEntireComponent (g, false);
    }

    TagList list (&f.mc, &f.browser);
    f.browser.addAndMakeVisible (list);
    list.presetChanged (f.preset);
    list.setBounds (10, 50, 400, 30);
    click (list.getTag (0));
    // The same list is drawn twice: first with Pad selected as a filter, then in edit mode with
    // the blink switched on by a tick called by hand.
    for (const int y : { 50, 90 })
    {
        if (y == 90)
        {
            list.getEditButton().triggerClick();
            ScopedWindow::pump (30);
            list.timerCallback();
        }
        const juce::Graphics::ScopedSaveState s (g);
        g.setOrigin ({ 10, y });
        list.paintEntireComponent (g, false);
    }

    {
        const juce::Graphics::ScopedSaveState s (g);
        g.setOrigin ({ 10, 130 });
        laf.drawPresetBrowserColumnBackground (g, { 0, 0, 150, 90 }, {});
        const char* rows[] = { "Selected", "Plain", "Delete me" };
        for (int i = 0; i < 3; ++i)
        {
            const juce::Graphics::ScopedSaveState r (g);
            g.setOrigin ({ 0, i * 28 });
            laf.drawPresetBrowserListItem (g, 1, i, rows[i], { 0, 0, 150, i == 2 ? 26 : 28 }, i == 0, i == 2);
        }
    }

    {
        const juce::Graphics::ScopedSaveState s (g);
        // Limits the dialog's drawing to the area right of the rows, so that nothing it paints can
        // cover the parts already on the sheet.
        g.reduceClipRegion (170, 130, 240, 260);
        laf.drawPresetBrowserDialog (g, { 230, 250, 120, 40 }, { 240, 300, 100, 24 }, "Rename", "Enter the new name");
    }

    const auto file = test::screenshotFile ("preset_browser_components");
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so without this a second run would add its
    // image behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    f.browser.removeChildComponent (&list);
    f.browser.removeChildComponent (&bar);
    // The look-and-feel is a member of the browser and is destroyed before its Component base, so
    // it has to be taken off while both still exist.
    f.browser.setLookAndFeel (nullptr);
}
} // namespace presetBrowserComponentsTest
