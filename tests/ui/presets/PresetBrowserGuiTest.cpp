// The preset browser through JUCE's component API over a three-level preset tree in a temporary
// home, with a running product: choosing a bank, a category and a preset loads it and shows its
// notes, loads from elsewhere follow, the layout, the flat result view, saving over the loaded
// preset, renaming and deleting, the "More" menu, expansions, the options' colours, destruction
// while notifications are pending, and a screenshot.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/JobThread.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/presets/RecordingBrowser.h"

#include "expansions/Expansion.h"
#include "expansions/ExpansionHandler.h"
#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/presets/PresetMetadata.h"
#include "frontend/presets/UserPresetFiles.h"
#include "frontend/presets/UserPresetHandler.h"
#include "pools/PoolFileHandler.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "ui/presets/PresetBrowser.h"
#include "vq_core/util/DeviceType.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

namespace presetBrowserTest
{
using namespace ovra;
using ovra::test::ScopedHome;
using ovra::test::ScopedWindow;
using ovra::test::presetText;
using ovra::test::writeFile;
using Handler = MainController::UserPresetHandler;

/** Answers yes/no questions as told and records their titles. */
struct Answers : public ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int) override { messages.add (title + "|" + text); }
    bool askYesNo (const juce::String& title, const juce::String&, int) override
    {
        questions.add (title);
        return yes;
    }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    bool yes = true;
    juce::StringArray questions, messages;
};

struct PresetLog : public Handler::Listener
{
    void presetChanged (const juce::File& f) override { changed.add (f); }
    void presetListUpdated() override {}
    juce::Array<juce::File> changed;
};

/** A left click at the middle of a row, as JUCE delivers it to the list model. */
void clickRow (PresetBrowserColumn& c, int row)
{
    auto& lb = c.getListBox();
    lb.updateContent();
    auto* comp = lb.getComponentForRowNumber (row);
    juce::Component& target = comp != nullptr ? *comp : (juce::Component&) lb;
    const juce::Point<float> p (5.0f, 5.0f);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                              juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, p, now, 1, false);
    lb.selectRow (row);
    c.getModel().listBoxItemClicked (row, e);
}

int rowOf (PresetBrowserColumn& c, const juce::File& f)
{
    c.getModel().getNumRows();
    return c.getModel().getEntries().indexOf (f);
}

struct Fixture
{
    Fixture()
    {
        // Only this tree: the product's factory presets are not part of these checks.
        root.deleteRecursively();
        writeFile (root.getChildFile ("Bank1/Cat1/a.kvx"), presetText ("Pad", "Alpha notes"));
        writeFile (root.getChildFile ("Bank1/Cat1/b.kvx"), presetText ("Lead", "Beta notes"));
        writeFile (root.getChildFile ("Bank1/Cat2/c.kvx"), presetText ({}, "Gamma"));
        writeFile (root.getChildFile ("Bank2/Cat3/d.kvx"), presetText ("Pad", "Delta"));
        handler().setTagList ({ "Pad", "Lead" });
        handler().addListener (&log);
    }

    ~Fixture()
    {
        handler().removeListener (&log);
        currentDeviceType.store (0);
    }

    Handler& handler() { return p->getUserPresetHandler(); }

    std::unique_ptr<PresetBrowser> makeBrowser()
    {
        auto b = std::make_unique<PresetBrowser> (p.get(), 810, 500);
        b->setSize (810, 500);
        return b;
    }

    ScopedHome home;
    std::unique_ptr<FrontendProcessor> p { createFrontendProcessorFromEmbeddedData() };
    Answers answers;
    ModalDialogs::ScopedHandler seam { answers };
    juce::File root = Handler::getUserPresetRoot();
    PresetLog log;
};

