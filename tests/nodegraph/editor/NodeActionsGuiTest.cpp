// The node actions on a real network shown in a canvas scroller under Xvfb: the context menu and
// the action menus read item by item, the exports into temporary node folders, the snippet on the
// system clipboard and its paste (also of hostile clipboard texts), the screenshot PNG compared
// with the canvas pixel for pixel, wrapping and surrounding with their undo, and the insert step.
#include <gtest/gtest.h>

#include <functional>

#include "tests/nodegraph/editor/GraphTestRig.h"

#include "nodegraph/editor/ContainerComponent.h"
#include "nodegraph/editor/KeyboardPopup.h"
#include "nodegraph/editor/NodeActions.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/NodePopupEditor.h"
#include "nodegraph/export/NodeExport.h"
#include "nodegraph/export/RestorableNode.h"
#include "pools/ValueTreeConverters.h"
#include "vq_core/util/ModalDialogs.h"

namespace NodeActionsGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;

/** Records every message of the dialog seam as "title|text". */
struct Messages : public ovra::ModalDialogs::Handler
{
    // The scope member is handed this object, so dialogs reach it while the scope lives. It is
    // declared after list, so list already exists when the handler goes in and is still there when
    // the scope is destroyed.
    Messages() : scope (*this) {}

    void showMessage (const juce::String& title, const juce::String& text, int) override { list.add (title + "|" + text); }
    // A question is answered with no and a name request with an empty string, and neither goes
    // into list. The tests can therefore take list.size() as the number of plain messages shown.
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    juce::StringArray list;
    ovra::ModalDialogs::ScopedHandler scope;
};

/** The items of a menu as "id:text" ("id:text:off" when disabled, "-" for a separator and
    "#text" for a section header), joined by "|". */
juce::String describe (const juce::PopupMenu& m)
{
    // Entries keep the menu's order, so one string comparison checks texts, IDs, enabled states
    // and grouping together. A disabled item 1 named "Save" would read "1:Save:off", and an empty
    // menu gives an empty string.
    juce::StringArray items;

    for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
    {
        const auto& item = it.getItem();

        // Headers and separators are sorted out first because their item ID says nothing useful;
        // only real items are written with an ID.
        if (item.isSectionHeader)
            items.add ("#" + item.text);
        else if (item.isSeparator)
            items.add ("-");
        else
            items.add (juce::String (item.itemID) + ":" + item.text + (item.isEnabled ? "" : ":off"));
    }

    return items.joinIntoString ("|");
}

/** The node folders of the class export set for one scope, then put back. */
struct ScopedNodeFolders
{
    // The old folders are read in the initialiser list, before the body replaces them. Guards can
    // be nested: the inner one puts back what the outer one had set, and the outer one then puts
    // back the folders from before the test.
    ScopedNodeFolders (const juce::File& custom, const juce::File& project)
        : oldCustom (NodeExport::getGlobalFolder()), oldProject (NodeExport::getProjectFolder())
    {
        NodeExport::setGlobalFolder (custom.getFullPathName());
        NodeExport::setProjectFolder (project);
    }

    ~ScopedNodeFolders()
    {
        NodeExport::setGlobalFolder (oldCustom.getFullPathName());
        NodeExport::setProjectFolder (oldProject);
    }

    juce::File oldCustom, oldProject;
};

/** A temporary folder, made, and removed with everything in it. */
struct TempFolder
{
    // The member initialiser below runs before this body, so the name is picked first and the
    // folder is made at once. That order matters for "TempFolder custom, project;": the first
    // folder exists when the second looks for a free name, so the two differ.
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("node-actions", "");
};

// The reader installed below is a lambda without captures, so the path it returns has to live
// outside the guard object. Two guards alive at the same time would share this one string.
juce::String docRepository;

struct ScopedDocRepository
{
    // The path is stored before the reader is installed, so a call of the reader finds the new
    // value. The destructor takes the reader away again but leaves the old text in the string,
    // which nothing here reads without a reader.
    explicit ScopedDocRepository (const juce::String& path)
    {
        docRepository = path;
        NodeActions::setDocRepositoryReader ([] { return docRepository; });
    }

    ~ScopedDocRepository() { NodeActions::setDocRepositoryReader (nullptr); }
};

/** The canvas rig with helpers for the node views. */
struct ActionRig : public GraphRig
{
    NodeComponent& view (const juce::String& id)
    {
        auto* c = graph().findNodeComponent (&node (id));
        EXPECT_NE (c, nullptr) << id;
        return *c;
    }

    // Takes the same entry point as a chosen item of the context menu, without showing a menu. The
    // result is the item's ID, so 3 copies the snippet and 8 wraps into a chain. The view is
    // looked up by node ID at each call, so a renamed node needs its new ID here.
    void act (const juce::String& id, int result) { view (id).handleContextMenuResult (result); }

    juce::String rootIds() { return GraphRig::ids (*network().getRootNode()); }

    // Undoes exactly one step. The ASSERT macros need a function returning void and leave only
    // this helper when they fail, so the calling test still runs its own checks afterwards.
    void undo()
    {
        auto* um = network().getUndoManager();
        ASSERT_NE (um, nullptr);
        ASSERT_TRUE (um->canUndo());
        um->undo();
    }
};

/** The compressed text of a tree's binary stream written byte by byte: depth "Node" trees, each
    the only child of the one above. */
juce::String deepTreeText (int depth)
{
    // The stream is written by hand so that no ValueTree of this depth has to be built or walked
    // by the test itself. Each tree is its type name, its number of properties and its number of
    // children, followed directly by the child.
    juce::MemoryOutputStream raw;

    for (int i = 0; i < depth; ++i)
    {
        raw.writeString ("Node");
        raw.writeCompressedInt (0);                   // properties
        // The innermost tree ends the chain. For a depth of 3 the child counts written are 1, 1
        // and 0.
        raw.writeCompressedInt (i + 1 < depth ? 1 : 0); // children
    }

    juce::MemoryOutputStream packed;

    {
        // The inner scope ends the compressor before the packed bytes are read. Its destructor
        // writes out what it still buffers; without that the text would be cut short and would
        // test truncation in place of depth.
        juce::GZIPCompressorOutputStream zip (packed, 9);
        zip.write (raw.getData(), raw.getDataSize());
    }

    return packed.getMemoryBlock().toBase64Encoding();
}

/** A copy of the tree without any "ID", to compare pasted copies with their originals. */
juce::ValueTree withoutIds (const juce::ValueTree& tree)
{
    // Works on a deep copy, so the IDs in the network's own tree stay. Both sides of a comparison
    // have to go through this function, as a pasted subtree differs from its original in every
    // node ID.
    auto v = tree.createCopy();
    ovra::ValueTreeConverters::forEach (v, [] (juce::ValueTree& c) { c.removeProperty (PropertyIds::ID, nullptr); return true; });
    return v;
}

