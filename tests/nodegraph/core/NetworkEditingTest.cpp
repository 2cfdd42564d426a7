// What the graph editor edits in a network: the selection and its listeners, the propagation of a
// renamed node ID into the references, copies with fresh IDs for pasting, unused nodes and the
// node paths of the factories.
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"

#include "nodegraph/core/DspNetwork.h"

#include <set>

namespace NetworkEditingTest
{
using namespace vennet;
using namespace vennet::test;

/** Runs the message loop until every message posted before this call has been delivered. */
void deliverPendingMessages()
{
    auto done = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([done] { *done = true; });
    ASSERT_TRUE (ovra::test::pumpUntil ([done] { return *done; }));
}

juce::ValueTree nodeTreeOf (const juce::String& path, const juce::String& id)
{
    juce::ValueTree t (PropertyIds::Node);
    t.setProperty (PropertyIds::ID, id, nullptr);
    t.setProperty (PropertyIds::FactoryPath, path, nullptr);
    return t;
}

/** A chain "pair" holding two nodes of these paths and IDs. */
juce::ValueTree pairOf (const juce::String& firstPath, const juce::String& firstId, const juce::String& secondPath, const juce::String& secondId)
{
    auto source = nodeTreeOf ("container.chain", "pair");
    auto nodes = source.getOrCreateChildWithName (PropertyIds::Nodes, nullptr);
    nodes.appendChild (nodeTreeOf (firstPath, firstId), nullptr);
    nodes.appendChild (nodeTreeOf (secondPath, secondId), nullptr);
    return source;
}

/** Every "ID" of a "Node" tree below (and with) the tree. */
juce::StringArray nodeIdsIn (const juce::ValueTree& tree)
{
    juce::StringArray ids;

    ovra::valuetree::forEach (tree, [&] (juce::ValueTree& v)
    {
        if (v.hasType (PropertyIds::Node))
            ids.add (v.getProperty (PropertyIds::ID).toString());

        return false;
    });

    return ids;
}

juce::StringArray idsOf (const DspNetwork::Selection& s)
{
    juce::StringArray ids;

    for (const auto& n : s)
        ids.add (n != nullptr ? n->readId() : "<gone>");

    ids.sort (false);
    return ids;
}

struct RecordingListener : public DspNetwork::SelectionListener
{
    void selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>& items) override
    {
        ++calls;
        last = items;
    }

    int calls = 0;
    juce::Array<juce::WeakReference<NodeBase>> last;
};

// ---------------------------------------------------------------------------------- selection

TEST (NetworkSelection, ClicksWithModifiersChangeTheSelectionAsTheTableSays)
{
    // fx1 (root) holds the container box with g inside, and h beside it.
    NetworkRig t;
    auto* box = t.add ("container.chain", "box");
    auto* g = dynamic_cast<NodeBase*> (t.network().create ("test.gain", "g").getObject());
    dynamic_cast<NodeContainer*> (box)->addNode (g);
    auto* h = t.add ("test.gain", "h");
    ASSERT_EQ (g->findParentNode(), box);

    struct Case
    {
        const char* what;
        std::vector<NodeBase*> before;
        NodeBase* clicked;
        int flags;
        juce::StringArray after;
    };

    for (const auto& c : { Case { "ctrl inside a selected container", { box }, g, 2, { "box" } },
                           Case { "shift inside a selected container", { box }, g, 1, { "box" } },
                           Case { "plain click inside a selected container", { box }, g, 0, { "g" } },
                           Case { "alt on a node whose container is not selected", { h }, g, 4, { "g" } },
                           Case { "shift adds", { g }, h, 1, { "g", "h" } },
                           Case { "shift on a selected node keeps it", { g, h }, h, 1, { "g", "h" } },
                           Case { "ctrl adds an unselected node", { g }, h, 2, { "g", "h" } },
                           Case { "ctrl removes a selected node", { g, h }, h, 2, { "g" } },
                           Case { "a plain click selects only that node", { g, h, box }, h, 0, { "h" } } })
    {
        auto& s = t.network().getSelection();
        s.deselectAll();

        for (auto* n : c.before)
            s.addToSelection (n);

        t.network().updateSelection (c.clicked, c.flags);
        EXPECT_EQ (idsOf (s), c.after) << c.what;
    }

    EXPECT_TRUE (t.network().isSelected (h));
    t.network().deselect (h);
    EXPECT_FALSE (t.network().isSelected (h));
    EXPECT_FALSE (t.network().isSelected (nullptr));
    t.network().updateSelection (nullptr, 0);
}