TEST (PresetBrowser, ChoosingLoadsShowsNotesAndFollowsLoadsFromElsewhere)
{
    Fixture f;
    auto b = f.makeBrowser();
    ScopedWindow window (*b, 810, 500);
    ScopedWindow::pump (30);
    EXPECT_EQ (b->getName(), "Preset Browser");
    EXPECT_EQ (b->getRootFile(), f.root);
    EXPECT_EQ (b->getAllPresets().size(), 4);
    EXPECT_EQ (b->getCurrentlyLoadedPreset(), -1);

    auto& banks = b->getBankColumn();
    auto& categories = b->getCategoryColumn();
    auto& presets = b->getPresetColumn();

    clickRow (banks, rowOf (banks, f.root.getChildFile ("Bank1")));
    EXPECT_EQ (categories.getCurrentRoot(), f.root.getChildFile ("Bank1"));
    ASSERT_EQ (categories.getModel().getNumRows(), 2);

    clickRow (categories, rowOf (categories, f.root.getChildFile ("Bank1/Cat1")));
    EXPECT_EQ (presets.getCurrentRoot(), f.root.getChildFile ("Bank1/Cat1"));
    ASSERT_EQ (presets.getModel().getNumRows(), 2);

    const auto a = f.root.getChildFile ("Bank1/Cat1/a.kvx");
    clickRow (presets, rowOf (presets, a));
    ScopedWindow::pump (100);
    EXPECT_EQ (f.handler().getCurrentlyLoadedFile(), a);
    EXPECT_TRUE (f.log.changed.contains (a)) << "the handler told its listeners";
    EXPECT_EQ (b->getNoteLabel().getText(), "Alpha notes");
    EXPECT_EQ (b->getAllPresets()[b->getCurrentlyLoadedPreset()], a);

    // Typed notes go into the loaded file.
    b->getNoteLabel().setText ("Typed here", juce::sendNotificationSync);
    EXPECT_EQ (PresetMetadata::readNotes (a), "Typed here");

    // A load from elsewhere (the interface script) selects its bank, category and row, and
    // notes then go into that preset.
    const auto d = f.root.getChildFile ("Bank2/Cat3/d.kvx");
    auto* script = f.p->getFrontInterfaceProcessor();
    ASSERT_NE (script, nullptr);
    // The engine loads presets only once the first audio block has run; blocks come from a
    // thread of their own, as a host's do.
    test::JobThread audio ("audio");
    auto block = [&]
    {
        audio.call ([&]
                    {
                        juce::AudioBuffer<float> buffer (juce::jmax (2, f.p->getTotalNumOutputChannels()), 512);
                        juce::MidiBuffer midi;
                        f.p->processBlock (buffer, midi);
                    });
    };
    f.p->prepareToPlay (44100.0, 512);
    block();
    ASSERT_TRUE (f.p->getKillStateHandler().isInitialised());
    {
        const LockHelpers::SafeLock sl (f.p.get(), LockHelpers::ScriptLock);
        ASSERT_TRUE (script->getScriptEngine()->execute ("Engine.loadUserPreset(\"Bank2/Cat3/d\");", false).wasOk());
    }
    // The load waits for the audio thread to have silenced the voices: blocks keep coming.
    for (int i = 0; i < 200 && ! f.log.changed.contains (d); ++i)
    {
        block();
        ScopedWindow::pump (10);
    }
    ASSERT_EQ (f.handler().getCurrentlyLoadedFile(), d) << "initialised: " << f.p->getKillStateHandler().isInitialised();
    ScopedWindow::pump (100);
    EXPECT_EQ (b->getAllPresets()[b->getCurrentlyLoadedPreset()], d);
    EXPECT_EQ (banks.getListBox().getSelectedRow(), rowOf (banks, f.root.getChildFile ("Bank2")));
    EXPECT_EQ (categories.getCurrentRoot(), f.root.getChildFile ("Bank2"));
    EXPECT_EQ (categories.getListBox().getSelectedRow(), rowOf (categories, f.root.getChildFile ("Bank2/Cat3")));
    EXPECT_EQ (presets.getCurrentRoot(), f.root.getChildFile ("Bank2/Cat3"));
    EXPECT_EQ (presets.getListBox().getSelectedRow(), rowOf (presets, d));
    EXPECT_EQ (b->getNoteLabel().getText(), "Delta");
    b->getNoteLabel().setText ("Later", juce::sendNotificationSync);
    EXPECT_EQ (PresetMetadata::readNotes (d), "Later");
    EXPECT_EQ (PresetMetadata::readNotes (a), "Typed here");
}

