// The numbered node actions of the node view, its menus, and the insert and paste steps of the
// editor's popups.
#include "nodegraph/editor/NodeActions.h"

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/core/NodeGraphIds.h"
#include "nodegraph/editor/CanvasScroller.h"
#include "nodegraph/editor/DspNetworkGraph.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/NodePopupEditor.h"
#include "nodegraph/export/NodeExport.h"
#include "nodegraph/export/RestorableNode.h"
#include "pools/ValueTreeConverters.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"
#include "vq_core/util/ModalDialogs.h"
#include "vq_core/util/SafeFiles.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vennet
{
namespace
{
std::atomic<NodeActions::DocRepositoryReader> docRepositoryReader { nullptr };
std::atomic<NodeActions::CodeEditorOpener> nodeMenuCodeEditorOpener { nullptr };

DspNetworkGraph::ScrollableParent* asScroller (juce::Component* c)
{
    return dynamic_cast<DspNetworkGraph::ScrollableParent*> (c);
}

void closeModalWindow (juce::Component* scroller)
{
    if (auto* s = asScroller (scroller))
        s->setCurrentModalWindow (nullptr, {});
}

/** Whether nodes can go into the target: checked before a node is made for it, since every node
    made stays listed in the network, detached, when the insertion is then refused. */
bool takesNodes (NodeBase* container)
{
    return container != nullptr && container->getRootNetwork() != nullptr && dynamic_cast<NodeContainer*> (container) != nullptr;
}

/** Puts the node's tree into the container at the index (appended when out of range) and makes
    it the only selected node. Refuses what would break the tree: the root, the container itself
    or a node that holds the container. */
bool insertAndSelect (NodeBase& container, NodeBase& node, int index)
{
    auto* network = container.getRootNetwork();
    auto* c = dynamic_cast<NodeContainer*> (&container);
    auto tree = node.getValueTree();

    if (network == nullptr || c == nullptr || &node == network->getRootNode() || tree == container.getValueTree()
        || container.getValueTree().isAChildOf (tree))
        return false;

    auto* um = network->getUndoManager();

    if (um != nullptr)
        um->beginNewTransaction();

    // A move keeps the connections from and to the node (a plain removal deletes them); an
    // index beyond the end appends.
    node.setParent (juce::var (&container), index);

    network->getSelection().deselectAll();
    network->updateSelection (&node, 0);
    return true;
}

/** The "Node" trees in the tree (itself included), counted up to the limit. */
int countNodeTrees (const juce::ValueTree& tree, int limit)
{
    int n = 0;
    std::vector<juce::ValueTree> pending { tree };

    while (! pending.empty() && n < limit)
    {
        auto t = pending.back();
        pending.pop_back();

        if (t.hasType (PropertyIds::Node))
            ++n;

        for (const auto& c : t)
            pending.push_back (c);
    }

    return n;
}

juce::File documentationRoot()
{
    auto reader = docRepositoryReader.load();
    const auto path = reader != nullptr ? reader() : juce::String();

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};

    return juce::File (path);
}

juce::File screenshotFolder()
{
    const auto root = documentationRoot();
    return root == juce::File() ? juce::File() : root.getChildFile ("images/vennet/");
}

/** A node ID names the screenshot file: only a single plain path component stays inside the
    folder. */
bool isSingleFileName (const juce::String& id)
{
    return id.isNotEmpty() && id != "." && id != ".." && ! id.containsAnyOf ("/\\") && ! id.containsChar (0)
           && id.trim() == id;
}

/** The PNG goes to a temporary file beside the target and replaces it only once all of it is on
    disk. */
bool writePng (const juce::Image& image, const juce::File& target)
{
    juce::TemporaryFile temp (target);
    bool written = false;

    {
        juce::FileOutputStream out (temp.getFile(), 16384);
        juce::PNGImageFormat png;
        written = out.openedOk() && png.writeImageToStream (image, out);
        out.flush();
        written = written && out.getStatus().wasOk();
    }

    return written && temp.getFile().getSize() > 0 && temp.overwriteTargetFileWithTemporary();
}
} // namespace

// ===================================================================================== helpers

