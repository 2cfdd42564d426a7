// The sample map browser under Xvfb: its columns from the sample-map pool (one per folder level),
// their layout and row drawing; inside a real interface script a selection refills the next
// column, sets the floating-tile component's value to the entry's "ID" and runs the script's
// callback with it; inside a root popup attached to a script button the button gets it; outside
// an interface only the columns change. Its two keys come back as they were read.

#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"

#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "scripting/components/wrappers/FloatingTileWrapper.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "ui/floating_tiles/panels/SampleMapBrowser.h"

namespace SampleMapBrowserGuiTest
{
using namespace ovra;
using namespace ovra::test;

const juce::StringArray references { "{PROJECT_FOLDER}Strings/Violin.xml", "{PROJECT_FOLDER}Piano.xml",
                                     "{PROJECT_FOLDER}Strings/Solo/Cello.xml", "{PROJECT_FOLDER}Strings/Viola.xml" };

juce::StringArray namesOf (const juce::ValueTree& tree)
{
    juce::StringArray names;

    for (const auto& child : tree)
        names.add (child["Name"].toString());

    return names;
}

/** The interface: a floating tile showing the browser (component 0) and a button (component 1);
    onControl records the component's id and the value. */
struct BrowserInInterface : public ShownInterface
{
    static juce::String onInit()
    {
        return "const var T = Content.addFloatingTile(\"T\", 0, 0);\n"
               "T.set(\"width\", 300);\n"
               "T.set(\"height\", 150);\n"
               "T.set(\"ContentType\", \"SampleMapBrowser\");\n"
               "const var B = Content.addButton(\"B\", 10, 160);\n";
    }

    static juce::String callbacks() { return "function onControl(number, value)\n{\n\tProbe.record([number.get(\"id\"), value]);\n}\n"; }

    BrowserInInterface() : ShownInterface ({}, false)
    {
        registerPanelTypes();
        const auto o = compile ("Content.makeFrontInterface(300, 200);\n" + onInit(), callbacks());
        EXPECT_TRUE (o.result.wasOk()) << o.result.getErrorMessage();

        // The interface inside a root tile, as the plug-in editor shows it: popups need a root.
        root = std::make_unique<FloatingTile> (&mc, nullptr);
        root->setSize (width, height);
        show (root.get());
        rootWindow = std::make_unique<ScopedWindow> (*root, width, height);

        // What the controls sent while they were made is not the browser's.
        ScopedWindow::pump (30);
        p->probe.clear();
    }

    ~BrowserInInterface()
    {
        rootWindow.reset();
        cc.reset();
        root.reset();
    }

    FloatingTile* tile() const
    {
        auto* w = wrapper<ScriptCreatedComponentWrappers::FloatingTileWrapper> (0);
        return w != nullptr ? w->getTile() : nullptr;
    }

    SampleMapBrowser* browser() const
    {
        return tile() != nullptr ? dynamic_cast<SampleMapBrowser*> (tile()->getCurrentFloatingPanel()) : nullptr;
    }

    /** The [component id, value] pairs the script was called with. */
    juce::Array<juce::var> calls() const
    {
        juce::Array<juce::var> result;

        for (const auto& e : p->probe.get())
            result.add (e.value);

        return result;
    }

    static juce::var call (const char* id, const juce::var& value)
    {
        juce::Array<juce::var> pair;
        pair.add (juce::var (id), value);
        return pair;
    }