TEST (PresetBrowser, LayoutTable)
{
    Fixture f;
    auto b = f.makeBrowser();
    using R = juce::Rectangle<int>;

    struct Case
    {
        int w, h;
        bool close;
        juce::Array<juce::var> ratios;
        R save, manage, favorite, search, notes, tags, bank, category, preset;
    };
    // The tag list holds two tags, so it takes its strip; notes are shown.
    const Case cases[] = {
        { 810, 500, false, {}, { 707, 6, 100, 30 }, { 3, 6, 100, 30 }, { 103, 6, 30, 30 }, { 143, 6, 564, 30 }, { 6, 45, 798, 30 },
          { 3, 80, 804, 30 }, { 5, 112, 266, 383 }, { 275, 112, 266, 383 }, { 545, 112, 260, 383 } },
        { 400, 300, false, {}, { 297, 6, 100, 30 }, { 3, 6, 100, 30 }, { 103, 6, 30, 30 }, { 143, 6, 154, 30 }, { 6, 45, 388, 30 },
          { 3, 80, 394, 30 }, { 5, 112, 129, 183 }, { 138, 112, 129, 183 }, { 271, 112, 124, 183 } },
        { 810, 500, true, {}, { 707, 35, 100, 30 }, { 3, 35, 100, 30 }, {}, { 103, 35, 604, 30 }, { 6, 75, 798, 30 },
          { 3, 110, 804, 30 }, { 5, 142, 266, 353 }, { 275, 142, 266, 353 }, { 545, 142, 260, 353 } },
        // Three ratios: 0.5 W, 0.25 W and a ratio above 1 that counts as 1 but gets what is left.
        { 400, 300, false, { 0.5, 0.25, 7.0 }, { 297, 6, 100, 30 }, { 3, 6, 100, 30 }, { 103, 6, 30, 30 }, { 143, 6, 154, 30 },
          { 6, 45, 388, 30 }, { 3, 80, 394, 30 }, { 5, 112, 196, 183 }, { 205, 112, 96, 183 }, { 305, 112, 90, 183 } },
        // The wrong count: equal widths.
        { 400, 300, false, { 0.5, 0.5 }, { 297, 6, 100, 30 }, { 3, 6, 100, 30 }, { 103, 6, 30, 30 }, { 143, 6, 154, 30 }, { 6, 45, 388, 30 },
          { 3, 80, 394, 30 }, { 5, 112, 129, 183 }, { 138, 112, 129, 183 }, { 271, 112, 124, 183 } },
        // The first ratio takes everything: the later columns have no width.
        { 400, 300, false, { 1.0, 0.5, -3.0 }, { 297, 6, 100, 30 }, { 3, 6, 100, 30 }, { 103, 6, 30, 30 }, { 143, 6, 154, 30 },
          { 6, 45, 388, 30 }, { 3, 80, 394, 30 }, { 5, 112, 390, 183 }, { 399, 112, 0, 183 }, { 399, 112, 0, 183 } },
    };

    for (const auto& c : cases)
    {
        PresetBrowser::Options o;
        o.columnWidthRatios = c.ratios;
        b->setOptions (o);
        b->getCloseButton().setVisible (c.close);
        b->setSize (c.w, c.h);
        b->resized();
        const auto name = juce::String (c.w) + "x" + juce::String (c.h) + (c.close ? " close" : "") + " ratios "
                          + juce::String (c.ratios.size());
        EXPECT_EQ (b->getSaveButton().getBounds(), c.save) << name;
        EXPECT_EQ (b->getManageButton().getBounds(), c.manage) << name;
        if (! c.close)
            EXPECT_EQ (b->getFavoriteButton().getBounds(), c.favorite) << name;
        else
            EXPECT_EQ (b->getCloseButton().getBounds(), R (c.w - 35, 5, 20, 20)) << name;
        EXPECT_EQ (b->getSearchBar().getBounds(), c.search) << name;
        EXPECT_EQ (b->getNoteLabel().getBounds(), c.notes) << name;
        EXPECT_EQ (b->getTagList().getBounds(), c.tags) << name;
        EXPECT_EQ (b->getBankColumn().getBounds(), c.bank) << name;
        EXPECT_EQ (b->getCategoryColumn().getBounds(), c.category) << name;
        EXPECT_EQ (b->getPresetColumn().getBounds(), c.preset) << name;
        EXPECT_EQ (b->getModalWindow()->getBounds(), b->getLocalBounds()) << name;
    }
    b->getCloseButton().setVisible (false);

    // Hidden notes give their strip to the lists; hostile sizes give empty, never negative, bounds.
    PresetBrowser::Options o;
    o.showNotesLabel = false;
    o.columnWidthRatios = { std::numeric_limits<double>::quiet_NaN(), 1e30, "x" };
    b->setOptions (o);
    b->setSize (400, 300);
    b->resized();
    EXPECT_FALSE (b->getNoteLabel().isVisible());
    EXPECT_EQ (b->getTagList().getBounds(), R (3, 40, 394, 30));
    EXPECT_EQ (b->getBankColumn().getBounds(), R (5, 72, 0, 223)) << "NaN counts as 0";
    EXPECT_EQ (b->getCategoryColumn().getBounds(), R (5, 72, 390, 223)) << "1e30 counts as 1";
    b->setSize (0, 0);
    b->resized();
    for (auto* c : { &b->getBankColumn(), &b->getCategoryColumn(), &b->getPresetColumn() })
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);

    // The number of columns is clamped; with one, the preset column lists every preset
    // recursively and selects the loaded one.
    b->setSize (810, 500);
    const auto c = f.root.getChildFile ("Bank1/Cat2/c.kvx");
    loadUserPreset (f.p->getMainSynthChain(), c);
    ScopedWindow::pump (100);
    struct Columns
    {
        int asked, got;
    };
    for (const auto& n : { Columns { 0, 1 }, Columns { 5, 3 }, Columns { 2, 2 }, Columns { -7, 1 } })
    {
        PresetBrowser::Options opts;
        opts.numColumns = n.asked;
        b->setOptions (opts);
        EXPECT_EQ (b->getNumColumns(), n.got) << n.asked;
        EXPECT_EQ (b->getBankColumn().isVisible(), n.got > 1) << n.asked;
        EXPECT_EQ (b->getCategoryColumn().isVisible(), n.got > 2) << n.asked;
    }
    auto& presets = b->getPresetColumn();
    EXPECT_EQ (presets.getCurrentRoot(), f.root);
    EXPECT_EQ (presets.getModel().getNumRows(), 4);
    EXPECT_EQ (presets.getListBox().getSelectedRow(), rowOf (presets, c));
    EXPECT_EQ (presets.getBounds(), R (5, 112, 800, 383)) << "one column takes the width";
}

