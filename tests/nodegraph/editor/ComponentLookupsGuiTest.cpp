// The editor's component lookups under Xvfb on a real network editor: the showing children of the
// five kinds in depth-first child order, hidden and folded subtrees, a canvas whose window left
// the desktop, the node view of a node, a component reference as a node view, and the script
// processors of a real processor tree listed under the iterator lock.
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/GraphTestRig.h"

#include "nodegraph/editor/ComponentLookups.h"
#include "nodegraph/editor/ContainerComponent.h"
#include "nodegraph/editor/ModulationSourceComponents.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/ParameterSlider.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/threading/LockHelpers.h"

#include <atomic>
#include <thread>

namespace ComponentLookupsGuiTest
{
using namespace vennet;
using namespace vennet::test;

/** The canvas rig with a modulation source "lfo" at the end of the chain and the chain's knobs
    shown. */
struct LookupRig : public GraphRig
{
    LookupRig()
    {
        addToChain ("core.peak", "lfo");
        addMacro ("Macro");
        chainNode().getValueTree().setProperty (PropertyIds::ShowParameters, true, nullptr);
        settle();
    }

    /** The IDs of every node below the root's tree, depth first in child order (the root first). */
    static void treeOrder (const juce::ValueTree& node, juce::StringArray& ids)
    {
        ids.add (node.getProperty (PropertyIds::ID).toString());

        for (const auto& c : node.getChildWithName (PropertyIds::Nodes))
            treeOrder (c, ids);
    }

    juce::StringArray treeOrder()
    {
        juce::StringArray ids;
        treeOrder (network().getRootNode()->getValueTree(), ids);
        return ids;
    }

    template <class T>
    juce::Array<T*> collect()
    {
        juce::Array<T*> list;
        DspNetworkGraph::collectShowingChildren (list, graph());
        return list;
    }

    /** The node IDs of the collected components of a kind, each found through its node view. */
    template <class T>
    juce::StringArray nodeIds()
    {
        juce::StringArray ids;

        for (auto* c : collect<T>())
        {
            auto* view = dynamic_cast<NodeComponent*> (static_cast<juce::Component*> (c));

            if (view == nullptr)
                view = static_cast<juce::Component*> (c)->findParentComponentOfClass<NodeComponent>();

            ids.add (view != nullptr && view->getNode() != nullptr ? view->getNode()->readId() : "?");
        }

        return ids;
    }