namespace NodeActions
{
juce::String createSnippet (const juce::ValueTree& nodeTree)
{
    return snippetMarker + ovra::ValueTreeConverters::convertValueTreeToBase64 (nodeTree);
}

juce::ValueTree readSnippet (const juce::String& text)
{
    if (! text.contains (snippetMarker))
        return {};

    // The text form is read by the bounded tree reader: the clipboard is outside data.
    auto tree = ovra::ValueTreeConverters::convertBase64ToValueTree (text.fromFirstOccurrenceOf (snippetMarker, false, false).trim());
    return tree.hasType (PropertyIds::Node) ? tree : juce::ValueTree();
}

void setDocRepositoryReader (DocRepositoryReader reader)
{
    docRepositoryReader.store (reader);
}

void setCodeEditorOpener (CodeEditorOpener opener)
{
    nodeMenuCodeEditorOpener.store (opener);
}

CodeEditorOpener getCodeEditorOpener()
{
    return nodeMenuCodeEditorOpener.load();
}

juce::Rectangle<int> getCodeEditorSize (const juce::Component& scroller)
{
    return { juce::jlimit (0, 1280, scroller.getWidth() - 200), juce::jlimit (0, 800, scroller.getHeight() - 200) };
}

juce::PopupMenu createNodeMenu (NodeBase& node, int kind)
{
    juce::PopupMenu m;

    if (kind == 0)
    {
        if (node.asRestorableNode() != nullptr)
        {
            m.addItem (unfreeze, "Unfreeze Node");
            m.addSeparator();
        }

        if (node.getValueTree().getProperty (PropertyIds::FreezedId).toString().isNotEmpty())
        {
            m.addItem (freeze, "Freeze Node (discard changes)");
            m.addSeparator();
        }

        m.addSectionHeader ("Export Node");
        m.addItem (exportToCustomFolder, "Export as custom CPP class");
        m.addItem (exportToProjectFolder, "Export as project CPP class");
        m.addItem (copyAsSnippet, "Export as Base64 snippet");
        m.addItem (createScreenshot, "Create screenshot");
    }
    else if (kind == 1)
    {
        m.addSectionHeader ("Move into container");
        m.addItem (wrapInChain, "Wrap into chain");
        m.addItem (wrapInSplit, "Wrap into split");
        m.addItem (wrapInMulti, "Wrap into multi");
        m.addItem (wrapInFrame, "Wrap into frame");
        m.addItem (wrapInOversample, "Wrap into oversample4");
    }
    else if (kind == 2)
    {
        m.addSectionHeader ("Surround with Node pair");
        m.addItem (surroundWithFeedback, "Surround with feedback");
        m.addItem (surroundWithMidSide, "Surround with M/S");
    }

    return m;
}

void handleNodeMenuResult (NodeComponent* component, juce::Component* scroller, int result)
{
    if (result == 0 || component == nullptr)
        return;

    component->handleContextMenuResult (result);
    closeModalWindow (scroller);
}

juce::String getWrapContainerId (DspNetwork& network, const juce::String& nodeId)
{
    for (int k = 1;; ++k)
    {
        const auto id = "wrap" + nodeId + juce::String (k);

        if (network.findNode (id) == nullptr)
            return id;
    }
}

juce::String getWrapContainerPath (int result, const NodeBase& node)
{
    switch (result)
    {
        case wrapInChain: return "container.chain";
        case wrapInSplit: return "container.split";
        case wrapInMulti: return "container.multi";
        case wrapInFrame: return "container.frame" + juce::String (node.readNumChannels()) + "_block";
        case wrapInOversample: return "container.oversample4x";
        default: return {};
    }
}
} // namespace NodeActions

// ================================================================================ node actions

void NodeComponent::fillContextMenu (juce::PopupMenu& m)
{
    using namespace NodeActions;
    auto* n = getNode();

    m.addItem (exportToCustomFolder, "Export module to Custom folder", NodeExport::globalFolderExists());
    m.addItem (exportToProjectFolder, "Export module to Project folder", NodeExport::projectFolderExists());
    m.addItem (copyAsSnippet, "Export as snippet");
    m.addItem (editProperties, "Edit Properties");

    if (n != nullptr && n->asRestorableNode() != nullptr)
        m.addItem (unfreeze, "Unfreeze hardcoded node");
    else if (dataReference.hasProperty (PropertyIds::FreezedId) || dataReference.hasProperty (PropertyIds::FreezedPath))
        m.addItem (freeze, "Replace with hardcoded version");

    m.addSectionHeader ("Wrap into container");
    m.addItem (wrapInChain, "Chain");
    m.addItem (wrapInSplit, "Split");
    m.addItem (wrapInMulti, "Multi");
    m.addItem (wrapInFrame, "Frame");
    m.addItem (wrapInOversample, "Oversample(4x)");
    m.addSectionHeader ("Surround with nodes");
    m.addItem (surroundWithFeedback, "send / receive");
    m.addItem (surroundWithMidSide, "ms_encode / ms_decode");
}