TEST (PresetBrowser, SearchTagsAndFavouritesShowOnlyResults)
{
    Fixture f;
    auto b = f.makeBrowser();
    ScopedWindow window (*b, 810, 500);
    auto& search = *b->getSearchBar().inputLabel;
    auto hidden = [&] { return ! b->getBankColumn().isVisible() && ! b->getCategoryColumn().isVisible(); };
    auto shown = [&] { return b->getBankColumn().isVisible() && b->getCategoryColumn().isVisible(); };

    ASSERT_TRUE (shown());
    search.setText ("a", juce::sendNotificationSync);
    EXPECT_TRUE (hidden());
    EXPECT_EQ (b->getCurrentWildcard(), "*a*");
    EXPECT_TRUE (b->getPresetColumn().isResultBar);

    // A tag keeps the view when the text goes; the wildcard goes back to "*".
    b->getTagList().toggleTag (b->getTagList().getTag (0));
    search.setText ({}, juce::sendNotificationSync);
    EXPECT_TRUE (hidden());
    EXPECT_EQ (b->getCurrentWildcard(), "*");

    // The favourites toggle keeps it when the tag goes; switching it off brings the columns back.
    b->getFavoriteButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_TRUE (b->getFavoriteButton().getToggleState());
    EXPECT_TRUE (b->getPresetColumn().getModel().showFavoritesOnly);
    b->getTagList().toggleTag (b->getTagList().getTag (0));
    EXPECT_TRUE (hidden());
    b->getFavoriteButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_TRUE (shown());
    EXPECT_FALSE (b->getPresetColumn().isResultBar);
    EXPECT_FALSE (b->isShowingOnlyResults());
}

