// The pool tables under Xvfb, driven by synthetic mouse events: one row per entry with its texts,
// the striped and selected rows by their pixels, the row menu and what its items do, the property
// sheet's markdown and its preview picture, drags (the reference as description, the preview or
// "Missing" picture), the double click into the focused code editor, the re-binding on expansion
// changes and the layout JSON of all four kinds.

#include "tests/pools/PoolTestHelpers.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include "expansions/ExpansionHandler.h"
#include "ui/floating_tiles/panels/ExternalFileTable.h"
#include "ui/floating_tiles/panels/FocusReportingCodeEditor.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "ui/menus/PopupMenus.h"
#include "pools/MissingImage.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace PoolTablesGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** Records the menus offered and answers with a queued id (0: dismissed). */
struct MenuAnswers : public PopupMenus::Handler
{
    int chooseItem (const juce::PopupMenu& menu, juce::Component*) override
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
        offered.add (texts);

        const auto id = answers.isEmpty() ? 0 : answers.removeAndReturn (0);
        return id;
    }

    juce::Array<juce::StringArray> offered;
    juce::Array<int> answers;
};

juce::String jsonOf (const juce::var& v)
{
    return juce::JSON::toString (v, true);
}

struct TableRig
{
    TableRig()
    {
        registerPanelTypes();
        root.setBounds (0, 0, 400, 300);
    }

    /** An audio file outside the project, loaded by its absolute path. */
    PoolReference addWave (const juce::String& name, int numSamples)
    {
        const auto file = writeWave (home.temp.dir.getChildFile ("Loose").getChildFile (name), 2, numSamples);
        const PoolReference r (&mc, file.getFullPathName(), PoolFileHandler::AudioFiles);
        EXPECT_TRUE (audioPool().loadFromReference (r, AudioSampleBufferPool::LoadNewStrong).get() != nullptr) << name;
        return r;
    }

    AudioSampleBufferPool& audioPool() { return mc.getMainFileHandler().getPoolCollection()->getAudioSampleBufferPool(); }

    ScopedHome home;
    AudioTestController mc { false };
    FloatingTile root { &mc, nullptr };
};

// ------------------------------------------------------------------------------------------ rows

TEST (PoolTables, OneRowPerEntryWithStripesAndTheSelectedOverlay)
{
    TableRig r;
    juce::Array<PoolReference> refs;
    for (int i = 0; i < 5; ++i)
        refs.add (r.addWave ("w" + juce::String (i) + ".wav", 1000 * (i + 1)));

    auto& table = buildPanel<AudioFilePoolTable> (r.root, R"({"Type": "AudioFilePool", "LayoutData": {"Folded": -1}})");
    ScopedWindow window (r.root, 400, 300);
    deliverPoolMessages();

    ASSERT_EQ (table.getNumRows(), 5);
    for (int i = 0; i < 5; ++i)
    {
        const auto texts = r.audioPool().getTableRowTexts (i);
        EXPECT_EQ (texts[0], refs[i].getReferenceString()) << i;
        EXPECT_TRUE (texts[1].endsWith (" kB")) << texts[1];
        EXPECT_EQ (texts[2], "1") << "the pool's strong list holds it";
    }

    // Row 3 selected: rows 1 and 3 striped, 3 with the dark overlay on top.
    table.getTable().selectRow (3);
    ScopedWindow::pump (50);
    // On an opaque ground, so that the blends below are plain colours.
    auto& list = table.getTable();
    juce::Image shot (juce::Image::RGB, list.getWidth(), list.getHeight(), true);
    {
        juce::Graphics g (shot);
        g.fillAll (juce::Colour (0xff202020));
        g.drawImageAt (list.createComponentSnapshot (list.getLocalBounds()), 0, 0);
    }
    const int x = list.getWidth() - 6; // right of every cell text
    auto at = [&] (int row) { return shot.getPixelAt (x, list.getRowPosition (row, true).getCentreY()); };

    // The expected colours, blended by hand from the plain row's colour.
    const auto plain = at (0);
    auto blend = [] (juce::Colour under, juce::Colour over) { return under.overlaidWith (over); };
    const auto striped = blend (plain, juce::Colours::white.withAlpha ((juce::uint8) 0x0c));
    const auto selectedStriped = blend (striped, juce::Colours::black.withAlpha ((juce::uint8) 0x44));

    auto expectNear = [] (juce::Colour got, juce::Colour expected, const char* what) {
        EXPECT_NEAR (got.getRed(), expected.getRed(), 2) << what;
        EXPECT_NEAR (got.getGreen(), expected.getGreen(), 2) << what;
        EXPECT_NEAR (got.getBlue(), expected.getBlue(), 2) << what;
    };
    expectNear (at (1), striped, "odd row");
    expectNear (at (2), plain, "even row");
    expectNear (at (3), selectedStriped, "selected odd row");
    EXPECT_NE (at (1).getARGB(), plain.getARGB()) << "the stripe shows";
    EXPECT_EQ (table.getLastSelectedRow(), 3);

    // The first column shows the reference text, shortened: some light text pixels in row 0.
    int light = 0;
    for (int px = 2; px < 60; ++px)
        light += shot.getPixelAt (px, list.getRowPosition (0, true).getCentreY()).getBrightness() > 0.6f ? 1 : 0;
    EXPECT_GT (light, 0) << "the reference is drawn";

    const auto png = screenshotFile ("pool-table-audio");
    png.getParentDirectory().createDirectory();
    EXPECT_TRUE (window.saveScreenshot (png));
}

