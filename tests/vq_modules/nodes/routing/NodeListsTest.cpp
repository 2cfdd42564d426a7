// The network's node lists by type (all nodes, modulation sources in the signal path, receive
// nodes in the signal path) and the receive-node IDs offered for "Connection", as one table of
// networks: without root, with nodes taken out of the root's tree, deleted after the query,
// nested, and a receive node without "ID".
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/routing/SendReceiveTestRig.h"

#include <functional>

namespace NodeListsTest
{
using namespace vennet;
using namespace vennet::routingtest;

struct Scenario
{
    /** A network whose root is a chain of the trees, or without root. */
    void build (bool withRoot, std::initializer_list<juce::ValueTree> rootChildren)
    {
        juce::ValueTree tree (PropertyIds::Network);
        tree.setProperty (PropertyIds::ID, "n", nullptr);

        if (withRoot)
        {
            auto root = nodeTree ("root", "container.chain");
            auto nodes = root.getOrCreateChildWithName (PropertyIds::Nodes, nullptr);

            for (auto c : rootChildren)
                nodes.appendChild (c, nullptr);

            tree.appendChild (root, nullptr);
        }

        network = new DspNetwork (&holder, tree, false);
    }

    /** A node made by the network and placed nowhere. */
    void makeFree (const juce::ValueTree& tree) { network->createNodesFromTree (false, tree, true); }

    /** Takes the node's tree out of its parent. */
    void takeOut (const juce::String& id)
    {
        auto tree = network->findNode (id)->getValueTree();
        tree.getParent().removeChild (tree, nullptr);
    }

    Holder holder;
    DspNetwork::Ptr network;
};

juce::StringArray idsOf (const juce::Array<juce::WeakReference<NodeBase>>& list)
{
    juce::StringArray ids;

    for (const auto& w : list)
        ids.add (w.get() != nullptr ? w->readId() : "<null>");

    return ids;
}

struct Case
{
    const char* name;
    std::function<void (Scenario&)> build;
    std::function<void (Scenario&)> afterQuery; ///< may be empty
    juce::StringArray all, sources, receiveIds;
};

const Case cases[] = {
    { "without root: all nodes, no sources, no choices",
      [] (Scenario& s)
      {
          s.build (false, {});
          s.makeFree (nodeTree ("m", "core.ramp"));
          s.makeFree (receiveTree ("r", {}));
          s.makeFree (sendTree ("s", "r"));
      },
      {},
      { "m", "r", "s" },
      {},
      {} },
    { "a source taken out of the root's tree is only in the full list",
      [] (Scenario& s)
      {
          s.build (true, { nodeTree ("m", "core.ramp"), receiveTree ("r1", {}) });
          s.takeOut ("m");
      },
      {},
      { "m", "r1", "root" },
      { "r1" },
      { "r1" } },
    { "a node deleted after the query reads null",
      [] (Scenario& s) { s.build (true, { nodeTree ("m", "core.ramp"), receiveTree ("r1", {}) }); },
      [] (Scenario& s)
      {
          s.takeOut ("r1");
          ASSERT_TRUE (s.network->deleteIfUnused ("r1"));
      },
      { "m", "<null>", "root" },
      { "m", "<null>" },
      { "r1" } },
    { "receive IDs in node-list order, nested ones too, not sorted",
      [] (Scenario& s)
      {
          auto c = nodeTree ("c", "container.chain");
          c.getOrCreateChildWithName (PropertyIds::Nodes, nullptr).appendChild (receiveTree ("mid", {}), nullptr);
          s.build (true, { receiveTree ("zeta", {}), receiveTree ("alpha", {}), c, sendTree ("s", "alpha") });
      },
      {},
      { "zeta", "alpha", "mid", "c", "s", "root" },
      { "zeta", "alpha", "mid", "s" },
      { "zeta", "alpha", "mid" } },
    { "a receive outside the signal path is not offered",
      [] (Scenario& s)
      {
          s.build (true, { receiveTree ("r1", {}) });
          s.makeFree (receiveTree ("free", {}));
      },
      {},
      { "r1", "root", "free" },
      { "r1" },
      { "r1" } },
    { "a receive without ID gives an empty choice",
      [] (Scenario& s)
      {
          s.build (true, { receiveTree ("r1", {}), receiveTree ("r2", {}) });
          s.network->findNode ("r2")->getValueTree().removeProperty (PropertyIds::ID, nullptr);
      },
      {},
      { "r1", "", "root" },
      { "r1", "" },
      { "r1", "" } },
};

TEST (NodeLists, AllNodesSourcesAndReceiveChoicesFollowTheNodeListAndTheSignalPath)
{
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        Scenario s;
        k.build (s);
        ASSERT_GT (s.network->getNumNodes(), 0);

        const auto all = s.network->getListOfNodesWithType<NodeBase>();
        const auto sources = s.network->getListOfNodesWithType<ModulationSourceNode>();
        const auto receiveIds = routing::getReceiveNodeIds (s.network->getNode (0));

        if (k.afterQuery)
            k.afterQuery (s);

        const auto text = [] (const juce::StringArray& a) { return "[" + a.joinIntoString (", ") + "]"; };
        EXPECT_EQ (text (idsOf (all)), text (k.all));
        EXPECT_EQ (text (idsOf (sources)), text (k.sources));
        EXPECT_EQ (text (receiveIds), text (k.receiveIds));
    }

    // No node, no network.
    EXPECT_TRUE (routing::getReceiveNodeIds (nullptr).isEmpty());
}
} // namespace NodeListsTest
