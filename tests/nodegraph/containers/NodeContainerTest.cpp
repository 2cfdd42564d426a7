/*
 * Checks how containers keep their list of child nodes in step with the value tree that describes
 * them, and how the factory creates those containers. Most tests edit the tree or run a script
 * statement, then read the container's list, the parents of the nodes or what a recorder node
 * noted. Removing a child from a container takes away its parent but leaves the node in the
 * network, where it can be found by ID and added again. The later tests cover export code, the
 * factory with and without template creators, and the bounds that containers compute from their
 * children.
 */
#include "tests/nodegraph/containers/ContainerTestHelpers.h"

#include "nodegraph/containers/NodeContainerFactory.h"
#include "nodegraph/editor/ContainerComponent.h"
#include "nodegraph/export/CppExportContext.h"

using namespace vennet;
using namespace vennet::test;

namespace
{
// Reads the container's own list of node objects and not the value tree, so comparing the result
// with the tree's order shows whether the two agree.
juce::StringArray childIds (const NodeContainer& c)
{
    juce::StringArray ids;
    c.forEachChild ([&] (NodeBase& n) { ids.add (n.readId()); });
    return ids;
}

} // namespace

TEST (NodeContainer, StoredChildrenComeInTreeOrderAndFollowMoves)
{
    NetworkRig t;
    auto chain = nodeTree ("c", "container.chain");
    auto nodes = chain.getOrCreateChildWithName ("Nodes", nullptr);

    for (auto id : { "a", "b", "d" })
        nodes.appendChild (nodeTree (id, "test.gain"), nullptr);

    // The three children are already in the tree at this point, so the list comes from the build
    // and not from later change messages.
    auto* c = dynamic_cast<ChainNode*> (t.network().createNodesFromTree (false, chain, false));
    ASSERT_NE (c, nullptr);
    EXPECT_EQ (childIds (*c), juce::StringArray ({ "a", "b", "d" }));
    EXPECT_EQ (c->getChildNode (0)->findParentNode(), c);

    // Remove and add again at 2: the list follows.
    auto first = nodes.getChild (0);
    // first still refers to the removed tree and keeps it alive, so the very same tree, which node
    // "a" was made for, can be added again below. A new tree with the same ID would not be the one
    // the node belongs to.
    nodes.removeChild (first, nullptr);
    EXPECT_EQ (childIds (*c), juce::StringArray ({ "b", "d" }));
    EXPECT_EQ (t.network().findNode ("a")->findParentNode(), nullptr);
    nodes.addChild (first, 2, nullptr);
    EXPECT_EQ (childIds (*c), juce::StringArray ({ "b", "d", "a" }));

    // A move inside the tree reorders as well, and a tree without node object is ignored.
    nodes.moveChild (2, 0, nullptr);
    EXPECT_EQ (childIds (*c), juce::StringArray ({ "a", "b", "d" }));
    nodes.appendChild (nodeTree ("ghost", "nowhere.node"), nullptr);
    // The tree now has four children and the list three. An index into the tree is therefore not
    // always an index into the list.
    EXPECT_EQ (c->getNumChildNodes(), 3);
}

