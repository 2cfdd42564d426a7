// The node library's factories in real networks: which factories every network makes and in
// which order, their ids, the node paths they list, which class a path creates in mono and
// polyphonic networks, and the paths that create nothing.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/core/GainNode.h"
#include "vq_modules/nodes/math/OpNode.h"
#include "vq_modules/nodes/factories/NodeFactories.h"

namespace NodeFactoriesTest
{
using namespace vennet;
using namespace vennet::nodetest;

/** Every node path of the library, factory by factory in registration order: what a factory
    lists must be these paths, in this order, with the rows not yet built left out. */
const std::vector<std::pair<const char*, juce::StringArray>> allPaths {
    { "core",
      { "soul", "seq", "ramp", "jit", "simple_jit", "mono2stereo", "table", "fix_delay", "file_player", "ovra_mod", "fm", "oscillator",
        "ramp_envelope", "gain", "peak", "tempo_sync", "timer", "midi", "smoother" } },
    { "math", { "mul", "add", "clear", "sub", "div", "tanh", "clip", "sin", "pi", "sig2mod", "abs", "square", "sqrt", "pow" } },
    { "routing", { "send", "receive", "ms_encode", "ms_decode", "matrix" } },
    { "analyse", { "fft", "oscilloscope" } },
    { "fx", { "sampleandhold", "bitcrush", "haas", "phase_delay", "reverb" } },
    { "dynamics", { "gate", "comp", "limiter", "envelope_follower" } },
    { "filters", { "one_pole", "svf", "svf_eq", "biquad", "ladder", "ring_mod", "moog", "allpass", "linkwitzriley", "convolution", "fir" } },
    { "stk", { "delay_a", "delay_l", "jc_rev", "prc_rev", "chorus", "formswep", "plucked", "guitar" } },
};

TEST (NodeFactories, EveryNetworkOwnsItsOwnLibraryFactoriesInOrderAfterTheContainers)
{
    Holder first, second (true);
    auto& a = *first.findOrCreateNetwork ("a");
    auto& b = *second.findOrCreateNetwork ("b");

    juce::StringArray expectedOrder { "container" };

    for (const auto& [id, paths] : allPaths)
        expectedOrder.add (id);

    for (auto* n : { &a, &b })
    {
        const auto& factories = n->getNodeFactories();
        ASSERT_GE (factories.size(), expectedOrder.size());

        for (int i = 0; i < expectedOrder.size(); ++i)
            EXPECT_EQ (factories[i]->getId().toString(), expectedOrder[i]) << "place " << i;
    }

    // Separate objects, each serving its own network.
    for (int i = 0; i < expectedOrder.size(); ++i)
    {
        EXPECT_NE (a.getNodeFactories()[i].get(), b.getNodeFactories()[i].get()) << expectedOrder[i];
        EXPECT_EQ (a.getNodeFactories()[i]->getNetwork(), &a);
        EXPECT_EQ (b.getNodeFactories()[i]->getNetwork(), &b);
    }

    // The ids are pooled: equal to identifiers made from the same texts anywhere else, on every
    // call, whichever class answers.
    std::vector<std::unique_ptr<NodeFactory>> classes;
    classes.emplace_back (new core::Factory (nullptr));
    classes.emplace_back (new math::Factory (nullptr));
    classes.emplace_back (new routing::Factory (nullptr));
    classes.emplace_back (new analyse::Factory (nullptr));
    classes.emplace_back (new fx::Factory (nullptr));
    classes.emplace_back (new dynamics::Factory (nullptr));
    classes.emplace_back (new filters::Factory (nullptr));
    classes.emplace_back (new stk::StkFactory (nullptr));

    for (size_t i = 0; i < classes.size(); ++i)
    {
        const juce::Identifier elsewhere (juce::String (allPaths[i].first));
        EXPECT_EQ (classes[i]->getId(), elsewhere);
        EXPECT_EQ (classes[i]->getId().getCharPointer().getAddress(), elsewhere.getCharPointer().getAddress());
        EXPECT_EQ (classes[i]->getNetwork(), nullptr);
    }
}

TEST (NodeFactories, PathsAreListedInTableOrderAndFactoriesWithoutBuiltRowsListNothing)
{
    Holder h;
    auto& n = *h.findOrCreateNetwork ("n");
    juce::StringArray listed { "container" };

    for (size_t k = 0; k < allPaths.size(); ++k)
    {
        const auto& [id, paths] = allPaths[k];
        auto* factory = n.getNodeFactories()[(int) k + 1].get();
        const auto list = factory->getModuleList();
        SCOPED_TRACE (id);

        // A subsequence of the table: each listed path after the one before it. The math
        // factory lists in the order of the node ids instead.
        auto order = paths;

        if (juce::String (id) == "math")
            order.sort (false);

        int last = -1;

        for (const auto& path : list)
        {
            EXPECT_TRUE (path.startsWith (juce::String (id) + "."));
            const int at = order.indexOf (path.fromFirstOccurrenceOf (".", false, false));
            EXPECT_GT (at, last) << path;
            last = at;
        }

        if (! list.isEmpty())
            listed.add (id);
    }

    // The shared factory of the compiled networks comes after the library's own.
    listed.add ("meta");
    EXPECT_EQ (n.getNodeFactories().getLast()->getId(), juce::Identifier ("meta"));

    EXPECT_TRUE (n.getNodeFactories()[1]->getModuleList().contains ("core.gain"));
    EXPECT_EQ (n.getFactoryIds(), listed) << "a factory that lists nothing is left out";

    // A row without classes registers nothing; a row needs both classes where it has two forms.
    const NodeTableRow rows[] = { { "later", true, {}, {} },
                                  { "half", true, {}, nodeClassOf<core::gain_impl<1>>() },
                                  { "alone", false, {}, {} } };
    const NodeFactoryTable unbuilt { "unbuilt", rows, 3 };

    LibraryNodeFactory factory (&n, unbuilt);
    EXPECT_EQ (factory.getId(), juce::Identifier ("unbuilt"));
    EXPECT_TRUE (factory.getModuleList().isEmpty());
    auto tree = nodeTree ("x", "unbuilt.half");
    EXPECT_EQ (factory.createNode (tree, false), nullptr);
    EXPECT_EQ (factory.createNode (tree, true), nullptr);
}

TEST (NodeFactories, EveryBuiltRowNamesItsClassesAndBothFormsAnswerOneId)
{
    for (int k = 0; k < NodeFactoryTables::numFactories; ++k)
    {
        const auto& table = NodeFactoryTables::get ((NodeFactoryTables::Kind) k);
        EXPECT_EQ (juce::String (table.factoryId), juce::String (allPaths[(size_t) k].first));

        juce::StringArray ids;

        for (const auto& row : table)
        {
            ids.add (row.nodeId);

            if (! row.exists())
                continue;

            SCOPED_TRACE (row.nodeId);
            const juce::Identifier expected (row.nodeId);
            EXPECT_EQ (row.mono.id(), expected);
            EXPECT_EQ (row.mono.id(), row.mono.id());

            if (row.hasPolyForm)
            {
                EXPECT_EQ (row.poly.id(), expected);
                EXPECT_NE (row.poly.create, row.mono.create) << "the forms are separate classes";
            }
        }

        EXPECT_EQ (ids, allPaths[(size_t) k].second) << table.factoryId;
    }
}

TEST (NodeFactories, APathCreatesThePolyClassInPolyphonicNetworksTheMonoOneElsewhereOrNothing)
{
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        Holder h (polyphonic);
        auto& n = *h.findOrCreateNetwork ("n");

        auto* node = n.createNodesFromTree (true, nodeTree ("g", "core.gain"), true);
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->isPolyphonic(), polyphonic);