TEST (PoolTables, TheRowMenuOffersItsFourItemsAndReloadKeepsTheRowsWhileAnAddedEntryRefreshesThem)
{
    TableRig r;
    for (int i = 0; i < 3; ++i)
        r.addWave ("w" + juce::String (i) + ".wav", 500);

    auto& table = buildPanel<AudioFilePoolTable> (r.root, R"({"Type": "AudioFilePool"})");
    ScopedWindow window (r.root, 400, 300);
    deliverPoolMessages();

    MenuAnswers menus;
    PopupMenus::ScopedHandler scope (menus);
    MouseDriver mouse (r.root);

    auto* row1 = table.getTable().getComponentForRowNumber (1);
    ASSERT_NE (row1, nullptr);

    // A left click opens nothing; a right click the menu, in this order.
    mouse.click (*row1, { 20, 5 });
    EXPECT_EQ (menus.offered.size(), 0);
    mouse.click (*row1, { 20, 5 }, true);
    ASSERT_EQ (menus.offered.size(), 1);
    EXPECT_EQ (menus.offered[0].joinIntoString ("|"), "1 Properties|2 Show in file manager|4 Reload File|3 Load all AudioFilePool into pool");

    // "Reload File" reads the entry again: the rows stay.
    const auto before = r.audioPool().getReferenceStrings();
    menus.answers.add (AudioFilePoolTable::reloadItem);
    mouse.click (*row1, { 20, 5 }, true);
    deliverPoolMessages();
    EXPECT_EQ (r.audioPool().getReferenceStrings(), before);
    EXPECT_EQ (table.getNumRows(), 3);

    // An entry added elsewhere shows up as a new row.
    r.addWave ("added.wav", 500);
    deliverPoolMessages();
    EXPECT_NE (table.getTable().getComponentForRowNumber (3), nullptr) << "the list was updated";

    // "Load all": the project's audio files replace the list.
    const auto folder = r.mc.getMainFileHandler().getSubDirectory (PoolFileHandler::AudioFiles);
    ASSERT_NE (folder, juce::File());
    writeWave (folder.getChildFile ("project.wav"), 1, 300);
    menus.answers.add (AudioFilePoolTable::loadAllItem);
    mouse.click (*row1, { 20, 5 }, true);
    deliverPoolMessages();
    ASSERT_EQ (table.getNumRows(), 1);
    EXPECT_TRUE (r.audioPool().getReferenceStrings()[0].contains ("project.wav"));

    // "Properties" opens the sheet of the clicked row in a call-out box.
    menus.answers.add (AudioFilePoolTable::propertiesItem);
    mouse.click (*table.getTable().getComponentForRowNumber (0), { 20, 5 }, true);
    ScopedWindow::pump (50);
    auto* sheet = dynamic_cast<AudioFilePoolTable::PreviewComponent*> (table.getLastPropertySheet());
    ASSERT_NE (sheet, nullptr);
    EXPECT_TRUE (sheet->getMarkdownText().contains ("project.wav"));
    EXPECT_EQ (sheet->getWidth(), 256);

    if (auto* box = dynamic_cast<juce::CallOutBox*> (sheet->getParentComponent()))
        box->dismiss();
    ScopedWindow::pump (100);
}