TEST (NodeContainer, ABuiltTreeGivesEachContainerTheChildrenBuiltForItsOwnTree)
{
    NetworkRig t;
    auto* existing = t.network().createNodesFromTree (false, nodeTree ("a", "test.gain"), false);
    ASSERT_NE (existing, nullptr);

    // "a" names the node made above, which a build without force keeps: the tree's own "a" gets
    // no object, and the chain must not take the other tree's node for it. The inner chain's
    // children are its own, and a child of no known type is passed over.
    auto outer = nodeTree ("outer", "container.chain");
    auto outerNodes = outer.getOrCreateChildWithName ("Nodes", nullptr);
    outerNodes.appendChild (nodeTree ("a", "test.gain"), nullptr);
    auto inner = nodeTree ("inner", "container.chain");
    auto innerNodes = inner.getOrCreateChildWithName ("Nodes", nullptr);
    innerNodes.appendChild (nodeTree ("x", "test.gain"), nullptr);
    innerNodes.appendChild (nodeTree ("y", "test.gain"), nullptr);
    outerNodes.appendChild (inner, nullptr);
    outerNodes.appendChild (nodeTree ("ghost", "nowhere.node"), nullptr);
    outerNodes.appendChild (nodeTree ("b", "test.gain"), nullptr);

    auto* c = dynamic_cast<ChainNode*> (t.network().createNodesFromTree (false, outer, false));
    ASSERT_NE (c, nullptr);
    // Of the four child trees, "a" and "ghost" got no node of their own. The other two keep their
    // relative order.
    EXPECT_EQ (childIds (*c), juce::StringArray ({ "inner", "b" }));
    EXPECT_EQ (existing->findParentNode(), nullptr);

    auto* innerChain = dynamic_cast<ChainNode*> (t.network().findNode ("inner"));
    ASSERT_NE (innerChain, nullptr);
    EXPECT_EQ (childIds (*innerChain), juce::StringArray ({ "x", "y" }));
    EXPECT_EQ (innerChain->findParentNode(), c);
    EXPECT_EQ (t.network().findNode ("x")->findParentNode(), innerChain);
}

TEST (NodeContainer, AnAddedChildAloneIsPreparedOnlyWhenPreparedAndCountsBelowChildrenStayInside)
{
    NetworkRig t;
    auto& outer = addContainer<ChainNode> (t, "container.chain", "outer");
    auto* first = addTo<RecorderNode> (t, outer, "test.recorder", "first");
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->prepares().isEmpty()) << "an unprepared container prepares nothing";

    t.network().prepareToPlay (48000.0, 256);
    // Set before the second recorder is added, so that its prepare has to show the container's
    // current count.
    outer.getValueTree().setProperty ("NumChannels", 2, nullptr);
    // Drops what prepareToPlay() and the new channel count caused, so that anything noted from
    // here on comes from adding a node.
    first->clear();

    auto* second = addTo<RecorderNode> (t, outer, "test.recorder", "second");
    EXPECT_TRUE (first->prepares().isEmpty()) << "the children listed before keep their prepare";
    // The recorder writes channels/block size/sample rate.
    EXPECT_EQ (second->prepares(), juce::StringArray ({ "2/256/48000" })) << "the new one, with the current count";

    // A count two levels down is the inner container's business.
    auto& inner = *addTo<ChainNode> (t, outer, "container.chain", "inner");
    auto* deep = addTo<RecorderNode> (t, inner, "test.recorder", "deep");
    first->clear();
    deep->clear();
    // The change travels up through the tree to both containers, but only the direct parent may
    // act on it. If the outer one reacted too, "first" would be prepared again.
    deep->getValueTree().setProperty ("NumChannels", 1, nullptr);
    EXPECT_TRUE (first->prepares().isEmpty());
    EXPECT_EQ (deep->prepares().size(), 1) << "the inner container prepares its own children";
}

TEST (NodeContainer, ScriptSubscriptsMoveRemoveAndReadChildren)
{
    NetworkRig t;
    auto& c = addContainer<ChainNode> (t, "container.chain", "c");
    auto& other = addContainer<ChainNode> (t, "container.chain", "other");
    addTo (t, c, "test.gain", "a");
    addTo (t, c, "test.gain", "b");
    addTo (t, other, "test.gain", "g");

    // Index 5 lies past the two children, so "g" goes to the end, at index 2. A node has one
    // parent at a time, which is why the assignment also takes it out of "other".
    EXPECT_EQ (t.errorOf ("n.get(\"c\")[5] = n.get(\"g\");"), "");
    EXPECT_EQ (childIds (c), juce::StringArray ({ "a", "b", "g" })) << "out of range appends";
    EXPECT_EQ (other.getNumChildNodes(), 0) << "and the old container lets go";

    // Assigning undefined removes the child at that index, and the ones behind it move up: "b" is
    // now at 0 and "g" at 1.
    EXPECT_EQ (t.errorOf ("n.get(\"c\")[0] = undefined;"), "");
    EXPECT_EQ (childIds (c), juce::StringArray ({ "b", "g" }));
    EXPECT_NE (t.network().findNode ("a"), nullptr) << "the node stays in the network";

    // An index without a child gives a var that counts as an object but holds a null pointer.
    // isObject() alone doesn't tell a caller that there is a node.
    const auto outside = c.getAssignedValue (7);
    EXPECT_TRUE (outside.isObject());
    EXPECT_EQ (outside.getObject(), nullptr);
    EXPECT_EQ (t.eval ("n.get(\"c\")[1]").getObject(), t.network().findNode ("g"));

    // A container can't become its own child; the statement raises an error instead of making a
    // loop in the tree.
    EXPECT_TRUE (t.errorOf ("n.get(\"c\")[0] = n.get(\"c\");").contains ("into itself"));
}