        if (polyphonic)
            EXPECT_NE (dynamic_cast<OvraDspNodeBase<core::gain_impl<256>>*> (node), nullptr);
        else
            EXPECT_NE (dynamic_cast<OvraDspNodeBase<core::gain_impl<1>>*> (node), nullptr);

        // Asked for the mono form, a polyphonic network gets it too.
        EXPECT_NE (dynamic_cast<OvraDspNodeBase<core::gain_impl<1>>*> (n.createNodesFromTree (false, nodeTree ("m", "core.gain"), true)),
                   nullptr);

        for (const auto* path : { "core", "core.", "core.nothing", "nofactory.x", "", ".gain", "Core.gain", "core.gain.x", "core.Gain" })
            EXPECT_EQ (n.createNodesFromTree (true, nodeTree ("x", path), true), nullptr) << "\"" << path << "\"";
    }
}
/** The math factory's lists as they are. */
struct MathLists : public math::Factory
{
    using math::Factory::Factory;

    static juce::StringArray idsOf (const juce::Array<Registration>& list)
    {
        juce::StringArray ids;

        for (const auto& r : list)
            ids.add (r.idFunction().toString());

        return ids;
    }

    juce::StringArray mono() const { return idsOf (monoNodes); }
    juce::StringArray poly() const { return idsOf (polyNodes); }
};