TEST (PresetBrowser, SavingRenamingAndDeleting)
{
    Fixture f;
    auto b = f.makeBrowser();
    ScopedWindow window (*b, 810, 500);
    auto& modal = *b->getModalWindow();
    const auto a = f.root.getChildFile ("Bank1/Cat1/a.kvx");

    // Every save writes a temporary file of its own; none may stay behind.
    const auto temporaries = [&a]
    {
        int n = 0;
        for (const auto& file : a.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
            n += PresetBrowser::ModalWindow::isTemporaryFile (file) ? 1 : 0;
        return n;
    };

    // Without a loaded preset, nothing happens.
    b->getSaveButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_FALSE (modal.isVisible());
    EXPECT_EQ (temporaries(), 0);

    // A marker that only the old file carries.
    writeFile (a, presetText ("Pad", "Alpha notes").replace ("<Content/>", "<Content marker=\"old\"/>"));
    loadUserPreset (f.p->getMainSynthChain(), a);
    ScopedWindow::pump (100);
    const auto original = a.loadFileAsString();
    ASSERT_TRUE (original.contains ("marker=\"old\""));

    // "NO" keeps the preset's bytes and removes the temporary file.
    b->getSaveButton().triggerClick();
    ScopedWindow::pump (30);
    ASSERT_TRUE (modal.isVisible());
    EXPECT_EQ (modal.getCurrentAction().action, PresetBrowser::ModalWindow::Replace);
    modal.getCancelButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_EQ (a.loadFileAsString(), original);
    EXPECT_EQ (temporaries(), 0);

    // "YES" writes the running state and keeps the notes and tags.
    b->getSaveButton().triggerClick();
    ScopedWindow::pump (30);
    modal.getOkButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_NE (a.loadFileAsString(), original);
    EXPECT_FALSE (a.loadFileAsString().contains ("marker=\"old\"")) << "the running state, not the old file";
    EXPECT_EQ (PresetMetadata::readNotes (a), "Alpha notes");
    EXPECT_EQ (PresetMetadata::readTags (a), juce::StringArray ({ "Pad" }));
    EXPECT_EQ (temporaries(), 0);
    EXPECT_TRUE (f.answers.questions.isEmpty());

    // A file left beside it under the old fixed temporary name (or any name) is never taken for
    // the new state: the save writes a file of its own, asks nothing else, and "YES" puts the
    // running state in place.
    const auto stale = a.getSiblingFile ("tempFileBeforeMove.kvx");
    writeFile (stale, presetText ("Stale", "stale notes").replace ("<Content/>", "<Content marker=\"stale\"/>"));
    writeFile (a, original);
    f.answers.yes = false; // "NO" to any "Confirm overwrite" of the stale file, then "YES" to Replace
    b->getSaveButton().triggerClick();
    ScopedWindow::pump (30);
    f.answers.yes = true;
    EXPECT_TRUE (f.answers.questions.isEmpty()) << f.answers.questions.joinIntoString (", ");
    EXPECT_NE (modal.getCurrentAction().oldFile, stale);
    modal.getOkButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_FALSE (a.loadFileAsString().contains ("marker=\"stale\"")) << "the stale file replaced the preset";
    EXPECT_FALSE (a.loadFileAsString().contains ("marker=\"old\""));
    EXPECT_EQ (temporaries(), 0);
    stale.deleteFile();

    // Renaming renames the loaded preset, even when another row was edited.
    b->renameEntry (2, 1, "Renamed");
    const auto renamed = a.getSiblingFile ("Renamed.kvx");
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_FALSE (a.exists());
    EXPECT_EQ (f.handler().getCurrentlyLoadedFile(), renamed);
    EXPECT_EQ (b->getAllPresets()[b->getCurrentlyLoadedPreset()], renamed);

    // A taken name asks to replace.
    b->renameEntry (2, 0, "b");
    EXPECT_EQ (modal.getCurrentAction().action, PresetBrowser::ModalWindow::Replace);
    EXPECT_EQ (modal.getCurrentAction().oldFile, renamed);
    EXPECT_EQ (modal.getCurrentAction().newFile, a.getSiblingFile ("b.kvx"));
    modal.getCancelButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_TRUE (renamed.existsAsFile());

    // Names that are not one path component are ignored, for presets, categories and banks.
    clickRow (b->getBankColumn(), rowOf (b->getBankColumn(), f.root.getChildFile ("Bank1")));
    for (const auto* bad : { "", "../x", "a/b", "..", "." })
        for (int column : { 2, 1, 0 })
            b->renameEntry (column, 0, bad);
    EXPECT_TRUE (renamed.existsAsFile());
    EXPECT_TRUE (f.root.getChildFile ("Bank1/Cat1").isDirectory());
    EXPECT_TRUE (f.root.getChildFile ("Bank1").isDirectory());
    EXPECT_FALSE (f.root.getChildFile ("x").exists());
    EXPECT_FALSE (f.root.getChildFile ("Bank1/x").exists());

    // A category and a bank: to a taken name nothing, to a free one moved.
    b->renameEntry (1, 0, "Cat2");
    EXPECT_TRUE (f.root.getChildFile ("Bank1/Cat1").isDirectory());
    b->renameEntry (1, 0, "Keys");
    EXPECT_TRUE (f.root.getChildFile ("Bank1/Keys/b.kvx").existsAsFile());
    b->renameEntry (0, 0, "Bank2");
    EXPECT_TRUE (f.root.getChildFile ("Bank1").isDirectory());
    b->renameEntry (0, 0, "Factory");
    EXPECT_TRUE (f.root.getChildFile ("Factory/Keys/b.kvx").existsAsFile());

    // Deleting a bank removes its folder and lists the banks again.
    const auto bank2 = f.root.getChildFile ("Bank2");
    b->openModalAction (PresetBrowser::ModalWindow::Delete, {}, bank2, 0, -1);
    modal.getOkButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_FALSE (bank2.exists());
    EXPECT_EQ (b->getBankColumn().getModel().getNumRows(), 1);
    EXPECT_EQ (b->getAllPresets().size(), 3);
}

TEST (PresetBrowser, NamesItCouldNotListAreRefusedWithAMessageAndFavouritesFollowARename)
{
    Fixture f;
    auto b = f.makeBrowser();
    ScopedWindow window (*b, 810, 500);
    auto& modal = *b->getModalWindow();
    const auto a = f.root.getChildFile ("Bank1/Cat1/a.kvx");
    loadUserPreset (f.p->getMainSynthChain(), a);
    ScopedWindow::pump (100);
    const auto filesBefore = f.root.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size();

    // Typed through the name prompt: refused, the user told why, no file made or renamed.
    const struct { const char* what; juce::String name; const char* reason; } names[] = {
        { "a leading dot", ".hidden", "begins with \".\"" },
        { "300 characters", juce::String::repeatedString ("n", 300), "bytes long" },
        { "a path", "x/y", "single name" },
    };

    for (const auto& c : names)
    {
        for (auto action : { PresetBrowser::ModalWindow::Rename, PresetBrowser::ModalWindow::Add })
        {
            f.answers.messages.clear();
            modal.addActionToStack (action, c.name, 2, 0);
            modal.getOkButton().triggerClick();
            ScopedWindow::pump (30);
            ASSERT_EQ (f.answers.messages.size(), 1) << c.what;
            EXPECT_TRUE (f.answers.messages[0].startsWith ("Invalid name|")) << f.answers.messages[0];
            EXPECT_TRUE (f.answers.messages[0].contains (c.reason)) << f.answers.messages[0];
        }

        EXPECT_TRUE (a.existsAsFile()) << c.what;
        EXPECT_EQ (f.root.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), filesBefore) << c.what;
    }

    // The longest name a file system takes is a preset the browser lists.
    const auto longest = juce::String::repeatedString ("n", UserPresetFiles::maxNameBytes);
    modal.addActionToStack (PresetBrowser::ModalWindow::Rename, longest, 2, 0);
    modal.getOkButton().triggerClick();
    ScopedWindow::pump (30);
    const auto renamedLong = a.getSiblingFile (longest + ".kvx");
    ASSERT_TRUE (renamedLong.existsAsFile());
    EXPECT_TRUE (b->getAllPresets().contains (renamedLong));

    // A favourite stays one when its preset, its category or its bank is renamed, and the
    // database on disk says so.
    const auto db = b->getFavoriteDatabase();
    PresetMetadata::setFavorite (db, renamedLong, true);
    b->renameEntry (2, 0, "Fav");
    const auto fav = a.getSiblingFile ("Fav.kvx");
    ASSERT_TRUE (fav.existsAsFile());
    EXPECT_TRUE (PresetMetadata::isFavorite (db, fav));
    writeFile (renamedLong, presetText ({}, "new one"));
    EXPECT_FALSE (PresetMetadata::isFavorite (db, renamedLong)) << "a new preset under the old name is no favourite";

    clickRow (b->getBankColumn(), rowOf (b->getBankColumn(), f.root.getChildFile ("Bank1")));
    clickRow (b->getCategoryColumn(), rowOf (b->getCategoryColumn(), f.root.getChildFile ("Bank1/Cat1")));
    b->renameEntry (1, rowOf (b->getCategoryColumn(), f.root.getChildFile ("Bank1/Cat1")), "Keys");
    const auto inKeys = f.root.getChildFile ("Bank1/Keys/Fav.kvx");
    ASSERT_TRUE (inKeys.existsAsFile());
    EXPECT_TRUE (PresetMetadata::isFavorite (db, inKeys));

    b->renameEntry (0, 0, "Factory");
    const auto inFactory = f.root.getChildFile ("Factory/Keys/Fav.kvx");
    ASSERT_TRUE (inFactory.existsAsFile());
    EXPECT_TRUE (PresetMetadata::isFavorite (db, inFactory));

    const auto stored = PresetMetadata::loadFavoriteDatabase (f.root);
    EXPECT_TRUE (PresetMetadata::isFavorite (stored.data, inFactory)) << "the database file follows too";
}

