// The preset browser's modal window through JUCE's component API: titles and texts of each
// request, the stack answered last first, Return and Escape pressed through the X server, replacing a preset with its notes and tags
// kept (and a replacement that cannot happen), and a screenshot of the columns with the window
// open over them.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/RealKeyboard.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/presets/RecordingBrowser.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "frontend/presets/PresetMetadata.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/SafeFiles.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <linux/fs.h>
 #include <sys/ioctl.h>
 #include <sys/stat.h>
 #include <unistd.h>
// linux/fs.h defines BLOCK_SIZE, a name headers of later files in the same compile batch use.
#undef BLOCK_SIZE
#undef BLOCK_SIZE_BITS
#endif

namespace presetBrowserModalWindowTest
{
using namespace ovra;
using ovra::test::RealKeyboard;
using ovra::test::RecordingBrowser;
using ovra::test::ScopedTempDir;
using ovra::test::ScopedWindow;
using ovra::test::presetText;
using ovra::test::writeFile;
using Window = PresetBrowser::ModalWindow;

struct Messages : public ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int) override { shown.add (title + "|" + text); }
    bool askYesNo (const juce::String&, const juce::String&, int) override { return true; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::StringArray shown;
};

struct Fixture
{
    Fixture()
    {
        browser.setSize (400, 300);
        browser.modal->setBounds (browser.getLocalBounds());
    }

    Window& window() { return *browser.modal; }

    /** Presses the key on the window through the X server (the browser must be shown); whether
        the window took it. */
    bool press (const char* key)
    {
        const auto delivery = keyboard.press (window(), key);
        EXPECT_TRUE (delivery.arrived) << key;
        return delivery.consumed;
    }

    ScopedTempDir temp;
    Messages messages;
    ModalDialogs::ScopedHandler seam { messages };
    RecordingBrowser browser;
    RealKeyboard keyboard;
};

TEST (PresetBrowserModalWindow, TitlesAndTexts)
{
    Fixture f;
    auto& w = f.window();
    EXPECT_EQ (w.getTitleText(), "") << "idle";
    EXPECT_EQ (w.getMessageText(), "");
    EXPECT_FALSE (w.isVisible());

    const auto pads = f.temp.dir.getChildFile ("Pads");
    const auto target = f.temp.dir.getChildFile ("Pads/Keys/Warm Lead.kvx");

    struct Case
    {
        std::function<void()> push;
        const char* title;
        const char* text;
        bool nameField;
    };
    const Case cases[] = {
        { [&] { w.addActionToStack (Window::Rename, "Old", 2, 4); }, "Rename Quenthal Preset", "Enter Preset Name", true },
        { [&] { w.addActionToStack (Window::Add, "Create Folder", 1, -1); }, "Add new Category", "Enter Preset Name", true },
        { [&] { w.addActionToStack (Window::Add, "Create Folder", 5, -1); }, "Add new ", "Enter Preset Name", true },
        { [&] { w.confirmDelete (0, pads); }, "Delete Bank", "Delete File Pads?", false },
        { [&] { w.confirmDelete (2, target); }, "Delete Quenthal Preset", "Delete File Warm Lead?", false },
        { [&] { w.confirmReplacement (Window::createTemporaryFileFor (target), target); }, "Replace ", "Replace File Warm Lead!!", false },
    };

    for (const auto& c : cases)
    {
        c.push();
        EXPECT_EQ (w.getTitleText(), c.title);
        EXPECT_EQ (w.getMessageText(), c.text) << c.title;
        EXPECT_TRUE (w.isVisible()) << c.title;
        EXPECT_EQ (w.getInputLabel().isVisible(), c.nameField) << c.title;
    }

    EXPECT_EQ (w.getInputLabel().getText(), "Create Folder") << "the last text pushed";
    EXPECT_FALSE (w.getInputLabel().forwardEdits);

    // Layout: the field centred, the buttons below its ends, also while the field is hidden.
    w.setBounds (0, 0, 400, 300);
    EXPECT_EQ (w.getInputLabel().getBounds(), juce::Rectangle<int> (50, 135, 300, 30));
    EXPECT_EQ (w.getOkButton().getBounds(), juce::Rectangle<int> (50, 185, 100, 30));
    EXPECT_EQ (w.getCancelButton().getBounds(), juce::Rectangle<int> (250, 185, 100, 30));
    EXPECT_EQ (w.getOkButton().getButtonText(), "YES");
    EXPECT_EQ (w.getCancelButton().getButtonText(), "NO");
}