// -------------------------------------------------------------------------------- property sheet

TEST (PoolTables, ThePropertySheetListsFileReferenceHashMetadataAndPreview)
{
    TableRig r;
    auto& images = r.mc.getMainFileHandler().getPoolCollection()->getImagePool();
    const auto file = writePng (r.home.temp.dir.getChildFile ("pic.png"), 64, 32);
    const PoolReference ref (&r.mc, file.getFullPathName(), PoolFileHandler::Images);

    // A hand-made entry with hand-made metadata, so that neither the expected text nor the
    // entry's life depend on the pool.
    PoolEntry<juce::Image>::Ptr entry = new PoolEntry<juce::Image> (ref);
    entry->data = makeTestImage (64, 32);
    auto* meta = new juce::DynamicObject();
    meta->setProperty ("Width", 64);
    meta->setProperty ("Kind", "png");
    entry->additionalData = juce::var (meta);
    const juce::WeakReference<PoolEntry<juce::Image>> weak (entry.get());

    // The path stands in lines short enough for the sheet, broken after separators: joined
    // again they are the path.
    const auto text = ImagePoolTable::PreviewComponent::createMarkdownText (entry.get());
    const auto pathLines = juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("**File:**  \n", false, false)
                                                              .upToFirstOccurrenceOf ("  \n**Reference:**", false, false),
                                                          "\n", "");
    juce::String joined;
    for (const auto& line : pathLines)
    {
        EXPECT_LE (line.trimEnd().length(), 24) << line;
        joined << line.trimEnd();
    }
    EXPECT_EQ (joined, file.getFullPathName());
    EXPECT_GT (pathLines.size(), 1) << "a temporary folder's path is longer than a line";

    const juce::String expectedRest = "  \n**Reference:** `" + ref.getReferenceString()
                                      + "`  \n**Hashcode:** " + juce::String (ref.getHashCode()) + "  \n### Metadata  \n**Width**: 64  \n**Kind**: png  \n"
                                      + "### Preview  \n![preview](/images/preview)  \n";
    EXPECT_TRUE (text.startsWith ("### File  \n**File:**  \n")) << text;
    EXPECT_TRUE (text.endsWith (expectedRest)) << text;

    // An embedded entry names no file; a gone entry gives an empty sheet.
    PoolEntry<juce::Image> embedded (PoolReference (&images, "inner.png", PoolFileHandler::Images));
    EXPECT_TRUE (ImagePoolTable::PreviewComponent::createMarkdownText (&embedded).contains ("**File:** Embedded  \n"));
    EXPECT_EQ (ImagePoolTable::PreviewComponent::createMarkdownText (nullptr), "");

    // The sheet draws the entry's preview (the red ellipse of the test picture) below the text.
    ImagePoolTable::PreviewComponent sheet (weak);
    EXPECT_EQ (sheet.getWidth(), 256);
    EXPECT_GT (sheet.getHeight(), 100) << "text and preview";
    const auto shot = sheet.createComponentSnapshot (sheet.getLocalBounds());
    int red = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
        {
            const auto c = shot.getPixelAt (x, y);
            red += (c.getRed() > 200 && c.getGreen() < 60 && c.getAlpha() > 200) ? 1 : 0;
        }
    EXPECT_GT (red, 500) << "the preview picture";

    ImagePoolTable::PreviewComponent::TypedImageProvider provider (nullptr, weak);
    EXPECT_EQ (provider.getPriority(), 2);
    EXPECT_EQ (provider.getId(), juce::Identifier ("PoolPreviewImageProvider"));
    EXPECT_TRUE (provider.getImage (MarkdownLink(), 100.0f).isValid());

    // The sheet and its provider outlive the entry and then show nothing.
    entry = nullptr;
    EXPECT_FALSE (provider.getImage (MarkdownLink(), 100.0f).isValid());
    std::unique_ptr<MarkdownParser::ImageProvider> copy (provider.clone (nullptr));
    EXPECT_FALSE (copy->getImage (MarkdownLink(), 100.0f).isValid());
    sheet.createComponentSnapshot (sheet.getLocalBounds());
}