TEST (NetworkSelection, ListenersHearChangesAfterTheUpdatersRegistrationOnceEachAndTheGoneAreSkipped)
{
    NetworkRig t;
    deliverPendingMessages();

    // A network made now registers its updater in a message still to come.
    auto& n = t.network ("fresh");
    auto* g = dynamic_cast<NodeBase*> (n.create ("test.gain", "g").getObject());
    auto* h = dynamic_cast<NodeBase*> (n.create ("test.gain", "h").getObject());

    RecordingListener a;
    auto gone = std::make_unique<RecordingListener>();
    n.addSelectionListener (&a);
    n.addSelectionListener (&a);
    n.addSelectionListener (gone.get());

    // Another listener of the selection itself makes the change send its message at once.
    struct Direct : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } direct;
    n.getSelection().addChangeListener (&direct);

    n.updateSelection (g, 0);
    deliverPendingMessages();
    EXPECT_EQ (direct.calls, 1);
    EXPECT_EQ (a.calls, 0) << "a change made before the registration reaches nobody";
    n.getSelection().removeChangeListener (&direct);

    gone = nullptr;
    n.updateSelection (h, 1);
    deliverPendingMessages();
    EXPECT_EQ (a.calls, 1) << "added twice, called once";
    ASSERT_EQ (a.last.size(), 2);
    EXPECT_EQ (a.last[0].get(), g);
    EXPECT_EQ (a.last[1].get(), h);

    n.removeSelectionListener (&a);
    n.updateSelection (g, 2);
    deliverPendingMessages();
    EXPECT_EQ (a.calls, 1);
}

TEST (NetworkSelection, ANetworkThatGoesBeforeItsRegistrationLeavesNothingBehind)
{
    NetworkRig t;
    RecordingListener a;

    {
        juce::ValueTree v (PropertyIds::Network);
        v.setProperty (PropertyIds::ID, "short", nullptr);
        v.appendChild (nodeTreeOf ("container.chain", "short"), nullptr);
        DspNetwork::Ptr n (new DspNetwork (t.p, v, false));
        n->addSelectionListener (&a);
        n->updateSelection (n->getRootNode(), 0);
    }

    deliverPendingMessages();
    EXPECT_EQ (a.calls, 0);
}

// ---------------------------------------------------------------------------------- ID propagation

/** gain in the root, a macro "Macro" of the root connected to gain's "Gain", a send node "send"
    whose "Connection" property names gain, and a modulation target naming gain. */
struct RenameRig : public NetworkRig
{
    RenameRig()
    {
        gain = add ("test.gain", "gain");
        send = add ("test.gain", "send");

        juce::ValueTree macro (PropertyIds::Parameter);
        macro.setProperty (PropertyIds::ID, "Macro", nullptr);
        root().getValueTree().getOrCreateChildWithName (PropertyIds::Parameters, nullptr).appendChild (macro, nullptr);
        connection = juce::ValueTree (PropertyIds::Connection);
        connection.setProperty (PropertyIds::NodeId, "gain", nullptr);
        connection.setProperty (PropertyIds::ParameterId, "Gain", nullptr);
        macro.getOrCreateChildWithName (PropertyIds::Connections, nullptr).appendChild (connection, nullptr);

        sendProperty = juce::ValueTree (PropertyIds::Property);
        sendProperty.setProperty (PropertyIds::ID, "Connection", nullptr);
        sendProperty.setProperty (PropertyIds::Value, "gain", nullptr);
        send->getValueTree().getOrCreateChildWithName (PropertyIds::Properties, nullptr).appendChild (sendProperty, nullptr);

        modulationTarget = juce::ValueTree (PropertyIds::ModulationTarget);
        modulationTarget.setProperty (PropertyIds::NodeId, "gain", nullptr);
        modulationTarget.setProperty (PropertyIds::ParameterId, "Gain", nullptr);
        send->getValueTree().getOrCreateChildWithName (PropertyIds::ModulationTargets, nullptr).appendChild (modulationTarget, nullptr);

        // A "Property" of another ID that happens to say gain is no reference.
        otherProperty = juce::ValueTree (PropertyIds::Property);
        otherProperty.setProperty (PropertyIds::ID, "Callback", nullptr);
        otherProperty.setProperty (PropertyIds::Value, "gain", nullptr);
        send->getValueTree().getChildWithName (PropertyIds::Properties).appendChild (otherProperty, nullptr);
    }