/** The IDs of every node the network lists, detached ones included, in list order. */
juce::String listedNodes (DspNetwork& network)
{
    // Comparing the network's tree cannot show a node that was created and then left without a
    // parent, but this list can. A null entry is written as "null" so that it still takes up its
    // place in the text.
    juce::StringArray ids;

    for (int i = 0; i < network.getNumNodes(); ++i)
        ids.add (network.getNode (i) != nullptr ? network.getNode (i)->readId() : "null");

    return ids.joinIntoString (",");
}

// ===================================================================================== menus

TEST (NodeActionsGui, ContextMenuItemsFollowTheFoldersTheCompiledStateAndTheFreezeProperties)
{
    // Each expected text stops with "|" because the common tail is appended to it. The IDs jump
    // from 3 to 5: the screenshot, result 4, is offered in the action menu and not in this one.
    struct Case
    {
        const char* name;
        bool customFolder, projectFolder;
        const char* node;
        const char* property; // set on the node's tree before the menu is filled
        const char* expected;
    };

    const juce::String tail ("#Wrap into container|8:Chain|9:Split|10:Multi|11:Frame|12:Oversample(4x)|#Surround with nodes|13:send / receive|"
                             "14:ms_encode / ms_decode");

    const Case cases[] = {
        { "no folders", false, false, "B", nullptr, "1:Export module to Custom folder:off|2:Export module to Project folder:off|3:Export as snippet|5:Edit Properties|" },
        { "custom folder only", true, false, "B", nullptr, "1:Export module to Custom folder|2:Export module to Project folder:off|3:Export as snippet|5:Edit Properties|" },
        { "both folders", true, true, "B", nullptr, "1:Export module to Custom folder|2:Export module to Project folder|3:Export as snippet|5:Edit Properties|" },
        { "FreezedId set", false, true, "B", "FreezedId", "1:Export module to Custom folder:off|2:Export module to Project folder|3:Export as snippet|5:Edit Properties|7:Replace with hardcoded version|" },
        { "empty FreezedPath counts", false, false, "B", "FreezedPath", "1:Export module to Custom folder:off|2:Export module to Project folder:off|3:Export as snippet|5:Edit Properties|7:Replace with hardcoded version|" },
        { "compiled node", false, false, "wb", nullptr, "1:Export module to Custom folder:off|2:Export module to Project folder:off|3:Export as snippet|5:Edit Properties|6:Unfreeze hardcoded node|" },
        { "compiled node with FreezedId", false, false, "wb", "FreezedId", "1:Export module to Custom folder:off|2:Export module to Project folder:off|3:Export as snippet|5:Edit Properties|6:Unfreeze hardcoded node|" },
    };

    ActionRig t;
    ASSERT_NE (t.addToChain ("meta.width_bandpass", "wb"), nullptr);
    t.settle();

    TempFolder custom, project;
    // A path below an existing folder that is not itself created. It stands for a node folder that
    // is configured but not on disk, which turns the export items off without removing them.
    const auto missing = custom.folder.getChildFile ("missing");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedNodeFolders folders (c.customFolder ? custom.folder : missing, c.projectFolder ? project.folder : missing);
        // One rig serves all the cases, so both properties are cleared first. Otherwise the
        // FreezedId of the fourth case would still be there in the fifth, which is about an empty
        // FreezedPath alone.
        auto tree = t.node (c.node).getValueTree();
        tree.removeProperty (PropertyIds::FreezedId, nullptr);
        tree.removeProperty (PropertyIds::FreezedPath, nullptr);

        // FreezedPath is set to an empty string and FreezedId to "x". The empty one must still
        // bring up item 7, since this menu goes by the presence of the property and not by its
        // text. For the compiled node item 6 takes the place of item 7.
        if (c.property != nullptr)
            tree.setProperty (c.property, juce::String (juce::String (c.property) == "FreezedPath" ? "" : "x"), nullptr);

        juce::PopupMenu m;
        t.view (c.node).fillContextMenu (m);
        EXPECT_EQ (describe (m), juce::String (c.expected) + tail);
    }
}

TEST (NodeActionsGui, ActionMenusListTheirSectionsAndAChosenEntryClosesTheWindow)
{
    ActionRig t;
    ASSERT_NE (t.addToChain ("meta.width_bandpass", "wb"), nullptr);
    t.settle();

    const juce::String exports ("#Export Node|1:Export as custom CPP class|2:Export as project CPP class|3:Export as Base64 snippet|4:Create screenshot");
    // The second argument picks the menu: 0 export, 1 wrap, 2 surround. Any freeze or unfreeze
    // item is placed above the export section with a separator after it.
    EXPECT_EQ (describe (NodeActions::createNodeMenu (t.node ("B"), 0)), exports);
    EXPECT_EQ (describe (NodeActions::createNodeMenu (t.node ("wb"), 0)), "6:Unfreeze Node|-|" + exports);
    t.node ("B").getValueTree().setProperty (PropertyIds::FreezedId, "x", nullptr);
    EXPECT_EQ (describe (NodeActions::createNodeMenu (t.node ("B"), 0)), "7:Freeze Node (discard changes)|-|" + exports);
    // Here an empty FreezedId counts as not set and the freeze item goes away, unlike in the
    // context menu, where an empty FreezedPath is enough to show it.
    t.node ("B").getValueTree().setProperty (PropertyIds::FreezedId, "", nullptr);
    EXPECT_EQ (describe (NodeActions::createNodeMenu (t.node ("B"), 0)), exports);
    EXPECT_EQ (describe (NodeActions::createNodeMenu (t.node ("B"), 1)),
               "#Move into container|8:Wrap into chain|9:Wrap into split|10:Wrap into multi|11:Wrap into frame|12:Wrap into oversample4");
    EXPECT_EQ (describe (NodeActions::createNodeMenu (t.node ("B"), 2)), "#Surround with Node pair|13:Surround with feedback|14:Surround with M/S");
    // An index past the three menus gives an empty menu, not a repeat of the last one.
    EXPECT_EQ (describe (NodeActions::createNodeMenu (t.node ("B"), 3)), "");

    // The menu really shows, at the button.
    auto& b = t.view ("B");
    // The popup editor is opened first because its wrap button is what the menu is attached to,
    // and because the checks below need an open window to see whether it stays or closes.
    t.act ("B", NodeActions::editProperties);
    auto* popup = dynamic_cast<NodePopupEditor*> (t.scroller->getCurrentModalWindow()->getContent());
    ASSERT_NE (popup, nullptr);
    NodeComponent::showNodeMenu (&b, 1, t.scroller.get(), &popup->getWrapButton());
    // The menu is posted, not shown inside the call, so the messages have to run before it can be
    // found. The dismissal returns true only if a menu was really open, which makes it the check
    // that one was shown.
    GraphRig::drain();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    GraphRig::drain();

    // Dismissed: nothing changes and the window stays open.
    NodeActions::handleNodeMenuResult (&b, t.scroller.get(), 0);
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D,wb");
    EXPECT_NE (t.scroller->getCurrentModalWindow(), nullptr);

    // Chosen: the result is carried out and the window closes.
    NodeActions::handleNodeMenuResult (&b, t.scroller.get(), NodeActions::wrapInChain);
    // The container takes B's place, and its ID is "wrap", the node's ID and the first free
    // number: wrapB1. C, D and wb keep their order behind it.
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,wrapB1,C,D,wb");
    EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);

    // A node view gone before the posted menu runs shows none.
    juce::Component::SafePointer<NodeComponent> gone;
    NodeComponent::showNodeMenu (gone, 0, t.scroller.get(), nullptr);
    GraphRig::drain();
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