TEST (PoolTables, TheStatisticsStayReadableOnALightBackground)
{
    // On a light panel colour the statistics turn dark: their darkest pixel lies far below the
    // background's brightness. (The rows keep their light text on the list's own dark ground.)
    TableRig r;
    r.addWave ("w.wav", 1000);

    // A background that shows panel colours, as the scripted interface and the root popup are.
    struct LightBoard : public juce::Component, public FloatingTile::PanelColourBackground
    {
    } board;
    board.setSize (400, 300);
    board.addAndMakeVisible (r.root);
    auto& table = buildPanel<AudioFilePoolTable> (r.root, R"({"Type": "AudioFilePool", "ColourData": {"bgColour": "ffeeeeee"}})");
    ScopedWindow window (board, 400, 300);
    deliverPoolMessages();
    ScopedWindow::pump (50);

    const auto shot = r.root.createComponentSnapshot (r.root.getLocalBounds());
    const auto darkest = [&] (juce::Rectangle<int> area)
    {
        float d = 1.0f;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                d = juce::jmin (d, shot.getPixelAt (x, y).getPerceivedBrightness());
        return d;
    };

    // The strip above the list, left of the buttons: the light panel colour and the statistics.
    auto& list = table.getTable();
    const auto listTop = list.getY() + table.getY();
    const juce::Rectangle<int> strip (table.getX() + 2, table.getY(), 200, listTop - table.getY());
    ASSERT_GT (strip.getHeight(), 10);
    EXPECT_GT (shot.getPixelAt (strip.getX() + 150, strip.getY() + 2).getPerceivedBrightness(), 0.8f) << "the light panel colour";
    EXPECT_LT (darkest (strip), 0.45f) << "the statistics in dark letters";
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("pool-table-light")));
    board.removeChildComponent (&r.root);
}

// ----------------------------------------------------------------------------- drags and clicks

TEST (PoolTables, ARowDragsItsReferenceAndAMissingFileDragsTheMissingPicture)
{
    TableRig r;
    const auto ref = r.addWave ("drag.wav", 2000);
    const auto gone = r.addWave ("gone.wav", 2000);
    auto& table = buildPanel<AudioFilePoolTable> (r.root, R"({"Type": "AudioFilePool"})");
    ScopedWindow window (r.root, 400, 300);
    deliverPoolMessages();

    juce::SparseSet<int> rows;
    rows.addRange ({ 0, 1 });
    EXPECT_EQ (jsonOf (table.getDragSourceDescription (rows)), jsonOf (ref.toVar()));
    EXPECT_TRUE (table.getDragSourceDescription ({}).isVoid());

    // A synthetic drag of the first row carries the same description.
    MouseDriver mouse (r.root);
    auto* row0 = table.getTable().getComponentForRowNumber (0);
    ASSERT_NE (row0, nullptr);
    mouse.press (*row0, { 30, 5 });
    for (int i = 1; i <= 6; ++i)
        mouse.drag (*row0, { 30 + 10 * i, 5 + 8 * i });
    EXPECT_TRUE (table.isDragAndDropActive());
    EXPECT_EQ (jsonOf (table.getCurrentDragDescription()), jsonOf (ref.toVar()));
    mouse.release (*row0, { 90, 53 });
    ScopedWindow::pump (30);

    // The drag pictures: the waveform of a present file (256 x 150), the "Missing" placeholder of
    // 256 x 128 for a file that went.
    auto& list = dynamic_cast<AudioFilePoolTable::CustomSnapshotTableListBox&> (table.getTable());
    int ix = 0, iy = 0;
    juce::SparseSet<int> first;
    first.addRange ({ 0, 1 });
    const auto present = list.createSnapshotOfRows (first, ix, iy).getImage();
    EXPECT_EQ (present.getWidth(), 256);
    EXPECT_EQ (present.getHeight(), 150);
    EXPECT_EQ (ix, 256);
    EXPECT_EQ (iy, 128);

    ASSERT_TRUE (gone.getFile().deleteFile());
    juce::SparseSet<int> second;
    second.addRange ({ 1, 2 });
    const auto missing = list.createSnapshotOfRows (second, ix, iy).getImage();
    ASSERT_EQ (missing.getWidth(), 256);
    ASSERT_EQ (missing.getHeight(), 128);
    const auto placeholder = createMissingImage (256, 128);
    for (auto p : { juce::Point<int> (0, 0), { 5, 5 }, { 128, 64 }, { 200, 100 } })
        EXPECT_EQ (missing.getPixelAt (p.x, p.y).getARGB(), placeholder.getPixelAt (p.x, p.y).getARGB()) << p.toString();
    EXPECT_NE (present.getPixelAt (5, 5).getARGB(), placeholder.getPixelAt (5, 5).getARGB());
}