void NodeComponent::handleContextMenuResult (int result)
{
    using namespace NodeActions;
    auto* n = getNode();
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;

    if (network == nullptr)
        return;

    auto* um = network->getUndoManager();
    const auto id = n->readId();

    switch (result)
    {
        case exportToCustomFolder:
        case exportToProjectFolder:
        {
            const bool custom = result == exportToCustomFolder;

            if (! (custom ? NodeExport::globalFolderExists() : NodeExport::projectFolderExists()))
                return;

            const auto folder = custom ? NodeExport::getGlobalFolder() : NodeExport::getProjectFolder();

            // A refused or failed export has told the user already; naming a class that was not
            // written would make a later freeze look for it.
            if (NodeExport::exportNodeClass (*n, folder).failed())
                return;

            juce::SystemClipboard::copyTextToClipboard (n->getCppClass (true));

            if (custom)
                n->getValueTree().setProperty (PropertyIds::FreezedPath, "custom." + id, um);

            return;
        }

        case copyAsSnippet:
            juce::SystemClipboard::copyTextToClipboard (createSnippet (n->getValueTree()));
            ovra::showMessageWindow ("Copied to clipboard", "The node was copied to the clipboard");
            return;

        case createScreenshot:
        {
            const auto folder = screenshotFolder();
            auto* canvas = findParentComponentOfClass<DspNetworkGraph>();

            if (folder == juce::File() || canvas == nullptr)
                return;

            if (! isSingleFileName (id) || folder.getChildFile (id).getParentDirectory() != folder)
            {
                ovra::showMessageWindow ("Screenshot not saved",
                                         "The node ID \"" + id + "\" cannot name a file in " + folder.getFullPathName() + ".", 3);
                return;
            }

            const auto file = folder.getChildFile (id + ".png");

            // A link in the folder (or the file) may lead out of the documentation: compared as
            // canonical paths, before anything is made or written.
            if (! ovra::SafeFiles::isInside (file, documentationRoot()))
            {
                ovra::showMessageWindow ("Screenshot not saved",
                                         "The screenshot " + file.getFullPathName() + " would lie outside the documentation folder "
                                             + documentationRoot().getFullPathName() + " (a symbolic link leads out of it).",
                                         3);
                return;
            }
            const auto area = canvas->getLocalArea (this, getLocalBounds()).getIntersection (canvas->getLocalBounds());
            const auto image = area.isEmpty() ? juce::Image() : canvas->createComponentSnapshot (area, true, 1.0f);

            if (! image.isValid() || ! folder.createDirectory().wasOk() || ! writePng (image, file))
            {
                ovra::showMessageWindow ("Screenshot not saved", "The screenshot could not be written to " + file.getFullPathName() + ".", 3);
                return;
            }

            ovra::showMessageWindow ("Screenshot added to repository", "The screenshot was saved at " + file.getFullPathName());
            return;
        }

        case editProperties:
        {
            if (auto* scroller = findParentComponentOfClass<DspNetworkGraph::ScrollableParent>())
                scroller->setCurrentModalWindow (new NodePopupEditor (this), scroller->getLocalArea (this, getLocalBounds()));

            return;
        }

        case unfreeze:
        case freeze:
        {
            if (auto* canvas = findParentComponentOfClass<DspNetworkGraph>())
                result == unfreeze ? canvas->unfreezeNode (n) : canvas->freezeNode (n);

            return;
        }

        case wrapInChain:
        case wrapInSplit:
        case wrapInMulti:
        case wrapInFrame:
        case wrapInOversample:
        {
            // The root's parent is the network's own tree: a container there would break it.
            if (n == network->getRootNode())
                return;

            juce::Array<NodeBase*> moved;

            if (network->isSelected (n))
            {
                for (const auto& s : network->getSelection().getItemArray())
                    if (auto* sn = s.get(); sn != nullptr && sn != network->getRootNode())
                        moved.add (sn);
            }
            else
            {
                moved.add (n);
            }

            auto first = moved.getFirst()->getValueTree();
            auto parent = first.getParent();

            if (! parent.isValid())
                return;

            // Made only once the wrap is known to take place: a refused one would leave the
            // container behind among the network's detached nodes.
            auto* container = dynamic_cast<NodeBase*> (network->create (getWrapContainerPath (result, *n), getWrapContainerId (*network, id)).getObject());
            auto* c = dynamic_cast<NodeContainer*> (container);

            if (c == nullptr)
                return;

            if (um != nullptr)
                um->beginNewTransaction();

            // The container goes in first, before the first node: the moved nodes before it in
            // the same parent leave afterwards, so it ends up at the first node's place.
            parent.addChild (container->getValueTree(), parent.indexOf (first), um);

            for (auto* m : moved)
            {
                auto tree = m->getValueTree();

                // A selected node that holds the target place would end up inside itself.
                if (tree == parent || parent.isAChildOf (tree))
                    continue;

                // Moved as a move: connections from and to the node see that it stays in the
                // network and keep their trees (a plain removal deletes them).
                m->setParent (juce::var (container), -1);
            }

            return;
        }

        case surroundWithFeedback:
        case surroundWithMidSide:
        {
            auto tree = n->getValueTree();
            auto parent = tree.getParent();

            if (n == network->getRootNode() || ! parent.isValid())
                return;

            const bool feedback = result == surroundWithFeedback;

            if (um != nullptr)
                um->beginNewTransaction();

            juce::String firstId;

            if (auto* before = dynamic_cast<NodeBase*> (network->create (feedback ? "routing.receive" : "routing.ms_decode", {}).getObject()))
            {
                parent.addChild (before->getValueTree(), parent.indexOf (tree), um);
                firstId = before->readId();
            }

            if (auto* after = dynamic_cast<NodeBase*> (network->create (feedback ? "routing.send" : "routing.ms_encode", {}).getObject()))
            {
                parent.addChild (after->getValueTree(), parent.indexOf (tree) + 1, um);
                after->setNodeProperty (PropertyIds::Connection, firstId);
            }

            return;
        }

        default: return;
    }
}