    std::unique_ptr<FloatingTile> root;
    std::unique_ptr<ScopedWindow> rootWindow;
};

// ------------------------------------------------------------------------------------ columns

TEST (SampleMapBrowser, TheReferencesMakeOneColumnPerFolderLevelWithMapsNamedWithoutXml)
{
    const auto tree = SampleMapBrowser::createTreeFromReferences (references);

    EXPECT_EQ (namesOf (tree), juce::StringArray ({ "Piano", "Strings" }));
    EXPECT_EQ (tree.getChild (0)["ID"], juce::var ("{PROJECT_FOLDER}Piano.xml"));
    EXPECT_EQ (tree.getChild (1)["ID"], juce::var ("{PROJECT_FOLDER}Strings/"));

    const auto strings = tree.getChild (1);
    EXPECT_EQ (namesOf (strings), juce::StringArray ({ "Solo", "Viola", "Violin" }));
    EXPECT_EQ (strings.getChild (2)["ID"], juce::var ("{PROJECT_FOLDER}Strings/Violin.xml"));
    EXPECT_EQ (namesOf (strings.getChild (0)), juce::StringArray ({ "Cello" }));
    EXPECT_EQ (SampleMapBrowser::getTreeDepth (tree), 3);

    // Expansion wildcards, Windows separators, absolute paths and paths deeper than the columns.
    const auto odd = SampleMapBrowser::createTreeFromReferences (
        { "{EXP::Brass}Horns\\Tuba.xml", "/home/user/Maps/Loose.xml", "", "a/b/c/d/e/f/g/h.xml", "{PROJECT_FOLDER}Piano.xml",
          "{PROJECT_FOLDER}Piano.xml", "{EXP::Wood}Horns/Cor.xml" });
    EXPECT_EQ (namesOf (odd), juce::StringArray ({ "Loose", "a", "Horns", "Horns", "Piano" })) << "two expansions' folders stay apart";
    EXPECT_EQ (odd.getChild (3)["ID"], juce::var ("{EXP::Wood}Horns/"));
    EXPECT_EQ (odd.getChild (0)["ID"], juce::var ("/home/user/Maps/Loose.xml"));
    EXPECT_EQ (odd.getChild (2)["ID"], juce::var ("{EXP::Brass}Horns/"));
    EXPECT_EQ (odd.getChild (2).getChild (0)["ID"], juce::var ("{EXP::Brass}Horns\\Tuba.xml")) << "the reference as it stands";
    EXPECT_EQ (SampleMapBrowser::getTreeDepth (odd), SampleMapBrowser::maxColumns);

    auto deepest = odd.getChild (1);
    while (deepest.getNumChildren() > 0)
        deepest = deepest.getChild (0);
    EXPECT_EQ (deepest["Name"], juce::var ("f/g/h"));
}

TEST (SampleMapBrowser, ThePoolsMapsFillTheColumnsWhichShareTheWidthAndDrawSelectedRows)
{
    ScopedHome home;
    AudioTestController mc (false);
    registerPanelTypes();

    // Two maps loaded into the project's pool by their files.
    auto& pool = mc.getMainFileHandler().getPoolCollection()->getSampleMapPool();
    juce::StringArray files;
    for (auto name : { "Piano.xml", "Keys.xml" })
    {
        const auto file = home.temp.dir.getChildFile ("Maps").getChildFile (name);
        ASSERT_TRUE (file.create().wasOk());
        ASSERT_TRUE (file.replaceWithText (juce::ValueTree ("samplemap").toXmlString()));
        ASSERT_TRUE (pool.loadFromReference (PoolReference (&mc, file.getFullPathName(), PoolFileHandler::SampleMaps),
                                             SampleMapPool::LoadNewStrong));
        files.add (file.getFullPathName());
    }

    FloatingTile root (&mc, nullptr);
    root.setBounds (0, 0, 300, 200);
    auto& browser = buildPanel<SampleMapBrowser> (root, R"({"Type": "SampleMapBrowser", "ColourData": {"itemColour1": "ffff0000"}})");
    ScopedWindow window (root, 300, 200);

    ASSERT_EQ (browser.getNumColumns(), 1) << pool.getReferenceStrings().joinIntoString ("|");
    EXPECT_EQ (namesOf (browser.getColumn (0)->getTree()), juce::StringArray ({ "Keys", "Piano" }));
    EXPECT_EQ (browser.getColumn (0)->getTree().getChild (0)["ID"], juce::var (files[1]));
    EXPECT_EQ (browser.getColumn (0)->getBounds(), juce::Rectangle<int> (3, 3, 294, 194));
    EXPECT_EQ (browser.getColumn (0)->getHighlightColour(), juce::Colour (0xffff0000));

    // Three levels: three columns of w / 3, 3 pixels in from each side.
    browser.setBrowsedTree (SampleMapBrowser::createTreeFromReferences (references));
    ASSERT_EQ (browser.getNumColumns(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (browser.getColumn (i)->getBounds(), juce::Rectangle<int> (3 + i * 100, 3, 94, 194)) << i;

    browser.getColumn (0)->getList().selectRow (1);
    ScopedWindow::pump (50);
    const auto shot = browser.getColumn (0)->createComponentSnapshot (browser.getColumn (0)->getLocalBounds());
    writePng (root.createComponentSnapshot (root.getLocalBounds()), "sample-map-browser");

    // The selected row: the highlight at alpha 0x4C inside, a white outline at 0x66; the row
    // above keeps no fill.
    const int rowY = SampleMapBrowser::rowHeight;
    const auto inside = shot.getPixelAt (85, rowY + SampleMapBrowser::rowHeight / 2);
    EXPECT_NEAR (inside.getAlpha(), 0x4C, 3);
    EXPECT_GT (inside.getRed(), inside.getGreen() + 100) << "the red highlight";
    const auto outline = shot.getPixelAt (85, rowY + 1);
    EXPECT_GT (outline.getAlpha(), inside.getAlpha() + 40) << "the outline";
    EXPECT_GT (outline.getGreen(), inside.getGreen() + 40) << "white over the highlight";
    EXPECT_EQ (shot.getPixelAt (88, SampleMapBrowser::rowHeight / 2).getAlpha(), 0) << "an unselected row";

    // No tree: no columns, nothing laid out.
    browser.setBrowsedTree ({});
    EXPECT_EQ (browser.getNumColumns(), 0);
    EXPECT_EQ (browser.getNumChildComponents(), 0);
    browser.setSize (0, 0);
}

TEST (SampleMapBrowser, SamplerIdAndSampleListComeBackAsTheyWereRead)
{
    ScopedHome home;
    AudioTestController mc (false);
    registerPanelTypes();
    FloatingTile root (&mc, nullptr);

    auto& browser = buildPanel<SampleMapBrowser> (root, R"({"Type": "SampleMapBrowser", "SamplerId": "Sampler1", "SampleList": ["A", "B/C"]})");
    auto written = browser.toDynamicObject();
    EXPECT_EQ (written["SamplerId"], juce::var ("Sampler1"));
    EXPECT_EQ (jsonText (written["SampleList"]), jsonText (juce::JSON::parse ("[\"A\", \"B/C\"]")));
    EXPECT_EQ (written["Type"], juce::var ("SampleMapBrowser"));

    // Defaults are written too; values of the wrong kind read as the defaults.
    auto& plain = buildPanel<SampleMapBrowser> (root, R"({"Type": "SampleMapBrowser", "SamplerId": 12, "SampleList": "A"})");
    written = plain.toDynamicObject();
    EXPECT_EQ (written["SamplerId"], juce::var (""));
    ASSERT_TRUE (written["SampleList"].isArray());
    EXPECT_EQ (written["SampleList"].size(), 0);
    EXPECT_EQ (plain.getPanelColour (FloatingTileContent::bgColour), juce::Colour (0xF8000000));
    EXPECT_EQ (plain.getPanelColour (FloatingTileContent::itemColour1), juce::Colour (0xFF90FFB1));
}

// ------------------------------------------------------------------------------------ selection

TEST (SampleMapBrowser, InsideTheInterfaceASelectionRefillsTheNextColumnAndCallsTheScript)
{
    BrowserInInterface s;
    auto* browser = s.browser();
    ASSERT_NE (browser, nullptr);
    EXPECT_NE (browser->getScriptProcessor(), nullptr) << "found once the tile joined the interface";

    browser->setBrowsedTree (SampleMapBrowser::createTreeFromReferences (references));
    ASSERT_EQ (browser->getNumColumns(), 3);
    auto& first = *browser->getColumn (0);
    auto& second = *browser->getColumn (1);
    auto& third = *browser->getColumn (2);
    ScopedWindow::pump (30);

    // A click on "Strings", the second row of the first column.
    MouseDriver mouse (*s.root);
    mouse.click (first, { 40, SampleMapBrowser::rowHeight + SampleMapBrowser::rowHeight / 2 });

    EXPECT_EQ (namesOf (second.getTree()), juce::StringArray ({ "Solo", "Viola", "Violin" }));
    EXPECT_EQ (third.getNumRows(), 0);
    auto* tileComponent = s.p->getContent()->getComponent (0);
    EXPECT_EQ (tileComponent->getValue(), juce::var ("{PROJECT_FOLDER}Strings/"));
    ASSERT_EQ (s.calls().size(), 1) << jsonText (s.calls());
    EXPECT_EQ (jsonText (s.calls()[0]), jsonText (BrowserInInterface::call ("T", "{PROJECT_FOLDER}Strings/")));

    second.getList().selectRow (0); // "Solo"
    EXPECT_EQ (namesOf (third.getTree()), juce::StringArray ({ "Cello" }));

    // The last column: the id goes out, no other column changes.
    const auto firstTree = first.getTree(), secondTree = second.getTree();
    third.getList().selectRow (0);
    EXPECT_EQ (first.getTree(), firstTree);
    EXPECT_EQ (second.getTree(), secondTree);
    EXPECT_EQ (first.getList().getSelectedRow(), 1);
    EXPECT_EQ (tileComponent->getValue(), juce::var ("{PROJECT_FOLDER}Strings/Solo/Cello.xml"));

    // Choosing another folder empties the columns after the next one.
    second.getList().selectRow (2); // "Violin"
    EXPECT_EQ (third.getNumRows(), 0);
    EXPECT_EQ (tileComponent->getValue(), juce::var ("{PROJECT_FOLDER}Strings/Violin.xml"));
    ASSERT_EQ (s.calls().size(), 4);

    // An entry without "Name" shows an empty row; without "ID" it sends a void value.
    juce::ValueTree bare ("Entry");
    bare.appendChild (juce::ValueTree ("Entry"), nullptr);
    browser->setBrowsedTree (bare);
    browser->getColumn (0)->getList().selectRow (0);
    ASSERT_EQ (s.calls().size(), 5);
    EXPECT_TRUE (s.calls()[4][1].isVoid());
}

TEST (SampleMapBrowser, InARootPopupAttachedToAScriptButtonTheButtonGetsTheId)
{
    BrowserInInterface s;
    auto* button = s.cc->getControl (1);
    ASSERT_NE (button, nullptr);

    auto* content = new FloatingTile (&s.mc, nullptr, juce::JSON::parse (R"({"Type": "SampleMapBrowser"})"));
    content->setSize (240, 120);
    auto* popup = s.root->showComponentInRootPopup (content, button, { 10, 10 });
    ASSERT_NE (popup, nullptr);

    auto* browser = dynamic_cast<SampleMapBrowser*> (content->getCurrentFloatingPanel());
    ASSERT_NE (browser, nullptr);
    browser->setBrowsedTree (SampleMapBrowser::createTreeFromReferences (references));
    browser->getColumn (0)->getList().selectRow (0); // "Piano"

    auto* buttonComponent = s.p->getContent()->getComponent (1);
    EXPECT_EQ (buttonComponent->getValue(), juce::var ("{PROJECT_FOLDER}Piano.xml"));
    ASSERT_EQ (s.calls().size(), 1);
    EXPECT_EQ (jsonText (s.calls()[0]), jsonText (BrowserInInterface::call ("B", "{PROJECT_FOLDER}Piano.xml")));
    EXPECT_TRUE (s.p->getContent()->getComponent (0)->getValue().isVoid() || s.p->getContent()->getComponent (0)->getValue() == juce::var (0))
        << "the floating tile is not told";

    // A popup attached to something that is no script component sends nothing.
    auto* other = new FloatingTile (&s.mc, nullptr, juce::JSON::parse (R"({"Type": "SampleMapBrowser"})"));
    other->setSize (240, 120);
    s.root->showComponentInRootPopup (other, s.cc.get(), { 10, 10 });
    auto* second = dynamic_cast<SampleMapBrowser*> (other->getCurrentFloatingPanel());
    ASSERT_NE (second, nullptr);
    second->setBrowsedTree (SampleMapBrowser::createTreeFromReferences (references));
    second->getColumn (0)->getList().selectRow (1);
    EXPECT_EQ (namesOf (second->getColumn (1)->getTree()).size(), 3);
    EXPECT_EQ (s.calls().size(), 1);
}

TEST (SampleMapBrowser, WithoutAnInterfaceOnlyTheNextColumnChanges)
{
    ScopedHome home;
    AudioTestController mc (false);
    registerPanelTypes();
    FloatingTile root (&mc, nullptr);
    root.setBounds (0, 0, 300, 200);
    auto& browser = buildPanel<SampleMapBrowser> (root, R"({"Type": "SampleMapBrowser"})");
    ScopedWindow window (root, 300, 200);

    EXPECT_EQ (browser.getScriptProcessor(), nullptr);
    browser.setBrowsedTree (SampleMapBrowser::createTreeFromReferences (references));
    browser.getColumn (0)->getList().selectRow (1);
    EXPECT_EQ (namesOf (browser.getColumn (1)->getTree()), juce::StringArray ({ "Solo", "Viola", "Violin" }));
}
} // namespace SampleMapBrowserGuiTest