    NodeComponent& viewOf (const juce::String& id)
    {
        auto* c = findShowingNodeComponent (graph(), &node (id));
        EXPECT_NE (c, nullptr) << id;
        return *c;
    }
};

/** The ids without the ones to leave out. */
juce::StringArray without (juce::StringArray ids, std::initializer_list<const char*> leftOut)
{
    for (auto id : leftOut)
        ids.removeString (id);

    return ids;
}

/** Whether the ids come in the order of the reference (each id's position never goes back). */
bool inOrderOf (const juce::StringArray& ids, const juce::StringArray& reference)
{
    int last = -1;

    for (const auto& id : ids)
    {
        const int at = reference.indexOf (id);

        if (at < last || at < 0)
            return false;

        last = at;
    }

    return true;
}

TEST (ComponentLookupsGui, ShowingChildrenComeDepthFirstForEveryKindAndAHiddenOrFoldedContainerHidesItsSubtree)
{
    LookupRig t;
    const auto order = t.treeOrder();
    ASSERT_EQ (order.joinIntoString (","), t.network().getRootNode()->readId() + ",chain,A,B,C,D,lfo,split,S1,S2");

    // Every node has one view and one header, in the order of the tree; the containers are the
    // root, the chain and the split; the strip is the modulation source's.
    EXPECT_EQ (t.nodeIds<NodeComponent>(), order);
    EXPECT_EQ (t.nodeIds<NodeComponent::Header>(), order);
    EXPECT_EQ (t.nodeIds<ContainerComponent>().joinIntoString (","), order[0] + ",chain,split");
    EXPECT_EQ (t.nodeIds<ModulationSourceBaseComponent>().joinIntoString (","), "lfo");

    // Knobs: each node's knobs follow its tree position, the macro's among the chain's, in
    // parameter order within a node.
    const auto sliders = t.collect<ParameterSlider>();
    const auto sliderNodes = t.nodeIds<ParameterSlider>();
    EXPECT_TRUE (sliderNodes.contains ("chain") && sliderNodes.contains ("A") && sliderNodes.contains ("S1")) << sliderNodes.joinIntoString (",");
    EXPECT_TRUE (inOrderOf (sliderNodes, order)) << sliderNodes.joinIntoString (",");

    const auto indexOf = [] (const ParameterSlider& s)
    {
        for (int i = 0; i < s.getNode()->getNumParameters(); ++i)
            if (s.getNode()->getParameter (i) == s.getParameter())
                return i;

        return -1;
    };

    for (int i = 1; i < sliders.size(); ++i)
    {
        if (sliders[i]->getNode() == sliders[i - 1]->getNode())
        {
            EXPECT_LT (indexOf (*sliders[i - 1]), indexOf (*sliders[i]));
        }
    }

    // A hidden container hides its whole subtree, although the views inside stay visible
    // themselves; showing it again brings them back.
    auto& split = t.viewOf ("split");
    auto& s1 = t.viewOf ("S1");
    split.setVisible (false);
    EXPECT_TRUE (s1.isVisible());

    EXPECT_EQ (t.nodeIds<NodeComponent>(), without (order, { "split", "S1", "S2" }));
    EXPECT_EQ (t.nodeIds<NodeComponent::Header>(), without (order, { "split", "S1", "S2" }));
    EXPECT_EQ (t.nodeIds<ContainerComponent>().joinIntoString (","), order[0] + ",chain");
    EXPECT_FALSE (t.nodeIds<ParameterSlider>().contains ("S1"));
    EXPECT_EQ (findShowingNodeComponent (t.graph(), &t.node ("S1")), nullptr);

    split.setVisible (true);
    EXPECT_EQ (t.nodeIds<NodeComponent>(), order);

    // Folding a container takes its nodes out of the showing ones (the container stays).
    t.node ("split").getValueTree().setProperty (PropertyIds::Folded, true, nullptr);
    t.settle();
    EXPECT_EQ (t.nodeIds<NodeComponent>(), without (order, { "S1", "S2" }));
    EXPECT_EQ (findShowingNodeComponent (t.graph(), &t.node ("S2")), nullptr);
    EXPECT_NE (findShowingNodeComponent (t.graph(), &t.node ("split")), nullptr);

    t.node ("split").getValueTree().setProperty (PropertyIds::Folded, false, nullptr);
    t.settle();
    EXPECT_EQ (t.nodeIds<NodeComponent>(), order);

    // A component without a parent shows only while it has a window peer (minimising is left
    // out: a bare X server has no window manager to iconify a window).
    NodeComponent top (&t.node ("A"));
    top.setBounds (0, 0, 200, 100);
    top.setVisible (true);
    juce::Array<NodeComponent::Header*> headers;
    DspNetworkGraph::collectShowingChildren (headers, top);
    EXPECT_TRUE (headers.isEmpty());

    top.addToDesktop (0);
    ovra::test::ScopedWindow::pump (20);
    DspNetworkGraph::collectShowingChildren (headers, top);
    ASSERT_EQ (headers.size(), 1);
    EXPECT_EQ (headers[0], &top.getHeader());

    top.removeFromDesktop();
    headers.clear();
    DspNetworkGraph::collectShowingChildren (headers, top);
    EXPECT_TRUE (headers.isEmpty());
}

TEST (ComponentLookupsGui, ANodesViewIsFoundWhileShownAndAReferenceIsANodeViewOnlyForOne)
{
    LookupRig t;

    auto* b = findShowingNodeComponent (t.graph(), &t.node ("B"));
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (b->getNode(), &t.node ("B"));
    EXPECT_EQ (b, t.graph().findNodeComponent (&t.node ("B")));
    EXPECT_EQ (findShowingNodeComponent (t.graph(), nullptr), nullptr);

    // A node of the network that no view shows (detached), then a node deleted from the network.
    auto* loose = dynamic_cast<NodeBase*> (t.network().create ("core.gain", "Loose").getObject());
    ASSERT_NE (loose, nullptr);
    EXPECT_EQ (findShowingNodeComponent (t.graph(), loose), nullptr);

    juce::Component::SafePointer<juce::Component> refToB (b);
    juce::Component::SafePointer<juce::Component> header (&b->getHeader());
    juce::Component::SafePointer<juce::Component> container (t.graph().getRootComponent());
    juce::Component::SafePointer<juce::Component> empty;

    EXPECT_EQ (asNodeComponent (refToB), b);
    EXPECT_EQ (asNodeComponent (container), dynamic_cast<NodeComponent*> (t.graph().getRootComponent()));
    EXPECT_EQ (asNodeComponent (header), nullptr);
    EXPECT_EQ (asNodeComponent (empty), nullptr);
    juce::Component::SafePointer<juce::Component> graphRef (&t.graph());
    EXPECT_EQ (asNodeComponent (graphRef), nullptr);

    auto tree = t.node ("B").getValueTree();
    tree.getParent().removeChild (tree, nullptr);
    t.settle();
    EXPECT_EQ (t.graph().findNodeComponent (t.network().findNode ("B")), nullptr);
    EXPECT_EQ (asNodeComponent (refToB), nullptr) << "the rebuild deleted B's old view";

    for (auto* c : t.collect<NodeComponent>())
        EXPECT_NE (c->getNode() != nullptr ? c->getNode()->readId() : juce::String(), "B");
}

TEST (ComponentLookupsGui, ScriptProcessorsAreListedInIteratorOrderAndTheListWaitsForTheIteratorLock)
{
    LookupRig t;

    // A second script processor after the rig's, in the same MIDI chain.
    auto* second = new ovra::JavascriptMidiProcessor (&t.mc, "Second Script");
    second->setOwnerSynth (t.mc.synth);
    t.mc.synth->getMidiProcessorChain()->getHandler()->add (second, nullptr);

    ovra::FloatingTile tile (&t.mc, nullptr);
    juce::Component inner;
    tile.addChildComponent (inner);

    // From a component inside the tile, and from the tile itself; ids are appended.
    juce::StringArray ids { "kept" };
    listScriptProcessorIds (inner, ids);
    EXPECT_EQ (ids.joinIntoString (","), "kept,Script,Second Script");

    ids.clear();
    listScriptProcessorIds (tile, ids);
    EXPECT_EQ (ids.joinIntoString (","), "Script,Second Script");

    // Outside any tile there is no instrument to list.
    ids.clear();
    listScriptProcessorIds (t.graph(), ids);
    EXPECT_TRUE (ids.isEmpty());

    // Another thread holds the iterator lock: the listing waits until that thread has let go.
    std::atomic<bool> held { false }, go { false }, released { false };

    std::thread holder ([&]
                        {
                            const ovra::LockHelpers::SafeLock sl (&t.mc, ovra::LockHelpers::IteratorLock);
                            held = true;

                            while (! go)
                                std::this_thread::yield();

                            std::this_thread::sleep_for (std::chrono::milliseconds (50));
                            released = true;
                        });

    while (! held)
        std::this_thread::yield();

    go = true;
    ids.clear();
    listScriptProcessorIds (inner, ids);
    EXPECT_TRUE (released.load());
    EXPECT_EQ (ids.joinIntoString (","), "Script,Second Script");
    holder.join();
}
} // namespace ComponentLookupsGuiTest