TEST (PresetBrowser, MoreMenuByDeviceType)
{
    Fixture f;
    auto b = f.makeBrowser();

    auto items = [&]
    {
        juce::StringArray s;
        const auto menu = b->createManageMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            s.add (item.isSeparator ? juce::String ("-") : juce::String (item.itemID) + ":" + item.text + (item.isEnabled ? "" : " (off)"));
        }
        return s.joinIntoString ("|");
    };

    EXPECT_EQ (items(), "1:BROWSE FOLDER|-");
    currentDeviceType.store (1);
    EXPECT_EQ (items(), "8:You have to select a category for import / export (off)");
    clickRow (b->getBankColumn(), rowOf (b->getBankColumn(), f.root.getChildFile ("Bank1")));
    clickRow (b->getCategoryColumn(), rowOf (b->getCategoryColumn(), f.root.getChildFile ("Bank1/Cat1")));
    EXPECT_EQ (items(), "2:Import presets in Cat1 from Clipboard|4:Export presets in Cat1 to Clipboard");
}

TEST (PresetBrowser, ExpansionsKeepTheDatabaseAtTheDefaultRoot)
{
    Fixture f;
    auto& handler = f.p->getExpansionHandler();
    for (const auto* name : { "Strings", "Brass" })
    {
        const auto folder = handler.getExpansionFolder().getChildFile (name);
        writeFile (folder.getChildFile ("expansion_info.xml"), juce::String ("<ExpansionInfo Name=\"") + name + "\"/>");
        writeFile (folder.getChildFile ("UserPresets/B/C/" + juce::String (name) + ".kvx"), presetText ({}, name));
    }
    handler.setExpansionsEnabled (true);
    handler.setCreateFunction ([mc = f.p.get()] (const juce::File& folder) { return std::make_unique<Expansion> (mc, folder); });
    handler.createNewExpansions();
    ASSERT_EQ (handler.getNumExpansions(), 2);
    auto* strings = handler.getExpansionFromName ("Strings");
    ASSERT_NE (strings, nullptr);

    const auto db = f.root.getChildFile (PresetMetadata::databaseFileName);
    {
        auto b = f.makeBrowser();
        PresetBrowser::Options o;
        o.showExpansions = true;
        b->setOptions (o);
        ASSERT_NE (b->getExpansionColumn(), nullptr);
        EXPECT_EQ (b->getExpansionColumn()->getModel().getNumRows(), 2);
        EXPECT_EQ (b->getBankColumn().getBounds().getX(), 3 + 202 + 2) << "four columns of 810 / 4, rounded half to even";

        // Choosing an expansion browses its user-preset folder; choosing a preset there makes
        // the expansion current at once.
        auto& ex = *b->getExpansionColumn();
        clickRow (ex, rowOf (ex, strings->getRootFolder()));
        EXPECT_EQ (b->getRootFile(), strings->getSubDirectory (PoolFileHandler::UserPresets));
        EXPECT_EQ (b->getAllPresets().size(), 1);
        EXPECT_EQ (b->getBankColumn().getModel().getNumRows(), 1);
        clickRow (b->getBankColumn(), 0);
        clickRow (b->getCategoryColumn(), 0);
        ASSERT_EQ (b->getPresetColumn().getModel().getNumRows(), 1);
        const auto preset = b->getPresetColumn().getModel().getFileForIndex (0);
        PresetMetadata::setFavorite (b->getFavoriteDatabase(), preset, true);
        clickRow (b->getPresetColumn(), 0);
        EXPECT_EQ (handler.getCurrentExpansion(), strings) << "synchronously";
        EXPECT_EQ (b->getNoteLabel().getText(), "Strings");

        // The favourites-only view still finds it: the new models share the database.
        b->getFavoriteButton().triggerClick();
        ScopedWindow::pump (30);
        EXPECT_TRUE (b->getPresetColumn().getModel().showFavoritesOnly);
        EXPECT_EQ (b->getPresetColumn().getModel().getNumRows(), 1);
        b->getFavoriteButton().triggerClick();
        ScopedWindow::pump (30);

        // The options again, as the panel sets them on every layout: a new column, same root.
        b->setOptions (o);
        EXPECT_EQ (b->getRootFile(), strings->getSubDirectory (PoolFileHandler::UserPresets));
        ScopedWindow::pump (50);
    }
    EXPECT_TRUE (db.existsAsFile());
    EXPECT_TRUE (db.loadFileAsString().contains ("Favorite"));
    EXPECT_FALSE (strings->getSubDirectory (PoolFileHandler::UserPresets).getChildFile (PresetMetadata::databaseFileName).exists());
    EXPECT_FALSE (strings->getRootFolder().getChildFile (PresetMetadata::databaseFileName).exists());

    // A browser made while the expansion is current browses its user-preset folder too.
    auto b = f.makeBrowser();
    EXPECT_EQ (b->getRootFile(), strings->getSubDirectory (PoolFileHandler::UserPresets));
    EXPECT_EQ (b->getDefaultRoot(), f.root);
    EXPECT_EQ (b->getBankColumn().getModel().getNumRows(), 1);
}