TEST (PresetBrowserModalWindow, RequestsAreAnsweredLastFirstAndByKeys)
{
    Fixture f;
    auto& w = f.window();
    ScopedWindow shown (f.browser, 400, 300);
    const auto pads = f.temp.dir.getChildFile ("Pads");

    w.addActionToStack (Window::Rename, "Pad One", 2, 3);
    w.confirmDelete (0, pads);
    EXPECT_EQ (w.getNumPendingActions(), 2);

    // Return answers "YES" though the name field is hidden; the rename then shows again.
    EXPECT_TRUE (f.press ("Return"));
    EXPECT_EQ (f.browser.takeLog(), "delete 0 Pads");
    EXPECT_EQ (w.getCurrentAction().action, Window::Rename);
    EXPECT_TRUE (w.getInputLabel().isVisible());
    EXPECT_TRUE (w.isVisible());

    w.getInputLabel().setText ("Pad Two", juce::dontSendNotification);
    w.getOkButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_EQ (f.browser.takeLog(), "rename 2 3 [Pad Two]");
    EXPECT_FALSE (w.isVisible()) << "nothing waits";

    // Other keys are not the window's; Escape answers "NO": nothing is carried out.
    w.confirmDelete (1, pads);
    EXPECT_FALSE (f.press ("x"));
    EXPECT_TRUE (w.isVisible());
    EXPECT_TRUE (f.press ("Escape"));
    EXPECT_EQ (f.browser.takeLog(), "");
    EXPECT_FALSE (w.isVisible());
    EXPECT_TRUE (pads.getParentDirectory().isDirectory());

    // A typed name that leaves the folder reaches the browser as no name at all.
    for (const auto* bad : { "../x", "a/b", "..", "" })
    {
        w.addActionToStack (Window::Rename, bad, 1, 0);
        w.getOkButton().triggerClick();
        ScopedWindow::pump (30);
        w.addActionToStack (Window::Add, bad, 0, -1);
        w.getOkButton().triggerClick();
        ScopedWindow::pump (30);
        EXPECT_EQ (f.browser.takeLog(), "rename 1 0 [], add 0 []") << bad;
    }

    // An add for a column that does not exist does nothing; a button without a request neither.
    w.addActionToStack (Window::Add, "Name", -1, -1);
    w.getOkButton().triggerClick();
    ScopedWindow::pump (30);
    w.getOkButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_EQ (f.browser.takeLog(), "");
}

/** A preset whose content tells it apart from the others. */
juce::String markedPreset (const juce::String& marker, const juce::String& tags = {})
{
    return presetText (tags).replace ("<Content/>", "<Content marker=\"" + marker + "\"/>");
}

/** A target preset with notes and tags, and the temporary save that would replace it. */
struct ReplaceFixture : public Fixture
{
    juce::File folder = temp.dir.getChildFile ("Bank/Cat");
    juce::File target = writeFile (folder.getChildFile ("Lead.kvx"), presetText ("Pad;Warm", "for the intro"));
    juce::File temporary = writeFile (PresetBrowserModalWindow::createTemporaryFileFor (target), markedPreset ("new state"));
    juce::String targetBytes = target.loadFileAsString();
    ScopedWindow shown { browser, 400, 300 };
};