    void rename (const juce::String& newId, juce::UndoManager* um = nullptr)
    {
        gain->getValueTree().setProperty (PropertyIds::ID, newId, um);
    }

    juce::String references() const
    {
        return connection[PropertyIds::NodeId].toString() + " " + sendProperty[PropertyIds::Value].toString() + " | "
               + modulationTarget[PropertyIds::NodeId].toString() + " " + otherProperty[PropertyIds::Value].toString();
    }

    NodeBase* gain = nullptr;
    NodeBase* send = nullptr;
    juce::ValueTree connection, sendProperty, modulationTarget, otherProperty;
};

TEST (NodeIdPropagation, RenamesRewriteConnectionsAndSendPropertiesEveryTimeAndNothingElse)
{
    RenameRig t;
    ASSERT_EQ (t.references(), "gain gain | gain gain");

    t.rename ("amp");
    EXPECT_EQ (t.references(), "amp amp | gain gain");
    EXPECT_EQ (t.network().findNode ("amp"), t.gain);

    // The second rename starts from the ID the references carry now, not the creation ID.
    t.rename ("vol");
    EXPECT_EQ (t.references(), "vol vol | gain gain");
    EXPECT_EQ (t.gain->getInitialId(), "gain");

    // Renaming another node, or a tree that is no node's, touches none of them.
    t.send->getValueTree().setProperty (PropertyIds::ID, "sender", nullptr);
    t.connection.setProperty (PropertyIds::ID, "x", nullptr);
    EXPECT_EQ (t.references(), "vol vol | gain gain");
}

TEST (NodeIdPropagation, OneUndoRestoresTheIdAndItsReferencesAndRedoRenamesThemAgain)
{
    RenameRig t;
    auto& n = t.network();
    n.setUndoEnabled (true);
    auto& um = n.getUndoManagerObject();
    um.beginNewTransaction();

    t.rename ("amp", n.getUndoManager());
    EXPECT_EQ (t.references(), "amp amp | gain gain");

    ASSERT_TRUE (um.undo());
    EXPECT_EQ (t.gain->readId(), "gain");
    EXPECT_EQ (t.references(), "gain gain | gain gain");

    ASSERT_TRUE (um.redo());
    EXPECT_EQ (t.gain->readId(), "amp");
    EXPECT_EQ (t.references(), "amp amp | gain gain");

    // After undo and redo the next rename still follows.
    um.beginNewTransaction();
    t.rename ("vol", n.getUndoManager());
    EXPECT_EQ (t.references(), "vol vol | gain gain");
    n.setUndoEnabled (false);
    EXPECT_EQ (n.getUndoManager(), nullptr);
}

// ---------------------------------------------------------------------------------- copies

TEST (CopyWithFreshIds, TakenIdsAreRenamedAndTheCopysConnectionsFollow)
{
    NetworkRig t;
    t.add ("test.gain", "gain");

    auto source = pairOf ("test.gain", "gain", "test.sine", "lfo");
    juce::ValueTree c (PropertyIds::Connection);
    c.setProperty (PropertyIds::NodeId, "gain", nullptr);
    source.getOrCreateChildWithName (PropertyIds::Parameters, nullptr)
        .getOrCreateChildWithName (PropertyIds::Parameter, nullptr)
        .getOrCreateChildWithName (PropertyIds::Connections, nullptr)
        .appendChild (c, nullptr);
    const auto before = source.createCopy();

    const auto copy = t.network().copyTreeWithFreshIds (source);
    EXPECT_EQ (nodeIdsIn (copy), juce::StringArray ({ "pair", "gain1", "lfo" }));
    EXPECT_EQ (copy.getChildWithName (PropertyIds::Parameters).getChild (0).getChildWithName (PropertyIds::Connections).getChild (0)
                   [PropertyIds::NodeId].toString(),
               "gain1");
    EXPECT_TRUE (source.isEquivalentTo (before)) << "the source is left as it was";
    EXPECT_FALSE (copy.getParent().isValid());

    // The network's own ID counts as taken.
    EXPECT_EQ (nodeIdsIn (t.network().copyTreeWithFreshIds (nodeTreeOf ("test.gain", "fx"))), juce::StringArray ({ "fx2" }));
}