TEST (PresetBrowser, OptionColours)
{
    Fixture f;
    auto b = f.makeBrowser();
    EXPECT_FALSE (b->isOpaque());

    PresetBrowser::Options o;
    o.bgColour = juce::Colour (0xff202020);
    o.itemColour2 = juce::Colour (0xff40c080);
    b->setOptions (o);
    EXPECT_TRUE (b->isOpaque());

    // Painted by the background drawing: the top is the background colour, not black.
    juce::Image img (juce::Image::ARGB, 810, 500, true);
    {
        juce::Graphics g (img);
        b->paintEntireComponent (g, true);
    }
    EXPECT_EQ (img.getPixelAt (400, 1).getAlpha(), 255);
    EXPECT_NE (img.getPixelAt (400, 1), img.getPixelAt (400, 498)) << "a gradient";

    o.bgColour = juce::Colour (0xfe202020);
    b->setOptions (o);
    EXPECT_FALSE (b->isOpaque());

    // The heart's colours: normal at alpha 0xb3, over at half brightness, down at the
    // complementary hue.
    const auto c = o.itemColour2;
    juce::ShapeButton reference ("r", c.withAlpha ((juce::uint8) 0xb3),
                                 juce::Colour::fromHSV (c.getHue(), c.getSaturation(), c.getBrightness() * 0.5f, 1.0f),
                                 juce::Colour::fromHSV (std::fmod (c.getHue() + 0.5f, 1.0f), c.getSaturation(), c.getBrightness(), 1.0f));
    juce::Path square;
    square.addRectangle (0, 0, 10, 10);
    auto& heart = b->getFavoriteButton();
    struct State
    {
        bool over, down;
    };
    for (const auto& s : { State { false, false }, State { true, false }, State { true, true } })
    {
        juce::Image mine (juce::Image::ARGB, 10, 10, true), theirs (juce::Image::ARGB, 10, 10, true);
        for (auto* btn : { &heart, &reference })
        {
            btn->setShape (square, true, false, false);
            btn->setSize (10, 10);
            juce::Graphics g (btn == &heart ? mine : theirs);
            btn->paintButton (g, s.over, s.down);
        }
        EXPECT_EQ (mine.getPixelAt (5, 5), theirs.getPixelAt (5, 5)) << s.over << s.down;
    }
    EXPECT_NE (juce::Colour::fromHSV (std::fmod (c.getHue() + 0.5f, 1.0f), c.getSaturation(), c.getBrightness(), 1.0f), c);
}