TEST (PresetBrowserModalWindow, ReplaceKeepsNotesAndTagsAndAlwaysRemovesTheTemporaryFile)
{
    {
        ReplaceFixture f;
        f.window().confirmReplacement (f.temporary, f.target);
        EXPECT_TRUE (f.press ("Return"));
        EXPECT_FALSE (f.temporary.exists());
        EXPECT_TRUE (f.target.loadFileAsString().contains ("new state")) << "the new state is in place";
        EXPECT_EQ (PresetMetadata::readNotes (f.target), "for the intro");
        EXPECT_EQ (PresetMetadata::readTags (f.target), juce::StringArray ({ "Pad", "Warm" }));
        EXPECT_EQ (f.browser.takeLog(), "rebuild");
        EXPECT_TRUE (f.messages.shown.isEmpty());
    }
    {
        ReplaceFixture f;
        f.window().confirmReplacement (f.temporary, f.target);
        EXPECT_TRUE (f.press ("Escape"));
        EXPECT_FALSE (f.temporary.exists());
        EXPECT_EQ (f.target.loadFileAsString(), f.targetBytes);
        EXPECT_EQ (f.browser.takeLog(), "");
    }

    // A source of another name: "YES" leaves only the target, "NO" both files.
    for (const bool yes : { true, false })
    {
        ReplaceFixture f;
        const auto source = writeFile (f.folder.getChildFile ("Renamed.kvx"), markedPreset ("renamed", "Bass"));
        f.window().confirmReplacement (source, f.target);
        EXPECT_TRUE (f.press (yes ? "Return" : "Escape"));
        EXPECT_NE (source.exists(), yes);
        EXPECT_TRUE (f.target.existsAsFile());
        EXPECT_EQ (PresetMetadata::readTags (f.target), juce::StringArray ({ "Pad", "Warm" })) << "the target's tags either way";
        EXPECT_EQ (f.target.loadFileAsString().contains ("renamed"), yes);
    }

    // A temporary file that has gone: nothing to move, the old preset stays and the user is told.
    {
        ReplaceFixture f;
        f.temporary.deleteFile();
        f.window().confirmReplacement (f.temporary, f.target);
        EXPECT_TRUE (f.press ("Return"));
        EXPECT_EQ (f.target.loadFileAsString(), f.targetBytes);
        EXPECT_EQ (f.messages.shown, juce::StringArray ({ "The preset could not be replaced|" + f.target.getFullPathName() }));
        EXPECT_EQ (f.browser.takeLog(), "rebuild");
    }
}

#if JUCE_LINUX
/** Makes a folder refuse changes for its lifetime: read-only and, since a test may run as root,
    also immutable where the file system allows it. */
struct ScopedLockedFolder
{
    explicit ScopedLockedFolder (const juce::File& f) : folder (f)
    {
        ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
        fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            const int locked = flags | FS_IMMUTABLE_FL;
            immutable = ::ioctl (fd, FS_IOC_SETFLAGS, &locked) == 0;
            oldFlags = flags;
        }
    }

    ~ScopedLockedFolder()
    {
        if (immutable)
            ::ioctl (fd, FS_IOC_SETFLAGS, &oldFlags);
        if (fd >= 0)
            ::close (fd);
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    /** Whether this process really cannot change the folder. */
    bool refusesChanges() const
    {
        const auto probe = folder.getChildFile ("probe");
        if (probe.create().wasOk())
        {
            probe.deleteFile();
            return false;
        }
        return true;
    }

    juce::File folder;
    int fd = -1, oldFlags = 0;
    bool immutable = false;
};