TEST (NodeContainer, ParametersBecomeNodeParametersAndPolyphonyFollowsPosition)
{
    NetworkRig t;
    auto& c = addContainer<ChainNode> (t, "container.chain", "c");
    juce::ValueTree p ("Parameter");
    p.setProperty ("ID", "Macro", nullptr);
    p.setProperty ("Value", 0.25, nullptr);
    // Adding the tree is enough to create the parameter, and removing it takes the parameter away
    // again. ID and value are set beforehand, so the parameter can start with 0.25.
    c.getValueTree().getChildWithName ("Parameters").appendChild (p, nullptr);
    ASSERT_EQ (c.getNumParameters(), 1);
    EXPECT_DOUBLE_EQ (c.getParameter (0)->getValue(), 0.25);
    c.getValueTree().getChildWithName ("Parameters").removeChild (p, nullptr);
    EXPECT_EQ (c.getNumParameters(), 0);

    EXPECT_FALSE (c.isPolyphonicContainer()) << "a one-voice network";
    EXPECT_FALSE (c.hasPolyphonicNodes());
}

TEST (NodeContainer, ExportEntriesWriteTheirThreeForms)
{
    CppExportContext::NodeEntry e;
    e.nodeId = "osc";
    // The child index at each level from the top down. Form 1 writes it as a lookup, form 2 gives
    // the quoted ID, and form 0 joins both into a complete registration statement. Any other
    // number, such as 3, gives an empty string.
    e.path = { 0, 2, 1 };
    EXPECT_EQ (e.toCode (1), "FIND_NODE(obj, 0, 2, 1)");
    EXPECT_EQ (e.toCode (2), "\"osc\"");
    EXPECT_EQ (e.toCode (0), "registerNode(FIND_NODE(obj, 0, 2, 1), \"osc\");\n");
    EXPECT_EQ (e.toCode (3), "");
}

// ---------------------------------------------------------------------------------- factory

namespace
{
/** A stand-in for the node library's templates: a serial container that prepares its children
    with the template's number as block size. */
struct TemplateStandIn : public SerialNode
{
    TemplateStandIn (DspNetwork* n, const juce::ValueTree& d, int number) : SerialNode (n, d), templateNumber (number) { initListeners(); }

    void prepare (PrepareSpecs specs) override { prepareNodes (specs); }
    void process (ProcessBlockData&) override {}
    void reset() override {}
    // Answers with the number from creation whatever specs were passed, so a test can read back
    // which template the factory chose.
    int getPreparedBlockSize() const override { return templateNumber; }

    static NodeBase* create (DspNetwork* n, juce::ValueTree d, int number) { return new TemplateStandIn (n, d, number); }

    const int templateNumber;
};
} // namespace