// ===================================================================================== exports

TEST (NodeActionsGui, ExportToTheCustomFolderWritesTheClassCopiesItAndNamesItAsFreezedPath)
{
    Messages messages;
    ActionRig t;
    TempFolder custom, project;
    ScopedNodeFolders folders (custom.folder, project.folder);

    // The class text names the tree it came from, so it is taken before the tree changes.
    const auto classText = t.node ("split").getCppClass (true);
    // The export has three effects, checked in turn: the file in the custom folder, the class text
    // on the clipboard and the class name in the node's FreezedPath.
    t.act ("split", NodeActions::exportToCustomFolder);
    const auto file = custom.folder.getChildFile ("split.cpp");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("/* Autogenerated code. Might get overwritten, so don't edit it. */\r\n")) << text;
    // With every CRLF pair taken out, a remaining line feed would be one written without its
    // carriage return, so this shows that the file's line endings are not mixed.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_TRUE (text.contains ("namespace custom"));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), classText);
    // Only the first line of the class text is looked for in the file. Line endings are made equal
    // on both sides, and the text is trimmed so that its first line is not an empty one.
    EXPECT_TRUE (text.replace ("\r\n", "\n").contains (classText.replace ("\r\n", "\n").trim().upToFirstOccurrenceOf ("\n", false, false)));
    EXPECT_EQ (t.node ("split").getValueTree().getProperty (PropertyIds::FreezedPath).toString(), "custom.split");

    // FreezedPath has to be written through the undo manager for this to work. The undo helper
    // also fails if the export left no step to take back.
    t.undo();
    EXPECT_FALSE (t.node ("split").getValueTree().hasProperty (PropertyIds::FreezedPath));

    // The project folder: the file, the clipboard, but the tree stays as it is.
    juce::SystemClipboard::copyTextToClipboard ("before");
    const auto projectText = t.node ("split").getCppClass (true);
    t.act ("split", NodeActions::exportToProjectFolder);
    EXPECT_TRUE (project.folder.getChildFile ("split.cpp").loadFileAsString().contains ("namespace project"));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), projectText);
    EXPECT_FALSE (t.node ("split").getValueTree().hasProperty (PropertyIds::FreezedPath));
}

TEST (NodeActionsGui, ExportsWithoutTheirFolderOrWithARefusedIdChangeNothing)
{
    Messages messages;
    ActionRig t;
    TempFolder temp;
    const auto missing = temp.folder.getChildFile ("missing");
    ScopedNodeFolders folders (missing, missing);

    // The word is a marker: if it is still on the clipboard afterwards, the exports copied
    // nothing.
    juce::SystemClipboard::copyTextToClipboard ("before");
    t.act ("split", NodeActions::exportToCustomFolder);
    t.act ("split", NodeActions::exportToProjectFolder);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "before");
    EXPECT_FALSE (t.node ("split").getValueTree().hasProperty (PropertyIds::FreezedPath));
    // An export must not create the folder it was pointed at, and a folder that is not there is
    // passed over without a dialog.
    EXPECT_FALSE (missing.exists());
    EXPECT_TRUE (messages.list.isEmpty());

    // A refused export (an ID that is no class name) names no class in the tree.
    ScopedNodeFolders present (temp.folder, missing);
    // The space makes the ID unusable as a class name. The folder exists this time, so the refusal
    // can come only from the ID, and it is reported with one message where the missing folder was
    // silent.
    t.node ("split").getValueTree().setProperty (PropertyIds::ID, "sp lit", nullptr);
    GraphRig::drain();
    // The node is found under its new ID, as the helpers that take "split" would no longer find
    // it.
    auto* renamed = t.network().findNode ("sp lit");
    ASSERT_NE (renamed, nullptr);
    t.graph().findNodeComponent (renamed)->handleContextMenuResult (NodeActions::exportToCustomFolder);
    EXPECT_FALSE (renamed->getValueTree().hasProperty (PropertyIds::FreezedPath));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "before");
    EXPECT_EQ (messages.list.size(), 1);
    // The check covers files under other names too, so a half-finished export would also be
    // noticed.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), 0);
}

// ===================================================================================== snippets

TEST (NodeActionsGui, SnippetDecodesToTheNodeTreeAndPastesAsAnEqualSubtreeWithFreshIds)
{
    Messages messages;
    ActionRig t;

    // Through the canvas's Ctrl+C, which asks the node view for result 3.
    t.select ({ "split" });
    EXPECT_TRUE (t.key ('C', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier)));
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    ASSERT_TRUE (text.startsWith ("Vennet"));
    // Six is the length of the marker "Vennet"; the rest is the Base64 form of the tree. The
    // snippet carries the original IDs, and new ones are given out by the paste.
    EXPECT_TRUE (ovra::ValueTreeConverters::convertBase64ToValueTree (text.substring (6)).isEquivalentTo (t.node ("split").getValueTree()));
    EXPECT_EQ (messages.list.joinIntoString ("\n"), "Copied to clipboard|The node was copied to the clipboard");

    // Pasted into the chain at index 1, with the window closed and the new node selected.
    t.act ("B", NodeActions::editProperties);
    ASSERT_NE (t.scroller->getCurrentModalWindow(), nullptr);
    auto* pasted = pasteNodesFromClipboard (t.scroller.get(), &t.chainNode(), 1);
    ASSERT_NE (pasted, nullptr);
    EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);
    EXPECT_EQ (t.selection(), pasted->readId());
    // The pasted node's ID is not known beforehand, so the place is checked in two parts: A is
    // still first, and the new tree has index 1 in the chain's list of nodes.
    EXPECT_EQ (GraphRig::ids (t.chainNode()).upToFirstOccurrenceOf (",", false, false), "A");
    EXPECT_EQ (t.chainNode().getValueTree().getChildWithName (PropertyIds::Nodes).indexOf (pasted->getValueTree()), 1);

    // Equal to the copied tree but for the IDs, which are all new.
    auto original = t.node ("split").getValueTree();
    auto copy = pasted->getValueTree();
    EXPECT_NE (copy.getProperty (PropertyIds::ID), original.getProperty (PropertyIds::ID));
    juce::StringArray copiedIds;
    // The walk also passes trees that are not nodes, such as the lists holding children, so the
    // type is tested before an ID is collected. Three are expected: the split and its two children
    // S1 and S2.
    ovra::ValueTreeConverters::forEach (copy, [&] (juce::ValueTree& v)
                                        {
                                            if (v.hasType (PropertyIds::Node))
                                                copiedIds.add (v.getProperty (PropertyIds::ID).toString());
                                            return true;
                                        });
    EXPECT_EQ (copiedIds.size(), 3);

    for (const auto& id : copiedIds)
    {
        EXPECT_FALSE (juce::StringArray ({ "split", "S1", "S2" }).contains (id)) << id;
        // A node's parent tree is the list of nodes and the parent of that list is the container.
        // Both being valid shows that the copy is attached, not merely registered in the network.
        EXPECT_EQ (t.network().findNode (id)->getValueTree().getParent().getParent().isValid(), true);
    }

    EXPECT_TRUE (withoutIds (copy).isEquivalentTo (withoutIds (original)));

    // One undo step takes the paste back.
    t.undo();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
}