TEST (PresetBrowserModalWindow, AReplaceThatCannotMoveLeavesTheTargetAndReports)
{
    ReplaceFixture f;
    {
        ScopedLockedFolder locked (f.folder);
        if (! locked.refusesChanges())
            GTEST_SKIP() << "this process may change a read-only folder";

        f.window().confirmReplacement (f.temporary, f.target);
        f.window().getOkButton().triggerClick();
        ScopedWindow::pump (30);

        EXPECT_EQ (f.target.loadFileAsString(), f.targetBytes) << "byte for byte";
        EXPECT_EQ (f.messages.shown, juce::StringArray ({ "The preset could not be replaced|" + f.target.getFullPathName() }));
        EXPECT_EQ (f.browser.takeLog(), "rebuild");
        EXPECT_FALSE (f.window().isVisible());
    }
    f.temporary.deleteFile();
}
#endif

TEST (PresetBrowserModalWindow, ScreenshotOfTheColumnsWithTheDialog)
{
    ScopedTempDir temp;
    const auto root = temp.dir.getChildFile ("Quenthal Presets");
    for (const auto* path : { "Factory/Keys/Grand.kvx", "Factory/Keys/Rhodes.kvx", "Factory/Pads/Glass.kvx", "User/Mine/First.kvx" })
        writeFile (root.getChildFile (path), presetText ("Pad"));

    test::TestMainController mc;
    RecordingBrowser browser;
    auto& laf = browser.laf;
    laf.backgroundColour = juce::Colour (0xff2b2b2b);
    laf.textColour = juce::Colours::white.withAlpha (0.9f);
    laf.columnColour = juce::Colour (0xff3a6ea5);
    laf.font = juce::Font (14.0f);

    std::unique_ptr<PresetBrowserColumn> columns[3];
    for (int i = 0; i < 3; ++i)
    {
        columns[i] = std::make_unique<PresetBrowserColumn> (&mc, &browser, i, root, &browser);
        browser.addAndMakeVisible (*columns[i]);
        columns[i]->setBounds (10 + i * 170, 10, 160, 400);
        columns[i]->update();
    }
    columns[2]->getModel().allowRecursiveSearch = true;
    columns[0]->setNewRootDirectory (root);
    columns[1]->setNewRootDirectory (root.getChildFile ("Factory"));
    columns[2]->setNewRootDirectory (root.getChildFile ("Factory/Keys"));
    columns[0]->setSelectedFile (root.getChildFile ("Factory"), juce::dontSendNotification);
    columns[1]->setSelectedFile (root.getChildFile ("Factory/Keys"), juce::dontSendNotification);
    columns[2]->setSelectedFile (root.getChildFile ("Factory/Keys/Rhodes.kvx"), juce::dontSendNotification);
    PresetMetadata::setFavorite (browser.database, root.getChildFile ("Factory/Keys/Grand.kvx"), true);
    for (auto& c : columns)
        c->updateButtonVisibility();

    browser.setSize (530, 420);
    browser.modal->setBounds (browser.getLocalBounds());
    browser.modal->toFront (false);
    ScopedWindow window (browser, 530, 420);
    browser.modal->addActionToStack (PresetBrowser::ModalWindow::Rename, "Rhodes", 2, 1);
    columns[2]->refreshList();
    ScopedWindow::pump (50);

    // The selected row of the preset column is drawn in the highlight colour under the dialog's
    // backdrop; the heart of the favourite shows beside its name.
    ASSERT_TRUE (browser.modal->isVisible());
    const auto file = test::screenshotFile ("preset_browser_columns");
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (window.saveScreenshot (file));
    EXPECT_GT (file.getSize(), 0);

    // The favourite's heart is in the picture: its row component carries a toggled heart.
    auto* heart = dynamic_cast<PresetBrowserColumn::ColumnListModel::FavoriteOverlay*> (columns[2]->getListBox().getComponentForRowNumber (0));
    ASSERT_NE (heart, nullptr);
    EXPECT_TRUE (heart->getButton().getToggleState());
    EXPECT_EQ (columns[2]->getListBox().getSelectedRow(), 1);
}
} // namespace presetBrowserModalWindowTest