TEST (PoolTables, ADoubleClickInsertsTheReferenceIntoTheLastFocusedCodeEditor)
{
    TableRig r;
    const auto ref = r.addWave ("insert.wav", 500);
    auto& table = buildPanel<AudioFilePoolTable> (r.root, R"({"Type": "AudioFilePool"})");
    ScopedWindow window (r.root, 400, 300);
    deliverPoolMessages();

    MouseDriver mouse (r.root);
    auto* row0 = table.getTable().getComponentForRowNumber (0);
    ASSERT_NE (row0, nullptr);
    mouse.doubleClick (*row0, { 20, 5 }); // no editor yet: nothing happens

    juce::CodeDocument doc;
    doc.replaceAllContent ("x = ;");
    auto editor = std::make_unique<FocusReportingCodeEditor> (doc, nullptr, &r.mc);
    editor->setSize (200, 100);
    ScopedWindow editorWindow (*editor, 200, 100);
    editor->setTopLeftPosition (500, 400); // its window must not cover the table's
    editor->grabKeyboardFocus();
    ScopedWindow::pump (30);
    ASSERT_EQ (r.mc.getLastFocusedCodeEditor(), editor.get()) << "the focus hook";
    editor->moveCaretTo (juce::CodeDocument::Position (doc, 4), false);

    mouse.doubleClick (*row0, { 20, 5 });
    EXPECT_EQ (doc.getAllContent(), "x = " + ref.getReferenceString() + ";");

    // The editor goes: the controller forgets it and a double click does nothing.
    editor.reset();
    EXPECT_EQ (r.mc.getLastFocusedCodeEditor(), nullptr);
    mouse.doubleClick (*row0, { 20, 5 });
}

// -------------------------------------------------------------------------------------- binding

TEST (PoolTables, EveryTableFollowsTheCurrentExpansionsPoolAndFallsBackToTheMainPool)
{
    TableRig r;
    ASSERT_TRUE (r.mc.hasExpansionHandler());
    auto& handler = r.mc.getExpansionHandler();
    handler.setCreateFunction ([&r] (const juce::File& f) { return std::make_unique<Expansion> (&r.mc, f); });
    const auto folder = handler.getExpansionFolder().getChildFile ("Keys");
    folder.createDirectory();
    folder.getChildFile ("expansion_info.xml").replaceWithText ("<ExpansionInfo Name=\"Keys\"/>");
    ASSERT_TRUE (handler.createNewExpansions());
    auto* keys = handler.getExpansionFromName ("Keys");
    ASSERT_NE (keys, nullptr);

    FloatingTile audioTile (&r.mc, nullptr), midiTile (&r.mc, nullptr);
    auto& audio = buildPanel<AudioFilePoolTable> (audioTile, R"({"Type": "AudioFilePool"})");
    auto& midi = buildPanel<MidiFilePoolTable> (midiTile, R"({"Type": "MidiFilePool"})");
    auto* main = r.mc.getMainFileHandler().getPoolCollection();
    EXPECT_EQ (audio.getPool(), &main->getAudioSampleBufferPool());
    EXPECT_EQ (midi.getPool(), &main->getMidiFilePool());

    handler.setCurrentExpansion (keys, juce::sendNotificationSync);
    EXPECT_EQ (audio.getPool(), &keys->getPoolCollection()->getAudioSampleBufferPool());
    EXPECT_EQ (midi.getPool(), &keys->getPoolCollection()->getMidiFilePool());

    // The expansion's entries are the rows now; the main pool's changes no longer reach them.
    const auto file = writeWave (folder.getChildFile ("AudioFiles").getChildFile ("k.wav"), 1, 100);
    keys->getPoolCollection()->getAudioSampleBufferPool().loadFromReference (
        PoolReference (&r.mc, file.getFullPathName(), PoolFileHandler::AudioFiles), AudioSampleBufferPool::LoadNewStrong);
    r.addWave ("main.wav", 100);
    deliverPoolMessages();
    EXPECT_EQ (audio.getNumRows(), 1);

    // The list notification re-binds as well.
    handler.setCurrentExpansion (nullptr, juce::sendNotificationSync);
    EXPECT_EQ (audio.getPool(), &main->getAudioSampleBufferPool());
    audio.expansionListChanged (nullptr);
    EXPECT_EQ (midi.getPool(), &main->getMidiFilePool());
    EXPECT_EQ (audio.getNumRows(), 1) << "the main pool's one entry";
}