TEST (NodeActionsGui, ASnippetFromTheNodeMenuPastesThroughTheSearchPopupIntoAnotherContainer)
{
    Messages messages;
    ActionRig t;
    const auto original = t.node ("split").getValueTree();

    // Chosen in the action menu of the split's popup editor, which closes.
    t.act ("split", NodeActions::editProperties);
    // The window must be open beforehand, or finding none after the menu result would prove
    // nothing.
    ASSERT_NE (t.scroller->getCurrentModalWindow(), nullptr);
    NodeActions::handleNodeMenuResult (&t.view ("split"), t.scroller.get(), NodeActions::copyAsSnippet);
    EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);
    ASSERT_TRUE (juce::SystemClipboard::getTextFromClipboard().startsWith (NodeActions::snippetMarker));

    // The search popup of the chain (the split lives in the root) at index 2: the clipboard's
    // entry comes first and is chosen.
    auto* chainView = dynamic_cast<ContainerComponent*> (&t.view ("chain"));
    ASSERT_NE (chainView, nullptr);
    t.graph().openCreatePopup (*chainView, 2);
    auto* holder = t.scroller->getCurrentModalWindow();
    auto* popup = holder != nullptr ? dynamic_cast<KeyboardPopup*> (holder->getContent()) : nullptr;
    ASSERT_NE (popup, nullptr);
    const auto entry = popup->getList().getEntries()[0];
    ASSERT_EQ (entry.type, KeyboardPopup::PopupList::clipboardEntry);
    EXPECT_EQ (entry.displayText, "split");
    // The entry's token goes through the popup's own path, so this covers the whole way from the
    // clipboard through the search list to the insert step. The drain lets anything the popup
    // posted finish before the chain is read.
    popup->addNodeAndClose (entry.token);
    GraphRig::drain();

    const auto ids = juce::StringArray::fromTokens (GraphRig::ids (t.chainNode()), ",", "");
    ASSERT_EQ (ids.size(), 5) << ids.joinIntoString (",");
    // Leaving out index 2 and joining the others has to give "ABCD". This proves both that the
    // paste landed at index 2 and that the old nodes kept their order, without knowing the new ID.
    EXPECT_EQ (ids[0] + ids[1] + ids[3] + ids[4], "ABCD");
    auto& pasted = t.node (ids[2]);
    EXPECT_EQ (t.selection(), ids[2]);
    EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);

    // An equal subtree whose node IDs are all new; the original stays where it was.
    EXPECT_TRUE (withoutIds (pasted.getValueTree()).isEquivalentTo (withoutIds (original)));
    juce::StringArray copiedIds;
    ovra::ValueTreeConverters::forEach (pasted.getValueTree(), [&] (juce::ValueTree& v)
                                        {
                                            if (v.hasType (PropertyIds::Node))
                                                copiedIds.add (v.getProperty (PropertyIds::ID).toString());
                                            return true;
                                        });
    ASSERT_EQ (copiedIds.size(), 3);

    for (const auto& id : copiedIds)
    {
        EXPECT_FALSE (juce::StringArray ({ "split", "S1", "S2" }).contains (id)) << id;
        EXPECT_EQ (t.network().findNode (id)->getValueTree().isAChildOf (t.chainNode().getValueTree()), true) << id;
    }

    EXPECT_EQ (GraphRig::ids (t.node ("split")), "S1,S2");
    // The root still holds just the chain and the split, so the paste went into the chosen
    // container and not beside the original.
    EXPECT_EQ (t.rootIds(), "chain,split");

    t.undo();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
}

TEST (NodeActionsGui, HostileClipboardsPasteNothingAndKeepTheNetwork)
{
    ActionRig t;
    const auto valid = NodeActions::createSnippet (t.node ("split").getValueTree());
    const auto before = t.network().getValueTree().createCopy();

    // The Base64 text begins with the decoded size and a dot. The size claim replaces just that
    // number, 200 * 1024 * 1024 = 209715200, and keeps the small real data behind it. The last
    // text has the marker and decodes properly, but its root is a Network tree and not a Node, so
    // the type alone must stop it.
    const juce::String hostile[] = {
        "",
        "no marker at all",
        valid.substring (6),                                      // the tree without the marker
        valid.substring (0, valid.length() / 2),                  // truncated
        "Vennet209715200." + valid.fromFirstOccurrenceOf (".", false, false), // a 200 MB size claim
        "Vennet" + deepTreeText (100000),                         // nesting 100,000 deep
        NodeActions::snippetMarker + ovra::ValueTreeConverters::convertValueTreeToBase64 (juce::ValueTree ("Network")), // no node
    };

    for (const auto& text : hostile)
    {
        SCOPED_TRACE (text.substring (0, 40));
        juce::SystemClipboard::copyTextToClipboard (text);
        EXPECT_EQ (pasteNodesFromClipboard (t.scroller.get(), &t.chainNode(), 0), nullptr);
        // Checked after each text, so a change is reported under the text that caused it. The one
        // snapshot taken before the loop holds for all of them, as none may alter the tree.
        EXPECT_TRUE (t.network().getValueTree().isEquivalentTo (before));
    }

    // A paste into no container pastes nothing either.
    juce::SystemClipboard::copyTextToClipboard (valid);
    EXPECT_EQ (pasteNodesFromClipboard (t.scroller.get(), nullptr, 0), nullptr);
    EXPECT_EQ (pasteNodesFromClipboard (t.scroller.get(), &t.node ("B"), 0), nullptr);
    EXPECT_TRUE (t.network().getValueTree().isEquivalentTo (before));
}