TEST (CopyWithFreshIds, ACopyPastedTwiceGivesNoTwoNodesTheSameId)
{
    NetworkRig t;
    t.add ("test.gain", "gain");

    const auto source = pairOf ("test.gain", "gain", "test.gain", "gain1");

    for (int paste = 0; paste < 2; ++paste)
    {
        const auto copy = t.network().copyTreeWithFreshIds (source);
        const auto ids = nodeIdsIn (copy);
        EXPECT_EQ (std::set<juce::String> (ids.begin(), ids.end()).size(), (size_t) ids.size()) << ids.joinIntoString (",");

        ASSERT_NE (t.network().createNodesFromTree (false, copy, false), nullptr);
        t.root().getNodesTree().appendChild (copy, nullptr);
    }

    const auto all = nodeIdsIn (t.network().getValueTree());
    EXPECT_EQ (std::set<juce::String> (all.begin(), all.end()).size(), (size_t) all.size()) << all.joinIntoString (",");
    EXPECT_EQ (all.size(), 1 + 1 + 3 + 3);
}

// ---------------------------------------------------------------------------------- unused nodes

TEST (UnusedNodes, CreatedNodesAreUnusedUntilPlacedAndOnlyUnusedOnesAreDeleted)
{
    NetworkRig t;
    auto& n = t.network();
    auto* u = dynamic_cast<NodeBase*> (n.create ("test.gain", "u").getObject());
    auto* v = dynamic_cast<NodeBase*> (n.create ("test.gain", "v").getObject());
    EXPECT_EQ (n.getUnusedNodeIds(), juce::StringArray ({ "u", "v" }));
    EXPECT_FALSE (n.isInSignalPath (u));

    t.root().addNode (u);
    EXPECT_EQ (n.getUnusedNodeIds(), juce::StringArray ({ "v" }));
    ASSERT_EQ (n.getUnusedNodes().size(), 1);
    EXPECT_EQ (n.getUnusedNodes()[0].get(), v);

    const auto rootId = n.getRootNode()->readId();
    const int count = n.getNumNodes();
    EXPECT_FALSE (n.deleteIfUnused (rootId));
    EXPECT_FALSE (n.deleteIfUnused ("u")) << "in the signal path";
    EXPECT_FALSE (n.deleteIfUnused ("nothing"));
    EXPECT_EQ (n.getNumNodes(), count);
    EXPECT_EQ (n.findNode (rootId), n.getRootNode());

    juce::WeakReference<NodeBase> weakV (v);
    EXPECT_TRUE (n.deleteIfUnused ("v"));
    EXPECT_EQ (n.getNumNodes(), count - 1);
    EXPECT_EQ (n.findNode ("v"), nullptr);
    EXPECT_EQ (weakV.get(), nullptr) << "nothing else held it";
    EXPECT_TRUE (n.getUnusedNodeIds().isEmpty());

    // Taken out of its container, a node is unused again.
    t.root().getNodesTree().removeChild (u->getValueTree(), nullptr);
    EXPECT_EQ (n.getUnusedNodeIds(), juce::StringArray ({ "u" }));
}

// ---------------------------------------------------------------------------------- factories

class EmptyFactory : public NodeFactory
{
public:
    using NodeFactory::NodeFactory;
    juce::Identifier getId() const override { return "empty"; }
    static NodeFactory* create (DspNetwork* n) { return new EmptyFactory (n); }
};

TEST (NodePaths, FactoriesWithoutNodesAreLeftOutAndPathsComeInFactoryOrder)
{
    NetworkRig t;
    NodeFactoryRegistry::registerLibraryFactory (&EmptyFactory::create);
    auto& n = t.network ("paths");
    NodeFactoryRegistry::unregisterLibraryFactory (&EmptyFactory::create);

    juce::StringArray factoryOrder;

    for (const auto& f : n.getNodeFactories())
        factoryOrder.add (f->getId().toString());

    ASSERT_TRUE (factoryOrder.contains ("empty"));
    const auto ids = n.getFactoryIds();
    EXPECT_FALSE (ids.contains ("empty")) << "a factory without nodes is left out";
    EXPECT_EQ (ids[0], "container");
    EXPECT_LT (ids.indexOf ("container"), ids.indexOf ("test"));

    const auto paths = n.getAllNodePaths();
    ASSERT_TRUE (paths.contains ("container.chain"));
    ASSERT_TRUE (paths.contains ("test.gain"));

    // The paths come factory by factory, each factory's own order kept.
    int lastFactory = 0;

    for (const auto& path : paths)
    {
        const int factory = factoryOrder.indexOf (path.upToFirstOccurrenceOf (".", false, false));
        EXPECT_GE (factory, lastFactory) << path;
        lastFactory = factory;
    }

    EXPECT_EQ (paths.indexOf ("test.gain") + 1, paths.indexOf ("test.sine"));
}
} // namespace NetworkEditingTest