TEST (NodeContainerFactory, ListsItsRowsInOrderAndCreatesOnlyWhatItKnows)
{
    // Declared before the rig, whose constructor already creates the network "fx", so the creators
    // are in place by then. They are also destroyed after the rig.
    ScopedTemplateCreators templates (&TemplateStandIn::create);
    NetworkRig t;
    auto* factory = t.network().getNodeFactories()[0].get();
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (factory->getId(), juce::Identifier ("container"));
    EXPECT_EQ (factory->getId().getCharPointer().getAddress(), factory->getId().getCharPointer().getAddress()) << "one identifier";

    EXPECT_EQ (factory->getModuleList(),
               juce::StringArray ({ "container.chain", "container.split", "container.multi", "container.modchain", "container.midichain",
                                    "container.frame1_block", "container.frame2_block", "container.framex_block", "container.oversample2x",
                                    "container.oversample4x", "container.oversample8x", "container.oversample16x", "container.fix8_block",
                                    "container.fix16_block", "container.fix32_block", "container.fix64_block", "container.fix128_block",
                                    "container.fix256_block" }));

    auto* fix = dynamic_cast<TemplateStandIn*> (t.network().create ("container.fix32_block", "f").getObject());
    ASSERT_NE (fix, nullptr);
    // The 32 of the path arrives as the template's number.
    EXPECT_EQ (fix->getPreparedBlockSize(), 32);

    for (auto path : { "container.fix512_block", "container.chain_poly" })
        EXPECT_EQ (factory->createNode (nodeTree ("x", path), false), nullptr) << path;

    // The class of every row.
    struct Row
    {
        const char* path;
        // A test by dynamic_cast also accepts derived classes, and it is false for null, so a row
        // that creates nothing fails the expectation without a crash.
        std::function<bool (NodeBase*)> isClass;
    };

    const Row rows[] = {
        { "container.chain", [] (NodeBase* n) { return dynamic_cast<ChainNode*> (n) != nullptr; } },
        { "container.split", [] (NodeBase* n) { return dynamic_cast<SplitNode*> (n) != nullptr; } },
        { "container.multi", [] (NodeBase* n) { return dynamic_cast<MultiChannelNode*> (n) != nullptr; } },
        { "container.modchain", [] (NodeBase* n) { return dynamic_cast<ModulationChainNode*> (n) != nullptr; } },
        { "container.midichain", [] (NodeBase* n) { return dynamic_cast<MidiChainNode*> (n) != nullptr; } },
        { "container.framex_block", [] (NodeBase* n) { return dynamic_cast<SingleSampleBlockX*> (n) != nullptr; } },
    };

    for (const auto& r : rows)
    {
        // Made by the factory directly and not through the network, so the test owns the node and
        // deletes it at the end of each pass. That lets every row use the same ID "x".
        std::unique_ptr<NodeBase> n (factory->createNode (nodeTree ("x", r.path), true));
        EXPECT_TRUE (r.isClass (n.get())) << r.path;
    }
}

TEST (NodeContainerFactory, WithoutTemplateCreatorsTheTemplateRowsAreMissingAndAPolyNetworkSplitsMono)
{
    // A holder without the script processor of the rig, needed because the network takes its
    // polyphony from here.
    struct PolyHolder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
    {
        bool isPolyphonic() const override { return true; }
    };

    TestNodeLibrary library;
    // Like the library, this comes before the holder and so outlives it and its network.
    ScopedTemplateCreators noTemplates (nullptr);
    PolyHolder h;
    auto& n = *h.findOrCreateNetwork ("poly");
    // Of the 18 rows, the two fixed frame sizes, four oversampling and six fixed block rows need
    // template creators. The five plain containers and framex_block remain.
    EXPECT_EQ (n.getNodeFactories()[0]->getModuleList().size(), 6);
    EXPECT_EQ (n.create ("container.fix32_block", "f").getObject(), nullptr);

    auto* split = dynamic_cast<SplitNode*> (n.create ("container.split", "s").getObject());
    ASSERT_NE (split, nullptr);
    // Two separate questions: isPolyphonic() is about the node itself, isPolyphonicContainer()
    // about the network it sits in.
    EXPECT_FALSE (split->isPolyphonic());
    EXPECT_TRUE (split->isPolyphonicContainer()) << "polyphonic by position";

    // Polyphonic nodes are found through nested containers.
    auto* root = dynamic_cast<NodeContainer*> (n.getRootNode());
    ASSERT_NE (root, nullptr);
    root->addNode (split);
    // The split is still empty. A polyphonic network is not enough here; a polyphonic node must be
    // found somewhere below.
    EXPECT_FALSE (root->hasPolyphonicNodes());
    auto* voices = dynamic_cast<NodeBase*> (n.create ("test.voices", "v").getObject());

    ASSERT_NE (voices, nullptr);
    split->addNode (voices);
    EXPECT_TRUE (split->hasPolyphonicNodes());
    EXPECT_TRUE (root->hasPolyphonicNodes());
}