TEST (NodeFactories, TheMathFactoryKeepsBothListsInOrderOfTheNodeIdsAndItsNodesWorkFromAStoredNetwork)
{
    // Sorted as texts, case-sensitive: "sig2mod" before "sin", "sqrt" before "square".
    const juce::StringArray mono { "abs", "add", "clear", "clip", "div", "mul", "pi", "pow", "sig2mod", "sin", "sqrt", "square", "sub", "tanh" };
    const juce::StringArray poly { "add", "clip", "div", "mul", "sub", "tanh" };
    MathLists lists (nullptr);
    EXPECT_EQ (lists.mono(), mono);
    EXPECT_EQ (lists.poly(), poly);

    juce::StringArray paths;

    for (const auto& id : mono)
        paths.add ("math." + id);

    EXPECT_EQ (lists.getModuleList(), paths);

    // A stored network with a "math.tanh" node: rebuilt with its operand and rendering with it,
    // in both network kinds (the poly form where there is one, the mono one for "math.sin").
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        Holder h (polyphonic);
        auto& made = *h.findOrCreateNetwork ("n");
        auto tree = nodeTree ("t", "math.tanh");
        juce::ValueTree parameters (PropertyIds::Parameters);
        parameters.appendChild (parameterTree ("Value", 0.5, 0.0, 1.0), nullptr);
        tree.appendChild (parameters, nullptr);
        auto* node = made.createNodesFromTree (true, tree, true);
        ASSERT_NE (node, nullptr);
        dynamic_cast<NodeContainer*> (made.getRootNode())->addNode (node);
        auto* sine = made.createNodesFromTree (true, nodeTree ("s", "math.sin"), true);
        using MonoSine = OvraDspNodeBase<math::OpNode<math::Operations::sin, 1>>;
        EXPECT_NE (dynamic_cast<MonoSine*> (sine), nullptr);

        Holder other (polyphonic);
        juce::ValueTree state ("Processor");
        juce::ValueTree networks (PropertyIds::Networks);
        networks.appendChild (made.getValueTree().createCopy(), nullptr);
        state.appendChild (networks, nullptr);
        other.readNetworks (state);
        auto* loaded = other.getNetwork (0);
        ASSERT_NE (loaded, nullptr);
        auto* tanhNode = loaded->findNode ("t");
        ASSERT_NE (tanhNode, nullptr);
        EXPECT_EQ (tanhNode->isPolyphonic(), polyphonic);
        EXPECT_EQ (tanhNode->getParameter (0)->getValue(), 0.5);

        loaded->prepareToPlay (44100.0, 64);
        juce::AudioSampleBuffer b (2, 64);

        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, (float) i * 0.1f - 3.0f);

        EXPECT_TRUE (loaded->process (b, nullptr));

        for (int i = 0; i < 64; ++i)
            EXPECT_NEAR (b.getSample (1, i), std::tanh (0.5 * ((float) i * 0.1f - 3.0f)), 1e-6) << "sample " << i;
    }
}
} // namespace NodeFactoriesTest