/** A snippet of a chain "big" with that many gains. */
juce::String gainsSnippet (int numGains)
{
    // A ValueTree is a handle to shared data. Gains appended through the nodes handle are
    // therefore already part of big when the snippet is made from it.
    auto big = nodeTreeWithChildren ("container.chain", "big");
    auto nodes = big.getChildWithName (PropertyIds::Nodes);

    for (int i = 0; i < numGains; ++i)
        nodes.appendChild (nodeTreeWithChildren ("core.gain", "g" + juce::String (i)), nullptr);

    return NodeActions::createSnippet (big);
}

TEST (NodeActionsGui, ASnippetOfMoreNodesThanAPasteMakesIsRefusedWithAMessage)
{
    ActionRig t;
    Messages messages;
    const auto before = t.network().getValueTree().toXmlString();
    // The tree alone would miss nodes that were created and then dropped, so the number of listed
    // nodes is compared as well. It shows that the limit is checked before nodes are created.
    const int numBefore = t.network().getNumNodes();

    // 8,000 gains (the chain makes one more): nothing is made, not even detached.
    juce::SystemClipboard::copyTextToClipboard (gainsSnippet (8000));
    EXPECT_EQ (pasteNodesFromClipboard (t.scroller.get(), &t.chainNode(), 0), nullptr);
    EXPECT_EQ (t.network().getValueTree().toXmlString(), before);
    EXPECT_EQ (t.network().getNumNodes(), numBefore);
    ASSERT_EQ (messages.list.size(), 1);
    EXPECT_TRUE (messages.list[0].startsWith ("Paste refused|")) << messages.list[0];
    // The limit is read from the constant, so the test still holds when the constant changes, as
    // long as it stays below the 8,001 nodes tried here.
    EXPECT_TRUE (messages.list[0].contains (juce::String (NodeActions::maxPastedNodes))) << messages.list[0];

    // The largest paste made: the chain and its gains, all on the canvas once it has rebuilt.
    juce::SystemClipboard::copyTextToClipboard (gainsSnippet (NodeActions::maxPastedNodes - 1));
    // The container counts too: maxPastedNodes - 1 gains and the chain around them make exactly
    // maxPastedNodes. This is the accepting side of the limit.
    auto* pasted = pasteNodesFromClipboard (t.scroller.get(), &t.chainNode(), 0);
    ASSERT_NE (pasted, nullptr);
    t.settle();
    EXPECT_EQ (pasted->getValueTree().getChildWithName (PropertyIds::Nodes).getNumChildren(), NodeActions::maxPastedNodes - 1);
    EXPECT_NE (t.graph().findNodeComponent (pasted), nullptr);
    // Still the one message of the refusal, so a paste that goes through says nothing.
    EXPECT_EQ (messages.list.size(), 1);

    // Laid out, that many nodes are taller than the largest canvas, which shows them clipped.
    EXPECT_GT (t.network().getRootNode()->getCanvasBounds ({}).getHeight(), DspNetworkGraph::maxCanvasSize);
    // The height stops at the limit although the layout asks for more. The check before this one
    // makes sure that the layout really is taller, so the limit is what decides here.
    EXPECT_EQ (t.graph().getHeight(), DspNetworkGraph::maxCanvasSize);
    t.undo();
    t.settle();
    EXPECT_EQ (t.network().getValueTree().toXmlString(), before);
}

// ===================================================================================== insert

TEST (NodeActionsGui, InsertByTokenMovesAnExistingNodeOrCreatesOneFromItsPath)
{
    ActionRig t;

    // A token that is the ID of an existing node moves that node and makes no copy. D leaves the
    // chain and stands first in the split, and the returned pointer is the same node as before.
    EXPECT_EQ (getOrCreateAndInsertNode (t.scroller.get(), &t.node ("split"), 0, "D"), &t.node ("D"));
    EXPECT_EQ (GraphRig::ids (t.node ("split")), "D,S1,S2");
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C");
    EXPECT_EQ (t.selection(), "D");

    // Index 99 lies far beyond the three nodes left in the chain, and the new node is appended at
    // the end. The token is not the ID of a node here, so it is taken as a factory path.
    auto* made = getOrCreateAndInsertNode (t.scroller.get(), &t.chainNode(), 99, "core.gain");
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C," + made->readId());
    EXPECT_EQ (t.selection(), made->readId());

    // Nothing for an empty token, an unknown path, or a container into itself; the
    // window closes in every case.
    const auto before = t.network().getValueTree().createCopy();

    for (auto token : { "", "no.such_node", "split" })
    {
        SCOPED_TRACE (token);
        // A window is opened for each token so that its closing can be seen; without it the check
        // for no window would pass by itself.
        t.act ("B", NodeActions::editProperties);
        EXPECT_EQ (getOrCreateAndInsertNode (t.scroller.get(), &t.node ("split"), 0, token), nullptr);
        EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);
        EXPECT_TRUE (t.network().getValueTree().isEquivalentTo (before));
    }

    // The chain lies inside the root, so this move would put a container below its own descendant.
    // The loop's "split" case is the direct form of the same rule.
    EXPECT_EQ (getOrCreateAndInsertNode (t.scroller.get(), &t.chainNode(), 0, t.network().getRootNode()->readId()), nullptr);
    EXPECT_TRUE (t.network().getValueTree().isEquivalentTo (before));
}