// ---------------------------------------------------------------------------------- canvas

TEST (ContainerCanvas, SerialAndParallelLayoutsMeasureTheirChildren)
{
    NetworkRig t;
    auto& serial = addContainer<ChainNode> (t, "container.chain", "s");
    auto& parallel = addContainer<SplitNode> (t, "container.split", "p");
    auto& mod = addContainer<ModulationChainNode> (t, "container.modchain", "m");

    // The position is passed through and only the size is computed. An empty serial container is
    // 82 high, 58 above the children and 24 below.
    EXPECT_EQ (serial.getCanvasBounds ({ 5, 7 }), juce::Rectangle<int> (5, 7, 148, 82));
    EXPECT_EQ (parallel.getCanvasBounds ({ 5, 7 }), juce::Rectangle<int> (5, 7, 138, 92));
    EXPECT_EQ (mod.getCanvasBounds ({}), juce::Rectangle<int> (0, 0, 148, 82));

    // A test node measures (x + 10, y + 10, 108, 28) for its position.
    addTo (t, parallel, "test.gain", "g1");
    // The child adds its 28 plus a gap of 10 to the height, 92 + 38 = 130. The width is now
    // measured from the child and falls below the 138 of the empty container.
    EXPECT_EQ (parallel.getCanvasBounds ({}), juce::Rectangle<int> (0, 0, 128, 130));
    addTo (t, parallel, "test.gain", "g2");
    // Children lie side by side, so the second one adds 108 + 10 to the width: 128 + 118 = 246.
    EXPECT_EQ (parallel.getCanvasBounds ({}).getWidth(), 246);

    addTo (t, serial, "test.gain", "g3");
    // Here children are stacked, so each one adds 38 to the height. The node is narrower than the
    // container's minimum, and the width stays at 148.
    EXPECT_EQ (serial.getCanvasBounds ({}), juce::Rectangle<int> (0, 0, 148, 58 + 38 + 24));

    // Two parameters widen a serial container; a modchain keeps 128.
    for (auto* c : { static_cast<NodeBase*> (&serial), static_cast<NodeBase*> (&mod) })
    {
        for (auto id : { "P1", "P2" })
        {
            juce::ValueTree p ("Parameter");
            p.setProperty ("ID", id, nullptr);
            c->getValueTree().getChildWithName ("Parameters").appendChild (p, nullptr);
        }
    }

    EXPECT_EQ (serial.getCanvasBounds ({}).getWidth(), 270);
    EXPECT_EQ (mod.getCanvasBounds ({}).getWidth(), 148);

    serial.getValueTree().setProperty ("ShowParameters", true, nullptr);
    // Showing the parameters raises the part above the children from 58 to 134; the rest is
    // measured as before.
    EXPECT_EQ (serial.getCanvasBounds ({}).getHeight(), 134 + 38 + 24);

    // Declared after the rig, so the components are deleted before the nodes they display.
    std::unique_ptr<juce::Component> a (serial.createEditorComponent()), b (parallel.createEditorComponent()), m (mod.createEditorComponent());
    EXPECT_NE (dynamic_cast<SerialNodeComponent*> (a.get()), nullptr);
    EXPECT_NE (dynamic_cast<ParallelNodeComponent*> (b.get()), nullptr);
    EXPECT_NE (dynamic_cast<ModChainNodeComponent*> (m.get()), nullptr);
    EXPECT_EQ (dynamic_cast<ContainerComponent*> (a.get())->getContainer(), &serial);
    // A component without a container can be constructed and reports null, so users of
    // getContainer() have to expect that.
    EXPECT_EQ (ContainerComponent (nullptr).getContainer(), nullptr);
}
