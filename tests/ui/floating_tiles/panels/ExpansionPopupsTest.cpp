// The popups of the expansion bar without a window: the edit popup's editors (bound to the info
// tree through the undo manager), its size and its content table counted on disk and in the
// pools (a link loop included), the handler popup's report, and the bar's icon set.

#include "tests/support/TestPaths.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include "docs/markdown/MarkdownElements.h"
#include "pools/PoolCollection.h"
#include "ui/floating_tiles/panels/ExpansionPathFactory.h"
#include "ui/floating_tiles/panels/ExpansionPopups.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ExpansionPopupsTest
{
using namespace ovra;
using namespace ovra::test;

/** A main controller whose handler makes expansions of the folders in its temporary library. */
struct Library
{
    Library()
    {
        handler().setCreateFunction ([this] (const juce::File& f) { return std::make_unique<Expansion> (&mc, f); });
    }

    ExpansionHandler& handler() { return mc.getExpansionHandler(); }

    /** A folder with an info file (an empty one when no text is given), scanned in. */
    Expansion* add (const juce::String& folderName, const juce::String& infoText = {})
    {
        const auto folder = handler().getExpansionFolder().getChildFile (folderName);
        folder.createDirectory();
        folder.getChildFile ("expansion_info.xml").replaceWithText (infoText);
        handler().createNewExpansions();
        return handler().getExpansionForRootFolder (folder);
    }

    ScopedHome home;
    AudioTestController mc { false };
};

/** The height the documentation's elements give the text at the width, summed here on its own. */
float referenceHeight (const juce::String& text, float width)
{
    MarkdownParser parser (text);
    parser.parse();
    float h = 0.0f;

    for (int i = 0; i < parser.getNumElements(); ++i)
        h += (float) parser.getElement (i)->getTopMargin() + parser.getElement (i)->getHeightForWidth (width);

    return h;
}

juce::TextPropertyComponent* findEditor (juce::Component& root, const juce::String& name)
{
    for (auto* c : root.getChildren())
    {
        if (auto* t = dynamic_cast<juce::TextPropertyComponent*> (c); t != nullptr && t->getName() == name)
            return t;

        if (auto* found = findEditor (*c, name))
            return found;
    }

    return nullptr;
}

void writeBytes (const juce::File& f, size_t numBytes)
{
    juce::MemoryBlock block (numBytes, true);
    ASSERT_TRUE (f.replaceWithData (block.getData(), block.getSize()));
}

juce::String contentTable (const char* rows)
{
    return juce::String ("### Expansion Content\n| Type | Items | Size |\n| ===== | == | == |\n") + rows;
}

// ------------------------------------------------------------------------------------ edit popup

TEST (ExpansionEditPopup, WithoutACurrentExpansionItStaysEmpty)
{
    Library lib;
    lib.add ("Keys");
    ExpansionEditPopup popup (&lib.mc);
    popup.update();

    EXPECT_EQ (popup.getName(), "Edit expansion");
    EXPECT_EQ (popup.getMarkdownText(), "");
    EXPECT_EQ (popup.getWidth(), 0);
    EXPECT_EQ (popup.getHeight(), 0);
    EXPECT_EQ (popup.getPropertyPanel().getTotalContentHeight(), 0);
}

TEST (ExpansionEditPopup, FivePropertiesGiveItsSizeAndEditsGoThroughTheUndoManager)
{
    Library lib;
    auto* e = lib.add ("Keys");
    ASSERT_NE (e, nullptr);
    ASSERT_TRUE (lib.handler().setCurrentExpansion ("Keys"));

    ExpansionEditPopup popup (&lib.mc);
    popup.update();

    EXPECT_EQ (popup.getName(), "Edit Keys");
    EXPECT_EQ (popup.getTopHeight(), 125);
    EXPECT_EQ (popup.getPropertyPanel().getTotalContentHeight(), 125);
    EXPECT_EQ (popup.getWidth(), 350);
    EXPECT_EQ (popup.getHeight(), (int) referenceHeight (popup.getMarkdownText(), 330.0f) + 145);
    EXPECT_GT (popup.getHeight(), 145) << "the table takes room";

    for (auto* name : { "Name", "Vendor", "ProjectName", "ProjectVersion", "Tags" })
        EXPECT_NE (findEditor (popup, name), nullptr) << name;

    popup.resized();
    EXPECT_EQ (popup.getPropertyPanel().getBounds(), juce::Rectangle<int> (0, 0, 350, 125));
    EXPECT_EQ (popup.getMarkdownArea(), juce::Rectangle<int> (10, 135, 330, popup.getHeight() - 145));

    // A new vendor reaches the info tree as one undoable step, and the info file when it is written.
    auto* undo = lib.mc.getControlUndoManager();
    const auto oldVendor = e->getData()->vendor.get();
    undo->beginNewTransaction();
    findEditor (popup, "Vendor")->setText ("Tidepool Audio");
    EXPECT_EQ (e->getInfoTree()["Vendor"].toString(), "Tidepool Audio");
    EXPECT_EQ (e->getData()->vendor.get(), "Tidepool Audio");

    ASSERT_TRUE (undo->undo());
    EXPECT_EQ (e->getData()->vendor.get(), oldVendor);
    EXPECT_EQ (findEditor (popup, "Vendor")->getText(), oldVendor);

    ASSERT_TRUE (undo->redo());
    e->writeInfoFile();
    EXPECT_TRUE (Expansion::getInfoFile (e->getRootFolder()).loadFileAsString().contains ("Vendor=\"Tidepool Audio\""));

    // Nothing else is rebuilt: the title keeps the name it was opened with.
    findEditor (popup, "Name")->setText ("Renamed");
    EXPECT_EQ (e->getName(), "Renamed");
    EXPECT_EQ (popup.getName(), "Edit Keys");
}

TEST (ExpansionEditPopup, TheContentTableCountsFilesOnDiskAndPoolEntries)
{
    Library lib;
    auto* e = lib.add ("Keys");
    ASSERT_NE (e, nullptr);
    ASSERT_TRUE (lib.handler().setCurrentExpansion ("Keys"));

    {
        ExpansionEditPopup popup (&lib.mc);
        popup.update();
        EXPECT_EQ (popup.getMarkdownText(), contentTable ("| **AdditionalSourceCode** | 0 | `0.0 MB` |\n"
                                                          "| **AudioFiles** | 0 | `0.0 MB` |\n"
                                                          "| **SampleMaps** | 0 | `0.0 MB` |\n"
                                                          "| **Images** | 0 | `0.0 MB` |\n"
                                                          "| **MidiFiles** | 0 | `0.0 MB` |\n"));
    }

    const auto root = e->getRootFolder();

    // 3 x 512 KiB of audio is 1.5 MB; 100 bytes of data is 0.0 MB; files outside the kind's
    // wildcard do not count.
    for (auto* name : { "a.wav", "b.wav", "sub/c.WAV" })
    {
        root.getChildFile ("AudioFiles").getChildFile (name).getParentDirectory().createDirectory();
        writeBytes (root.getChildFile ("AudioFiles").getChildFile (name), 524288);
    }

    writeBytes (root.getChildFile ("AudioFiles/notes.txt"), 1000);
    writeBytes (root.getChildFile ("AdditionalSourceCode/data.json"), 100);

    // A folder that links back to itself, and a link to a file: neither is followed or counted.
    writeBytes (root.getChildFile ("Images/bg.png"), 2000);
    ASSERT_EQ (symlink (root.getChildFile ("Images").getFullPathName().toRawUTF8(),
                        root.getChildFile ("Images/loop").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (root.getChildFile ("Images/bg.png").getFullPathName().toRawUTF8(),
                        root.getChildFile ("Images/alias.png").getFullPathName().toRawUTF8()), 0);

    // The sample-map pool holds two embedded maps: the count is the larger of the embedded and
    // the loaded entries, the size the embedded data's length.
    auto& maps = e->getPoolCollection()->getSampleMapPool();
    const auto data = createSampleMapPoolData ({ { "one.xml", juce::ValueTree ("samplemap") },
                                                 { "two.xml", juce::ValueTree ("samplemap") } });
    ASSERT_TRUE (maps.getDataProvider()->restorePool (new juce::MemoryInputStream (data, true)).wasOk());
    EXPECT_EQ (maps.getDataProvider()->getEmbeddedDataLength(), (juce::int64) data.getSize());

    ExpansionEditPopup popup (&lib.mc);
    popup.update();
    EXPECT_EQ (popup.getMarkdownText(), contentTable ("| **AdditionalSourceCode** | 1 | `0.0 MB` |\n"
                                                      "| **AudioFiles** | 3 | `1.5 MB` |\n"
                                                      "| **SampleMaps** | 2 | `0.0 MB` |\n"
                                                      "| **Images** | 1 | `0.0 MB` |\n"
                                                      "| **MidiFiles** | 0 | `0.0 MB` |\n"));

    // A refused restore records no length.
    const char junk[] = "not pool data at all";
    EXPECT_TRUE (maps.getDataProvider()->restorePool (new juce::MemoryInputStream (junk, sizeof (junk), true)).failed());
    EXPECT_EQ (maps.getDataProvider()->getEmbeddedDataLength(), 0);
}

TEST (ExpansionEditPopup, MegabytesHaveOneDecimal)
{
    const std::pair<juce::int64, const char*> cases[] = {
        { 0, "0.0 MB" }, { 100, "0.0 MB" }, { 1572864, "1.5 MB" }, { 1048576, "1.0 MB" }, { 10 * 1048576 + 943718, "10.9 MB" },
    };

    for (const auto& [bytes, text] : cases)
        EXPECT_EQ (ExpansionEditPopup::formatMegabytes (bytes), text) << bytes;
}

// ------------------------------------------------------------------------------------ handler popup

const char* const reportHead = "### Global Expansion Properties\n";

TEST (ExpansionHandlerPopup, TheReportSaysWhatTheHandlerHolds)
{
    Library lib;

    {
        ExpansionHandlerPopup popup (&lib.mc);
        popup.update();
        EXPECT_EQ (popup.getMarkdownText(), juce::String (reportHead)
                                                + "There are 0 expansions that have been initialised successfully.  \n"
                                                  "The current expansion has not been set\n"
                                                  "#### Allowed expansion types\n"
                                                  "- **FileBased**\n"
                                                  "- **Intermediate**\n"
                                                  "#### Expansion list\n"
                                                  "| Expansion | Type |\n"
                                                  "| ==== | === |\n"
                                                  "\n");
        EXPECT_EQ (popup.getName(), "Edit expansion");
        EXPECT_EQ (popup.getTopHeight(), 50);
        EXPECT_EQ (popup.getWidth(), 500);
        EXPECT_EQ (popup.getHeight(), (int) referenceHeight (popup.getMarkdownText(), 480.0f) + 70);
        popup.resized();
        EXPECT_EQ (popup.getRefreshButton().getBounds(), juce::Rectangle<int> (10, 10, 160, 30));
    }

    lib.add ("Alpha");
    lib.add ("Beta");
    ASSERT_TRUE (lib.handler().setCurrentExpansion ("Beta"));

    {
        ExpansionHandlerPopup popup (&lib.mc);
        popup.update();
        EXPECT_EQ (popup.getMarkdownText(), juce::String (reportHead)
                                                + "There are 2 expansions that have been initialised successfully.  \n"
                                                  "The current expansion is: Beta\n"
                                                  "#### Allowed expansion types\n"
                                                  "- **FileBased**\n"
                                                  "- **Intermediate**\n"
                                                  "#### Expansion list\n"
                                                  "| Expansion | Type |\n"
                                                  "| ==== | === |\n"
                                                  "| Alpha | File-Based |\n"
                                                  "| **Beta** | File-Based |\n"
                                                  "\n");
    }

    // Only Intermediate allowed: both are refused, listed with their reason and not counted.
    lib.handler().setAllowedExpansions ({ Expansion::Intermediate });

    ExpansionHandlerPopup popup (&lib.mc);
    popup.update();
    EXPECT_EQ (popup.getMarkdownText(), juce::String (reportHead)
                                            + "There are 0 expansions that have been initialised successfully.  \n"
                                              "The current expansion has not been set\n"
                                              "#### Allowed expansion types\n"
                                              "- **Intermediate**\n"
                                              "#### Expansion list\n"
                                              "| Expansion | Type |\n"
                                              "| ==== | === |\n"
                                              "\n"
                                              "##### Initialisation error details\n"
                                              "| Expansion | Error |\n"
                                              "| === | ======== |\n"
                                              "| Alpha | Trying to load a FileBased expansion |\n"
                                              "| Beta | Trying to load a FileBased expansion |\n");
}

juce::StringArray elementTexts (const juce::String& markdown)
{
    MarkdownParser parser (markdown);
    parser.parse();
    juce::StringArray texts;

    for (int i = 0; i < parser.getNumElements(); ++i)
        texts.add (parser.getElement (i)->getPlainText().upToFirstOccurrenceOf ("\n", false, false));

    return texts;
}

TEST (ExpansionHandlerPopup, HostileNamesStayInsideTheirCells)
{
    // The parser of the popup's markdown is the reference: the report of hostile names has the
    // same elements as that of plain ones, one table row per expansion and no heading of theirs.
    const struct { const char* name; const char* shown; } names[] = {
        { "a|b|c", "a`|`b`|`c" },
        { "x\n### Injected\n| y", "x ### Injected `|` y" }, // "###" is no markup inside a line
        { "**bold** [link](http://x) `code`", "`**`bold`**` `[`link](http://x) 'code'" },
        { "tab\tand  blanks", "tab and blanks" },
    };

    for (const auto& n : names)
    {
        SCOPED_TRACE (n.name);
        EXPECT_EQ (ExpansionPopupBase::escapeForMarkdown (n.name), juce::String (n.shown));
    }

    const auto longName = juce::String::repeatedString ("w", 100000);
    const auto bounded = ExpansionPopupBase::escapeForMarkdown (longName);
    EXPECT_EQ (bounded.length(), ExpansionPopupBase::maxShownTextLength + 1);
    EXPECT_TRUE (bounded.endsWith (juce::String::charToString ((juce::juce_wchar) 0x2026)));

    const auto info = [] (const juce::String& name)
    {
        juce::XmlElement e ("ExpansionInfo");
        e.setAttribute ("Name", name);
        return e.toString();
    };

    // One library after the other: they share the test's home.
    const auto report = [&] (bool hostile)
    {
        Library lib;

        for (int i = 0; i < 4; ++i)
            lib.add ("F" + juce::String (i), info (hostile ? juce::String (names[i].name) : "Plain " + juce::String (i)));

        EXPECT_EQ (lib.handler().getNumExpansions(), 4);
        ExpansionHandlerPopup popup (&lib.mc);
        popup.update();
        return std::make_pair (popup.getMarkdownText(), popup.getHeight());
    };

    const auto plain = report (false), hostile = report (true);
    EXPECT_EQ (elementTexts (hostile.first), elementTexts (plain.first));
    EXPECT_FALSE (elementTexts (hostile.first).contains ("Injected"));
    EXPECT_NEAR (hostile.second, plain.second, 10) << "four rows of one line each (code spans are a little taller)";
}

TEST (ExpansionEditPopup, AThousandInfoAttributesScrollInsideTheirPanel)
{
    Library lib;
    juce::XmlElement info ("ExpansionInfo");
    info.setAttribute ("Name", "Many");

    for (int i = 0; i < 1000; ++i)
        info.setAttribute ("Attribute" + juce::String (i), "value " + juce::String (i));

    ASSERT_NE (lib.add ("Many", info.toString()), nullptr);
    ASSERT_TRUE (lib.handler().setCurrentExpansion ("Many"));

    ExpansionEditPopup popup (&lib.mc);
    popup.update();
    popup.resized();

    EXPECT_EQ (popup.getTopHeight(), ExpansionEditPopup::maxVisibleRows * ExpansionEditPopup::rowHeight);
    EXPECT_LT (popup.getHeight(), 800) << "no taller than a screen";
    EXPECT_GT (popup.getPropertyPanel().getTotalContentHeight(), popup.getPropertyPanel().getHeight());

    // The panel scrolls to its last editor.
    auto& viewport = popup.getPropertyPanel().getViewport();
    viewport.setViewPosition (0, popup.getPropertyPanel().getTotalContentHeight());
    EXPECT_GT (viewport.getViewPositionY(), 0);
    EXPECT_TRUE (viewport.isVerticalScrollBarShown());
}

TEST (ExpansionHandlerPopup, RefreshScansTheLibraryAndRebuildsTheReport)
{
    Library lib;
    lib.add ("Alpha");
    ExpansionHandlerPopup popup (&lib.mc);
    popup.update();
    const int before = popup.getHeight();
    EXPECT_TRUE (popup.getMarkdownText().contains ("There are 1 expansions"));

    const auto folder = lib.handler().getExpansionFolder().getChildFile ("Beta");
    folder.createDirectory();
    folder.getChildFile ("expansion_info.xml").create();

    // The click is posted; a marker posted after it runs once it was handled.
    popup.getRefreshButton().triggerClick();
    auto handled = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([handled] { *handled = true; });

    while (! *handled)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    EXPECT_EQ (lib.handler().getNumExpansions(), 2);
    EXPECT_TRUE (popup.getMarkdownText().contains ("There are 2 expansions"));
    EXPECT_TRUE (popup.getMarkdownText().contains ("| Beta | File-Based |"));
    EXPECT_GT (popup.getHeight(), before);
}

// ------------------------------------------------------------------------------------ icons

TEST (ExpansionPathFactory, SixIconsFoundByTheirUrlForm)
{
    ExpansionPathFactory f;
    EXPECT_EQ (f.getId(), "Expansion Pack");
    EXPECT_TRUE (f.getIdList().isEmpty());

    const juce::StringArray ids { "filebased", "new", "open", "rebuild", "undo", "redo" };
    EXPECT_EQ (f.getOfferedIds(), ids);

    // Any call registers all six, each once, in table order.
    EXPECT_TRUE (f.createPath ("edit").isEmpty());
    EXPECT_EQ (f.getIdList(), ids);

    juce::StringArray shapes;

    for (const auto& id : ids)
    {
        const auto p = f.createPath (id);
        ASSERT_FALSE (p.isEmpty()) << id;
        const auto b = p.getBounds();
        EXPECT_TRUE (juce::Rectangle<float> (-1.0f, -1.0f, 102.0f, 102.0f).contains (b)) << id << " " << b.toString();
        EXPECT_FALSE (shapes.contains (p.toString())) << id << " is another icon's shape";
        shapes.add (p.toString());
    }

    EXPECT_EQ (f.getIdList(), ids);
    EXPECT_EQ (f.createPath ("New").getBounds(), f.createPath ("new").getBounds());
    EXPECT_TRUE (f.createPath ("").isEmpty());
}
} // namespace ExpansionPopupsTest