TEST (NodeActionsGui, RefusedWrapsPastesAndInsertsMakeNoNode)
{
    // Each case is refused; the network's tree and its whole node list (detached nodes too) are
    // the same after it as before.
    struct Case
    {
        const char* name;
        // setUp runs before the tree and the node list are recorded and refused runs after.
        // Whatever setUp changes is thus part of the state that has to stay as it is.
        std::function<void (ActionRig&)> setUp;
        std::function<void (ActionRig&)> refused;
    };

    // Shared by the two lambdas of one case, which is why they capture by reference. The view is
    // taken while B is still in its container. It is a safe pointer because the view belongs to
    // the canvas, and a deleted one would read as null.
    juce::Component::SafePointer<NodeComponent> takenOut;

    const Case cases[] = {
        { "a wrap whose first selected node is detached",
          [] (ActionRig& t)
          {
              // create() registers the node without giving it a parent. It stands first in the
              // selection, so the wrap has no place at which to put its container.
              t.network().create ("core.gain", "Loose");
              t.select ({ "Loose", "B" });
          },
          [] (ActionRig& t) { t.act ("B", NodeActions::wrapInChain); } },
        { "a wrap of a node taken out of its container",
          [&] (ActionRig& t)
          {
              takenOut = &t.view ("B");
              // No messages are run after the removal, so the view is expected to be there still
              // when the wrap is asked of it.
              t.node ("B").getValueTree().getParent().removeChild (t.node ("B").getValueTree(), nullptr);
          },
          [&] (ActionRig&)
          {
              ASSERT_NE (takenOut.getComponent(), nullptr);
              takenOut->handleContextMenuResult (NodeActions::wrapInSplit);
          } },
        { "a wrap into a container the factory does not make",
          [] (ActionRig& t) { t.node ("B").getValueTree().removeProperty (PropertyIds::NumChannels, nullptr); },
          [] (ActionRig& t) { t.act ("B", NodeActions::wrapInFrame); } },
        { "a paste into a node that is no container",
          [] (ActionRig& t) { juce::SystemClipboard::copyTextToClipboard (NodeActions::createSnippet (t.node ("split").getValueTree())); },
          [] (ActionRig& t) { EXPECT_EQ (pasteNodesFromClipboard (t.scroller.get(), &t.node ("B"), 0), nullptr); } },
        { "a factory path aimed at a node that is no container", [] (ActionRig&) {},
          [] (ActionRig& t) { EXPECT_EQ (getOrCreateAndInsertNode (t.scroller.get(), &t.node ("B"), 0, "core.gain"), nullptr); } },
        { "a container path aimed at a node that is no container", [] (ActionRig&) {},
          [] (ActionRig& t) { EXPECT_EQ (getOrCreateAndInsertNode (t.scroller.get(), &t.node ("C"), 0, "container.chain"), nullptr); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new rig for each case, since the set-ups leave nodes detached or without properties.
        ActionRig t;
        c.setUp (t);
        const auto tree = t.network().getValueTree().createCopy();
        const auto nodes = listedNodes (t.network());
        c.refused (t);
        EXPECT_EQ (listedNodes (t.network()), nodes);
        EXPECT_TRUE (t.network().getValueTree().isEquivalentTo (tree));
    }
}

// ===================================================================================== screenshot

TEST (NodeActionsGui, ScreenshotIsThePngOfTheCanvasOverTheNodeAndReplacesTheLastOne)
{
    Messages messages;
    ActionRig t;
    TempFolder repo;

    // No repository: nothing.
    t.act ("B", NodeActions::createScreenshot);
    EXPECT_EQ (repo.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (messages.list.isEmpty());

    ScopedDocRepository doc (repo.folder.getFullPathName());
    // The picture's path is the repository, then images/vennet, then the node's ID with ".png".
    // The folders do not exist yet, so the first shot has to make them.
    const auto file = repo.folder.getChildFile ("images/vennet/B.png");

    for (int shot = 0; shot < 2; ++shot)
    {
        SCOPED_TRACE (shot);

        // The second shot sees the node folded, in another size.
        if (shot == 1)
        {
            t.node ("B").getValueTree().setProperty (PropertyIds::Folded, true, nullptr);
            t.settle();
        }

        auto& view = t.view ("B");
        t.act ("B", NodeActions::createScreenshot);
        ASSERT_TRUE (file.existsAsFile());
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds().getWidth(), view.getWidth());
        EXPECT_EQ (image.getBounds().getHeight(), view.getHeight());

        // The expected picture is cut out of the canvas at the node's area and not painted from
        // the node view alone, so the canvas behind and over the node counts too. The scale of 1
        // gives one image pixel for each component pixel, as the size checks above need.
        const auto expected = t.graph().createComponentSnapshot (t.graph().getLocalArea (&view, view.getLocalBounds()), true, 1.0f);
        int different = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                different += image.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (different, 0);
        EXPECT_EQ (messages.list[shot], "Screenshot added to repository|The screenshot was saved at " + file.getFullPathName());
    }

    // Two shots leave one file, so the second replaced the first and no temporary file stayed
    // behind.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (NodeActionsGui, AScreenshotIdThatLeavesTheFolderIsRefusedWithAMessage)
{
    Messages messages;
    ActionRig t;
    TempFolder repo;
    // The repository is one level inside the temporary folder and is not created here. An ID such
    // as "../x" would lead from images/vennet to images/x.png, which is still below the temporary
    // folder, so the recursive search further down would find it.
    ScopedDocRepository doc (repo.folder.getChildFile ("repo").getFullPathName());

    // These IDs climb out of the image folder, climb out by way of a named folder, are the parent
    // folder itself, or go into a subfolder. The last one does not leave the folder but is refused
    // as well.
    for (auto id : { "../x", "a/../../x", "..", "sub/x" })
    {
        SCOPED_TRACE (id);
        messages.list.clear();
        t.node ("B").getValueTree().setProperty (PropertyIds::ID, id, nullptr);
        GraphRig::drain();
        auto* n = t.network().findNode (id);
        ASSERT_NE (n, nullptr);
        t.graph().findNodeComponent (n)->handleContextMenuResult (NodeActions::createScreenshot);
        ASSERT_EQ (messages.list.size(), 1);
        EXPECT_TRUE (messages.list[0].startsWith ("Screenshot not saved|"));
        // The ID is put back to "B" because the next round looks the node up by that name.
        t.node (id).getValueTree().setProperty (PropertyIds::ID, "B", nullptr);
        GraphRig::drain();
    }

    juce::StringArray files;

    for (const auto& f : repo.folder.findChildFiles (juce::File::findFiles, true))
        files.add (f.getFullPathName());

    EXPECT_TRUE (files.isEmpty()) << files.joinIntoString ("\n");

    // A folder that cannot be made (a file stands in its place): a message, not silence.
    messages.list.clear();
    repo.folder.getChildFile ("repo/images").createDirectory();
    // With a plain file at the place of the folder, the directory cannot be made. The message must
    // report it, and the file must keep its content.
    repo.folder.getChildFile ("repo/images/vennet").replaceWithText ("in the way");
    t.act ("B", NodeActions::createScreenshot);
    ASSERT_EQ (messages.list.size(), 1);
    EXPECT_TRUE (messages.list[0].startsWith ("Screenshot not saved|The screenshot could not be written")) << messages.list[0];
    EXPECT_EQ (repo.folder.getChildFile ("repo/images/vennet").loadFileAsString(), "in the way");
}

TEST (NodeActionsGui, AScreenshotFolderThatLinksOutOfTheDocumentationIsRefused)
{
    Messages messages;
    ActionRig t;
    TempFolder repo, outside;
    ScopedDocRepository doc (repo.folder.getFullPathName());

    // "images/vennet" itself, and "images" above it, each a link to a folder elsewhere.
    for (auto* linked : { "images/vennet", "images" })
    {
        SCOPED_TRACE (linked);
        // Removes the link or folders of the round before, so that each round has exactly one link
        // on the path.
        repo.folder.getChildFile ("images").deleteRecursively();
        const auto link = repo.folder.getChildFile (linked);
        ASSERT_TRUE (link.getParentDirectory().createDirectory().wasOk());
        // The call is made on the folder the link leads to, and its argument is the link to
        // create. For "images" the screenshot path then runs through the link one level above the
        // image folder.
        ASSERT_TRUE (outside.folder.createSymbolicLink (link, true));

        messages.list.clear();
        t.act ("B", NodeActions::createScreenshot);
        ASSERT_EQ (messages.list.size(), 1);
        EXPECT_TRUE (messages.list[0].startsWith ("Screenshot not saved|")) << messages.list[0];
        EXPECT_TRUE (messages.list[0].contains ("outside the documentation folder")) << messages.list[0];
        EXPECT_EQ (outside.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing written through the link";
    }

    // A link to the screenshot file itself.
    repo.folder.getChildFile ("images").deleteRecursively();
    ASSERT_TRUE (repo.folder.getChildFile ("images/vennet").createDirectory().wasOk());
    const auto target = outside.folder.getChildFile ("victim.png");
    ASSERT_TRUE (target.replaceWithText ("keep"));
    // The folders are real this time and only the last part of the path is a link, so checking the
    // folder alone would not catch it. The text "keep" shows whether something was written through
    // the link.
    ASSERT_TRUE (target.createSymbolicLink (repo.folder.getChildFile ("images/vennet/B.png"), true));
    messages.list.clear();
    t.act ("B", NodeActions::createScreenshot);
    ASSERT_EQ (messages.list.size(), 1);
    EXPECT_TRUE (messages.list[0].startsWith ("Screenshot not saved|")) << messages.list[0];
    EXPECT_EQ (target.loadFileAsString(), "keep");
}

// ===================================================================================== wrap

TEST (NodeActionsGui, WrapTakesTheNodeOrTheSelectionIntoANewContainerAndUndoesInOneStep)
{
    ActionRig t;

    // A free ID: "wrapB1" exists, so the container is "wrapB2".
    ASSERT_NE (t.addToChain ("core.gain", "wrapB1"), nullptr);
    t.settle();
    // B is deliberately not part of the selection. The action then takes the clicked node alone
    // and leaves A and C where they are.
    t.select ({ "A", "C" });
    t.act ("B", NodeActions::wrapInChain);
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,wrapB2,C,D,wrapB1");
    EXPECT_EQ (GraphRig::ids (t.node ("wrapB2")), "B");
    EXPECT_EQ (t.node ("wrapB2").getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "container.chain");
    t.undo();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D,wrapB1");

    // A node of a three-node selection: all three in selection order, at the first one's place.
    t.select ({ "C", "S1", "A" });
    t.settle();
    // S1 is selected, so the whole selection moves, also across containers. Without A and C the
    // chain is B, D, wrapB1, and the new container goes where C stood, between B and D. Its ID is
    // built from the clicked node S1 and the number 1, which gives wrapS11.
    t.act ("S1", NodeActions::wrapInSplit);
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "B,wrapS11,D,wrapB1");
    EXPECT_EQ (GraphRig::ids (t.node ("wrapS11")), "C,S1,A");
    EXPECT_EQ (GraphRig::ids (t.node ("split")), "S2");
    t.undo();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D,wrapB1");
    EXPECT_EQ (GraphRig::ids (t.node ("split")), "S1,S2");
}

TEST (NodeActionsGui, WrapPathsFollowTheResultAndTheNodeChannels)
{
    struct Case
    {
        int result;
        int channels; // -1: no "NumChannels"
        const char* path;
        bool made = true; // the container factory makes no "frame0_block"
    };

    const Case cases[] = {
        { NodeActions::wrapInChain, 2, "container.chain" },   { NodeActions::wrapInSplit, 2, "container.split" },
        { NodeActions::wrapInMulti, 2, "container.multi" },   { NodeActions::wrapInFrame, 2, "container.frame2_block" },
        { NodeActions::wrapInFrame, -1, "container.frame0_block", false }, { NodeActions::wrapInOversample, 2, "container.oversample4x" },
    };

    ActionRig t;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        if (c.channels < 0)
            t.node ("B").getValueTree().removeProperty (PropertyIds::NumChannels, nullptr);

        // The path is checked by itself first, so a wrong name can be told from a wrap that fails.
        // The frame container takes its number from the node: 2 channels give frame2_block, and a
        // missing property gives frame0_block.
        EXPECT_EQ (NodeActions::getWrapContainerPath (c.result, t.node ("B")), c.path);
        // With nothing selected, the wrap concerns B alone.
        t.network().getSelection().deselectAll();
        t.act ("B", c.result);

        // An undone wrap leaves its container among the network's detached nodes, so each wrap
        // gets a new ID; the container stands at B's place.
        auto* container = t.network().getNodeForValueTree (t.chainNode().getValueTree().getChildWithName (PropertyIds::Nodes).getChild (1));

        // A container path the node library does not make (yet) leaves the network unchanged.
        EXPECT_EQ (container != nullptr && container != &t.node ("B"), c.made);

        // When no container was made, index 1 still holds B. There is no step to undo in that
        // case, so the loop goes on before reaching the undo.
        if (container == nullptr || container == &t.node ("B"))
        {
            EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
            continue;
        }

        EXPECT_EQ (container->getValueTree().getProperty (PropertyIds::FactoryPath).toString(), c.path);
        EXPECT_EQ (GraphRig::ids (*container), "B");
        t.undo();
        EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");
        t.node ("B").getValueTree().setProperty (PropertyIds::NumChannels, 2, nullptr);
        t.settle();
    }
}

TEST (NodeActionsGui, SurroundInsertsTheRoutingPairAndTheRootIsRefused)
{
    ActionRig t;

    // Two nodes are added to the four: the chain becomes A, receive, B, send, C, D. The pair's IDs
    // are not known beforehand, so they are read from the chain by position.
    t.act ("B", NodeActions::surroundWithFeedback);
    auto ids = juce::StringArray::fromTokens (GraphRig::ids (t.chainNode()), ",", "");
    ASSERT_EQ (ids.size(), 6) << ids.joinIntoString (",");
    EXPECT_EQ (ids[2], "B");
    auto& receive = t.node (ids[1]);
    auto& send = t.node (ids[3]);
    EXPECT_EQ (receive.getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "routing.receive");
    EXPECT_EQ (send.getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "routing.send");
    // The pair is joined through the send's Connection property, which holds the ID of the
    // receive. Inserting the two nodes without it would give no feedback path.
    EXPECT_EQ (send.getNodeProperty (PropertyIds::Connection).toString(), receive.readId());
    t.undo();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");

    t.act ("C", NodeActions::surroundWithMidSide);
    ids = juce::StringArray::fromTokens (GraphRig::ids (t.chainNode()), ",", "");
    ASSERT_EQ (ids.size(), 6) << ids.joinIntoString (",");
    EXPECT_EQ (t.node (ids[2]).getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "routing.ms_decode");
    EXPECT_EQ (ids[3], "C");
    EXPECT_EQ (t.node (ids[4]).getValueTree().getProperty (PropertyIds::FactoryPath).toString(), "routing.ms_encode");
    t.undo();
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,B,C,D");

    // The root: its parent tree is the network's, so nothing wraps or surrounds it.
    auto& root = *t.network().getRootNode();
    const auto before = t.network().getValueTree().createCopy();
    t.network().getSelection().deselectAll();
    t.network().getSelection().addToSelection (&root);
    // The root and B are selected together, so the loop also covers a wrap asked of the root while
    // a node that could be wrapped is in the selection.
    t.network().getSelection().addToSelection (&t.node ("B"));

    // The loop depends on the wrap and surround results being consecutive numbers, 8 to 14 as the
    // menus list them.
    for (int r = NodeActions::wrapInChain; r <= NodeActions::surroundWithMidSide; ++r)
    {
        SCOPED_TRACE (r);
        t.graph().findNodeComponent (&root)->handleContextMenuResult (r);
        EXPECT_TRUE (t.network().getValueTree().isEquivalentTo (before));
    }

    // A selected root is left where it is when a selected node is wrapped.
    t.act ("B", NodeActions::wrapInChain);
    EXPECT_EQ (t.network().getValueTree().getChildWithName (PropertyIds::Node), root.getValueTree());
    // B alone is in the new container, although the root was selected along with it.
    EXPECT_EQ (GraphRig::ids (t.chainNode()), "A,wrapB1,C,D");
}

/** The chain's macro "Drive" on A's and C's first knobs and the peak "P" (in the chain) on D's:
    three connections whose ends all stay in the network through a wrap or a surround. */
struct ConnectedRig : public ActionRig
{
    // The peak and the macro are made first, as a connection needs its source to exist. The flag
    // at the end of a drag description tells a modulation source (true) from a macro (false),
    // which is why the peak's has no parameter name.
    ConnectedRig()
    {
        addToChain ("core.peak", "P");
        addMacro ("Drive");
        node ("A").getParameter (0)->addConnectionFrom (createConnectionDragDescription ("chain", "Drive", false));
        node ("C").getParameter (0)->addConnectionFrom (createConnectionDragDescription ("chain", "Drive", false));
        node ("D").getParameter (0)->addConnectionFrom (createConnectionDragDescription ("P", {}, true));
        settle();
        // Forgets the steps of building the rig, so the single undo in the test can take back only
        // the action, and canUndo() proves that the action was recorded.
        network().getUndoManagerObject().clearUndoHistory();
    }

    // Connections are stored with their source: those of a macro in its parameter tree, those of
    // the peak in its node tree. A target that loses its link therefore shows as a lower number
    // here, wherever the target has moved to.
    int driveTargets() { return chainNode().findParameter ("Drive")->data.getChildWithName (PropertyIds::Connections).getNumChildren(); }
    int peakTargets() { return node ("P").getValueTree().getChildWithName (PropertyIds::ModulationTargets).getNumChildren(); }

    juce::String treeText() { return network().getValueTree().toXmlString(); }
};

TEST (NodeActionsGui, WrapAndSurroundKeepConnectionsWhoseEndsStayAndUndoRedoRoundTripsTheTree)
{
    struct Case
    {
        const char* name;
        std::initializer_list<const char*> selection;
        const char* actOn;
        int result;
    };

    // The sources, the targets, and both at once move.
    const Case cases[] = {
        { "wrap the targets", { "A", "C" }, "A", NodeActions::wrapInChain },
        { "wrap the peak and its target", { "P", "D" }, "D", NodeActions::wrapInSplit },
        { "wrap all", { "A", "B", "C", "D", "P" }, "B", NodeActions::wrapInMulti },
        { "surround a target", {}, "C", NodeActions::surroundWithFeedback },
        { "surround the peak", {}, "P", NodeActions::surroundWithMidSide },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case, since the test ends with the action redone and the tree
        // changed.
        SCOPED_TRACE (c.name);
        ConnectedRig t;
        ASSERT_EQ (t.driveTargets(), 2);
        ASSERT_EQ (t.peakTargets(), 1);
        const auto before = t.treeText();

        // The surround cases pass an empty selection, so the action takes the clicked node alone.
        t.select (c.selection);
        t.act (c.actOn, c.result);
        t.settle();
        EXPECT_NE (t.treeText(), before);
        EXPECT_EQ (t.driveTargets(), 2);
        EXPECT_EQ (t.peakTargets(), 1);
        const auto after = t.treeText();

        auto& um = t.network().getUndoManagerObject();
        ASSERT_TRUE (um.canUndo());
        // One undo has to restore the whole text, including connections, IDs and the order of
        // nodes. An action split into two steps would fail here.
        um.undo();
        t.settle();
        EXPECT_EQ (t.treeText(), before);
        ASSERT_TRUE (um.canRedo());
        um.redo();
        t.settle();
        // The redone tree must match in every character, so the redo has to bring back the same
        // IDs and not give out new ones.
        EXPECT_EQ (t.treeText(), after);
        EXPECT_EQ (t.driveTargets(), 2);
        EXPECT_EQ (t.peakTargets(), 1);
    }
}


// ===================================================================================== others

TEST (NodeActionsGui, UnknownResultsDoNothingAndEditPropertiesOpensThePopupOverTheNode)
{
    ActionRig t;
    const auto before = t.network().getValueTree().createCopy();

    // The numbers lie around the valid range: 0 is a dismissed menu, -1 is below it, and 15 is the
    // first after the last item, 14. None of them may open a window either.
    for (int r : { 0, -1, 15, 1000 })
        t.act ("B", r);

    EXPECT_TRUE (t.network().getValueTree().isEquivalentTo (before));
    EXPECT_EQ (t.scroller->getCurrentModalWindow(), nullptr);

    auto& view = t.view ("B");
    t.act ("B", NodeActions::editProperties);
    auto* window = t.scroller->getCurrentModalWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_NE (dynamic_cast<NodePopupEditor*> (window->getContent()), nullptr);
    // The target area is kept in the scroller's coordinates, so the view's bounds are converted
    // before comparing.
    EXPECT_EQ (window->getTargetArea(), t.scroller->getLocalArea (&view, view.getLocalBounds()));
}
} // namespace NodeActionsGuiTest