void NodeComponent::showNodeMenu (juce::Component::SafePointer<NodeComponent> component, int kind,
                                  juce::Component::SafePointer<juce::Component> scroller,
                                  juce::Component::SafePointer<juce::Component> button)
{
    auto* c = component.getComponent();
    auto* n = c != nullptr ? c->getNode() : nullptr;

    if (n == nullptr)
        return;

    auto menu = NodeActions::createNodeMenu (*n, kind);

    if (menu.getNumItems() == 0)
        return;

    // The look-and-feel lives as long as the menu: the callback owns it.
    auto laf = std::make_shared<ovra::PopupLookAndFeel>();
    menu.setLookAndFeel (laf.get());

    auto options = juce::PopupMenu::Options();

    if (auto* b = button.getComponent())
        options = options.withTargetComponent (b);

    menu.showMenuAsync (options, [component, scroller, laf] (int result)
                        { NodeActions::handleNodeMenuResult (component.getComponent(), scroller.getComponent(), result); });
}

// ============================================================================ insert and paste

NodeBase* pasteNodesFromClipboard (juce::Component* scroller, NodeBase* container, int index)
{
    closeModalWindow (scroller);

    auto* network = takesNodes (container) ? container->getRootNetwork() : nullptr;
    NodeBase* pasted = nullptr;

    if (network != nullptr)
    {
        auto tree = NodeActions::readSnippet (juce::SystemClipboard::getTextFromClipboard());
        const int numNodes = tree.isValid() ? countNodeTrees (tree, NodeActions::maxPastedNodes + 1) : 0;

        if (numNodes > NodeActions::maxPastedNodes)
        {
            ovra::showMessageWindow ("Paste refused", "The snippet holds more than " + juce::String (NodeActions::maxPastedNodes)
                                                          + " nodes, more than one paste makes. Nothing was pasted.", 3);
            tree = {};
        }

        if (tree.isValid())
        {
            auto copy = network->copyTreeWithFreshIds (tree);

            if (auto* node = network->createNodesFromTree (network->isPolyphonic(), copy, false))
                if (insertAndSelect (*container, *node, index))
                    pasted = node;
        }
    }

    closeModalWindow (scroller);
    return pasted;
}

NodeBase* getOrCreateAndInsertNode (juce::Component* scroller, NodeBase* container, int index, const juce::String& token)
{
    auto* network = takesNodes (container) ? container->getRootNetwork() : nullptr;
    NodeBase* inserted = nullptr;

    if (network != nullptr && token.isNotEmpty())
    {
        auto* node = network->findNode (token);

        if (node == nullptr)
            node = dynamic_cast<NodeBase*> (network->create (token, {}).getObject());

        if (node != nullptr && insertAndSelect (*container, *node, index))
            inserted = node;
    }

    closeModalWindow (scroller);
    return inserted;
}
} // namespace vennet