TEST (PresetBrowser, DestroyedWhileNotificationsArePendingAndScreenshot)
{
    Fixture f;
    {
        auto b = f.makeBrowser();
        PresetBrowser::Options o;
        o.bgColour = juce::Colour (0xff202020);
        o.itemColour1 = juce::Colour (0xff4aa3ff);
        o.itemColour2 = juce::Colour (0xffffa8a8);
        o.textColour = juce::Colours::white;
        o.font = juce::Font (14.0f);
        b->setOptions (o);
        ScopedWindow window (*b, 810, 500);
        const auto a = f.root.getChildFile ("Bank1/Cat1/a.kvx");
        clickRow (b->getBankColumn(), rowOf (b->getBankColumn(), f.root.getChildFile ("Bank1")));
        clickRow (b->getCategoryColumn(), rowOf (b->getCategoryColumn(), f.root.getChildFile ("Bank1/Cat1")));
        clickRow (b->getPresetColumn(), rowOf (b->getPresetColumn(), a));
        ScopedWindow::pump (150);
        EXPECT_EQ (b->getNoteLabel().getText(), "Alpha notes");

        const auto file = test::screenshotFile ("preset_browser");
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (window.saveScreenshot (file));
        EXPECT_GT (file.getSize(), 0);

        // Events posted, then the browser goes before they are delivered.
        loadUserPreset (f.p->getMainSynthChain(), f.root.getChildFile ("Bank2/Cat3/d.kvx"));
        f.handler().sendPresetListUpdated();
        f.p->getExpansionHandler().setCurrentExpansion (nullptr, juce::sendNotificationAsync);
    }
    ScopedWindow::pump (150);
    EXPECT_GE (f.log.changed.size(), 2);
}
} // namespace presetBrowserTest