TEST (PoolTables, EachKindIsBuiltFromItsTypeAndWritesItBack)
{
    TableRig r;
    const char* kinds[] = { "AudioFilePool", "ImagePool", "SampleMapPool", "MidiFilePool" };
    auto* collection = r.mc.getMainFileHandler().getPoolCollection();
    const PoolBase* pools[] = { &collection->getAudioSampleBufferPool(), &collection->getImagePool(), &collection->getSampleMapPool(),
                                &collection->getMidiFilePool() };

    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (r.root.setContent (juce::JSON::parse (juce::String ("{\"Type\": \"") + kinds[i] + "\"}")).wasOk()) << kinds[i];
        auto* panel = r.root.getCurrentFloatingPanel();
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->getTypeId().toString(), kinds[i]);
        EXPECT_EQ (panel->toDynamicObject()["Type"].toString(), kinds[i]);

        const PoolBase* shown = nullptr;
        if (auto* t = dynamic_cast<AudioFilePoolTable*> (panel)) shown = t->getPool();
        if (auto* t = dynamic_cast<ImagePoolTable*> (panel)) shown = t->getPool();
        if (auto* t = dynamic_cast<SampleMapPoolTable*> (panel)) shown = t->getPool();
        if (auto* t = dynamic_cast<MidiFilePoolTable*> (panel)) shown = t->getPool();
        EXPECT_EQ (shown, pools[i]) << kinds[i];
    }

    // The sample-map table's menu names its own kind.
    auto& maps = buildPanel<SampleMapPoolTable> (r.root, R"({"Type": "SampleMapPool"})");
    MenuAnswers menus;
    PopupMenus::ScopedHandler scope (menus);
    menus.chooseItem (maps.createRowMenu(), nullptr);
    EXPECT_EQ (menus.offered[0][3], "3 Load all SampleMapPool into pool");
}

TEST (PoolTables, LayoutFollowsTheTileAndNarrowPanelsSqueezeTheButtons)
{
    TableRig r;
    auto& table = buildPanel<AudioFilePoolTable> (r.root, R"({"Type": "AudioFilePool", "LayoutData": {"Folded": -1}})");
    r.root.setBounds (0, 0, 400, 300);
    table.setBounds (0, 0, 400, 300);
    EXPECT_EQ (table.getPreviewButton().getBounds(), juce::Rectangle<int> (368, 4, 28, 24));
    EXPECT_EQ (table.getReloadButton().getBounds(), juce::Rectangle<int> (340, 4, 28, 24));
    EXPECT_EQ (table.getTable().getBounds(), juce::Rectangle<int> (0, 32, 400, 268));
    EXPECT_TRUE (table.getPreviewButton().isVisible());
    EXPECT_EQ (table.getReloadButton().getParentComponent(), nullptr) << "never shown";

    r.root.setBounds (0, 0, 30, 20);
    table.setBounds (0, 0, 30, 20);
    EXPECT_EQ (table.getPreviewButton().getWidth(), 22);
    EXPECT_EQ (table.getReloadButton().getWidth(), 0);
    EXPECT_EQ (table.getPreviewButton().getHeight(), 12);

    // Clicking "Preview" changes nothing.
    const auto rows = table.getNumRows();
    table.getPreviewButton().triggerClick();
    ScopedWindow::pump (10);
    EXPECT_EQ (table.getNumRows(), rows);
}

TEST (PoolTables, ATableGoneBeforeItsPoolsMessageIsSkipped)
{
    TableRig r;
    {
        auto& table = buildPanel<AudioFilePoolTable> (r.root, R"({"Type": "AudioFilePool"})");
        juce::ignoreUnused (table);
        r.addWave ("late.wav", 100); // an asynchronous message now waits for the table
        r.root.setContent (juce::JSON::parse (R"({"Type": "Empty"})"));
    }
    deliverPoolMessages();
    EXPECT_EQ (r.audioPool().getNumLoadedFiles(), 1);
}
} // namespace PoolTablesGuiTest
