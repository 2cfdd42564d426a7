// Every parameter of every node type the library registers, set to hostile values through the
// script API and through a stored network: the renders go on (the network's block counter
// advances), the output stays finite and bounded, and every value read back is finite and inside
// the range its tree states.
#include "tests/scripting/api/ScriptApiTestHelpers.h"
#include "tests/support/MessageLoop.h"

#include "nodegraph/core/DspNetwork.h"
#include "vq_modules/nodes/factories/NodeFactoryTable.h"

#include <cmath>
#include <limits>

namespace ParameterRangeTableTest
{
using namespace vennet;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

/** Every node path with classes, factory by factory. */
juce::StringArray registeredPaths()
{
    using K = NodeFactoryTables::Kind;
    // A path is the factory's id, a dot and the row's node id, as in "stk.chorus", the form a
    // network's create call takes.
    juce::StringArray paths;

    for (auto kind : { K::core, K::math, K::routing, K::analyse, K::fx, K::dynamics, K::filters, K::stk })
    {
        const auto& table = NodeFactoryTables::get (kind);

        for (const auto& row : table)
            if (row.exists())
                paths.add (juce::String (table.factoryId) + "." + row.nodeId);
    }

    return paths;
}

/** The value as the interpreter writes it. */
juce::String scriptNumber (double v)
{
    // A NaN or an infinity has no plain number literal to write, so the script is handed an
    // expression that computes it. Ten to the 400th exceeds the largest double, about 1.8e308, and
    // so overflows to infinity.
    if (std::isnan (v))
        return "Math.sqrt(-1.0)";

    if (std::isinf (v))
        return v > 0 ? "Math.pow(10.0, 400.0)" : "(-Math.pow(10.0, 400.0))";

    return juce::String (v, 17);
}

/** The range a "Parameter" tree states, lowest first. */
std::pair<double, double> statedRange (const juce::ValueTree& p)
{
    // A tree without bounds counts as 0 to 1. The bounds may be stored in either order: 10 and 2
    // come back as 2 and 10, so callers can compare against the first as the lower one.
    const double a = p.getProperty (PropertyIds::MinValue, 0.0), b = p.getProperty (PropertyIds::MaxValue, 1.0);
    return { juce::jmin (a, b), juce::jmax (a, b) };
}

// The first fault found, as text; empty means the render passed. It is returned instead of
// asserted here so that the caller can say which route it came by and stop trying further values.
struct Outcome
{
    juce::String failure;
    bool ok() const { return failure.isEmpty(); }
};

/** Renders 64 blocks of each size through the network and checks the counter, the output and the
    values read back. */
Outcome renderAndCheck (DspNetwork& network)
{
    // The sizes run one after another on the same network, so node state carries over between
    // them. It is prepared for 512 samples each time, which makes the blocks of 1 and 64 smaller
    // than announced.
    for (const int blockSize : { 1, 64, 512 })
    {
        network.prepareToPlay (44100.0, 512.0);
        // The counter is read after the prepare and compared as a difference, since the same
        // network is rendered many times over.
        const auto before = network.getNumRenderedBlocks();
        juce::AudioSampleBuffer buffer (2, blockSize);
        int sample = 0;

        for (int b = 0; b < 64; ++b)
        {
            // The buffer is processed in place and has to be refilled for each block. Counting
            // samples across blocks keeps the sine continuous: with blocks of 64, the second
            // starts at sample 64. The second channel runs one radian ahead of the first.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, (float) (0.5 * std::sin (0.031 * (sample + i) + c)));

            sample += blockSize;
            network.process (buffer, nullptr);

            // The input peaks at 0.5, so the limit of 100 leaves room for a gain of 200 before the
            // output counts as unbounded.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (const float s = buffer.getSample (c, i); ! std::isfinite (s) || std::abs (s) > 100.0f)
                        return { "block size " + juce::String (blockSize) + ", block " + juce::String (b) + ": sample " + juce::String (s) };
        }

        // If a block were skipped and the buffer left alone, it would still hold the input sine
        // and pass the sample check. Only the counter shows that all 64 blocks were rendered.
        if (network.getNumRenderedBlocks() - before != 64)
            return { "block size " + juce::String (blockSize) + ": " + juce::String (network.getNumRenderedBlocks() - before) + " blocks rendered" };
    }

    for (auto& weak : network.getListOfNodesWithType<NodeBase>())
    {
        // The list holds weak references, so an entry can be null. The root is left out because
        // only the nodes placed in it were given hostile values.
        auto* node = weak.get();

        if (node == nullptr || node == network.getRootNode())
            continue;

        for (int i = 0; i < node->getNumParameters(); ++i)
        {
            auto* p = node->getParameter (i);
            const auto [lowest, highest] = statedRange (p->data);
            const double v = p->getValue();

            // The finite check has to stand beside the comparisons: a NaN is neither below the
            // lowest nor above the highest and would pass both of them.
            if (! std::isfinite (v) || v < lowest || v > highest)
                return { p->getId() + " reads back " + juce::String (v) + " outside " + juce::String (lowest) + " to " + juce::String (highest) };
        }
    }

    return {};
}

// NaN comes first because a limit built on comparisons can let it through; the rest are infinite,
// far too large, negative or zero. Zero matters where a parameter's range starts above it.
const double hostileValues[] = { nan, inf, -inf, 1e30, -1e30, 1e9, -1.0, 0.0 };

// Two processors are used: a script builds and sets each network in the first, and the second
// loads an edited copy of that network's tree. Both must pass the same check for every setting, so
// a value has to be held on either way in.
TEST (ParameterRangeTable, EveryParameterOfEveryNodeTypeStaysInItsRangeThroughScriptsAndStoredNetworks)
{
    ovra::test::ApiScriptTree scripted;
    // The two registers are declared once, and the code run for each path assigns them anew; the
    // lines that set parameters rely on node being the current one.
    ASSERT_TRUE (scripted.compile ("reg net = 0;\nreg node = 0;").result.wasOk());
    ovra::test::ApiScriptTree restored;
    ASSERT_TRUE (restored.compile ("").result.wasOk());

    const auto paths = registeredPaths();
    ASSERT_GT (paths.size(), 50);

    for (int k = 0; k < paths.size(); ++k)
    {
        const auto& path = paths[k];
        SCOPED_TRACE (path.toStdString());
        // All networks are built in one processor, so each path gets an id of its own, "t0", "t1"
        // and so on. The node can be "x" in each of them.
        const auto networkId = "t" + juce::String (k);
        ASSERT_TRUE (scripted.run ("net = Engine.createDspNetwork(\"" + networkId + "\");\nnode = net.create(\"" + path
                                   + "\", \"x\");\nnode.setParent(net, -1);")
                         .wasOk());

        auto* network = scripted.p->findOrCreateNetwork (networkId);
        auto* node = network->findNode ("x");
        ASSERT_NE (node, nullptr);
        const int numParameters = node->getNumParameters();

        // Each value, then each parameter's bounds, first for all parameters at once through the
        // script, then from a stored copy of the network.
        std::vector<std::vector<double>> settings;

        // Eight hostile values and two bounds make ten settings. Each renders 3 times 64 blocks by
        // either route, so 384 blocks per setting. A node without parameters gets empty settings
        // and is still rendered.
        for (double v : hostileValues)
            settings.push_back (std::vector<double> ((size_t) numParameters, v));

        for (const bool upper : { false, true })
        {
            // Here the parameters differ from one another, each at its own lower or upper bound.
            // The bounds are read before a hostile value is set.
            std::vector<double> bounds;

            for (int i = 0; i < numParameters; ++i)
            {
                const auto [lowest, highest] = statedRange (node->getParameter (i)->data);
                bounds.push_back (upper ? highest : lowest);
            }

            settings.push_back (bounds);
        }

        for (const auto& values : settings)
        {
            SCOPED_TRACE ("first value " + juce::String (values.empty() ? 0.0 : values[0]).toStdString());
            juce::String code;

            // One script sets all the parameters before a block is rendered, so the node meets the
            // extreme values in combination and not one at a time.
            for (int i = 0; i < numParameters; ++i)
                code << "node.getParameterReference(" << i << ").setValueAndStoreAsync(" << scriptNumber (values[(size_t) i]) << ");\n";

            ASSERT_TRUE (scripted.run (code).wasOk()) << code;
            const auto viaScript = renderAndCheck (*network);
            EXPECT_TRUE (viaScript.ok()) << "script: " << viaScript.failure;

            // The copy keeps the edits below out of the scripted network, which goes on to the
            // next setting. It also has no parent, so it can be appended to another tree.
            auto tree = network->getValueTree().createCopy();
            juce::ValueTree stored;

            ovra::valuetree::forEach (tree, [&stored] (juce::ValueTree& v)
            {
                // A ValueTree is a handle to shared data: stored refers to the node inside the
                // copy, and setting its properties changes what gets loaded.
                if (v.hasType (PropertyIds::Node) && v.getProperty (PropertyIds::ID).toString() == "x")
                    stored = v;

                return false;
            });

            ASSERT_TRUE (stored.isValid());
            auto parameters = stored.getChildWithName (PropertyIds::Parameters);

            // The raw value goes straight into the tree, past the parameter's setter, as an edited
            // preset would bring it. The values are matched to the children by position.
            for (int i = 0; i < parameters.getNumChildren() && i < numParameters; ++i)
                parameters.getChild (i).setProperty (PropertyIds::Value, values[(size_t) i], nullptr);

            juce::ValueTree state ("Processor"), networks (PropertyIds::Networks);
            networks.appendChild (tree, nullptr);
            state.appendChild (networks, nullptr);
            restored.p->readNetworks (state);
            auto* loaded = restored.p->getActiveNetwork();
            ASSERT_NE (loaded, nullptr);
            ASSERT_NE (loaded->findNode ("x"), nullptr);
            const auto viaTree = renderAndCheck (*loaded);
            EXPECT_TRUE (viaTree.ok()) << "stored: " << viaTree.failure;

            // One failing setting is enough for a node type. The remaining settings are skipped,
            // and the outer loop goes on with the next path.
            if (! viaScript.ok() || ! viaTree.ok())
                break;
        }
    }
}

TEST (ParameterRangeTable, AHeldValueIsNamedOnTheConsoleOnce)
{
    ovra::test::ApiScriptTree rig;
    ASSERT_TRUE (rig.compile ("const var n = Engine.createDspNetwork(\"net\");\n"
                              "const var c = n.create(\"stk.chorus\", \"ch\");\n"
                              "c.setParent(n, -1);\n"
                              "const var f = c.getParameterReference(\"Frequency\");")
                     .result.wasOk());
    ovra::test::runMessageLoopFor (50);
    // Lines printed while the network was built are dropped here, so that the count below starts
    // with the oversized value.
    rig.takeConsoleMessages();

    ASSERT_TRUE (rig.run ("f.setValueAndStoreAsync(1e30);").wasOk());
    juce::StringArray messages;
    int naming = 0;
    const auto countNaming = [&]
    {
        // Messages are gathered over all calls and the count starts again from zero, so calling
        // this repeatedly does not count a line twice.
        messages.addArray (rig.takeConsoleMessages());
        naming = 0;

        for (const auto& m : messages)
            if (m.contains ("ch.Frequency") && m.contains ("1e+30"))
                ++naming;

        return naming > 0;
    };

    // The pooled updater delivers a line deferred from the script thread (its timer would, on the
    // message loop); twice, to show it comes once.
    auto* updater = rig.p->findOrCreateNetwork ("net")->getUIUpdater();
    updater->timerCallback();
    updater->timerCallback();
    EXPECT_TRUE (countNaming());

    EXPECT_EQ (naming, 1) << messages.joinIntoString ("\n");
    // The 1e30 was held at 10, neither stored as it came nor refused.
    EXPECT_EQ ((double) rig.eval ("f.getValue()"), 10.0);

    // In range: nothing is said.
    ASSERT_TRUE (rig.run ("f.setValueAndStoreAsync(2.0);").wasOk());
    // The timer is run by hand again, so that a line waiting for delivery would arrive before the
    // console is checked.
    updater->timerCallback();
    EXPECT_TRUE (rig.takeConsoleMessages().isEmpty());
}
TEST (ParameterRangeTable, AModulationRunningOutOfRangeIsNamedOnceAndANodeThatEmitsNothingIsNoSource)
{
    ovra::test::ApiScriptTree rig;
    ASSERT_TRUE (rig.compile ("const var n = Engine.createDspNetwork(\"net\");\n"
                              "const var pk = n.create(\"core.peak\", \"pk\");\n"
                              "pk.setParent(n, -1);\n"
                              "const var g = n.create(\"core.gain\", \"g\");\n"
                              "g.setParent(n, -1);\n"
                              "const var c = n.create(\"stk.chorus\", \"ch\");\n"
                              "c.setParent(n, -1);\n"
                              "const var f = c.getParameterReference(\"Frequency\");")
                     .result.wasOk());
    ovra::test::runMessageLoopFor (50);
    rig.takeConsoleMessages();

    // A gain emits nothing: no target, and the console says so.
    EXPECT_TRUE (rig.eval ("f.addConnectionFrom(\"g\")").isUndefined() || rig.eval ("f.addConnectionFrom(\"g\")").isVoid());
    bool named = false;

    for (const auto& m : rig.takeConsoleMessages())
        named = named || (m.contains ("g is not a modulation source") && m.contains ("ch.Frequency"));

    EXPECT_TRUE (named);

    // The peak multiplies Frequency by up to its range's top, far above Frequency's own: every
    // block holds it, the console names it once.
    ASSERT_TRUE (rig.run ("const var t = f.addConnectionFrom(\"pk\");\n"
                          "t.set(\"OpType\", \"Multiply\");\n"
                          "f.setValueAndStoreAsync(5.0);")
                     .wasOk());
    auto* network = rig.p->findOrCreateNetwork ("net");
    network->prepareToPlay (44100.0, 64);
    auto* updater = network->getUIUpdater();
    juce::AudioSampleBuffer buffer (2, 64);
    juce::StringArray messages;

    // A block spans 63 steps of 0.05, or 3.15 radians, just over half a period, so each one
    // contains a crest near 0.9. The timer runs after every block: a notice repeated per block
    // would show up as many lines.
    for (int b = 0; b < 40; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (ch, i, (float) (0.9 * std::sin (0.05 * (b * 64 + i))));

        network->process (buffer, nullptr);
        updater->timerCallback();
        messages.addArray (rig.takeConsoleMessages());
    }

    auto* frequency = network->findNode ("ch")->findParameter ("Frequency");
    // The modulated value is compared exactly, because holding it at the range's end yields that
    // very number and not one close to it.
    EXPECT_EQ (frequency->getModValue(), frequency->getHighest());
    int naming = 0;

    for (const auto& m : messages)
        if (m.contains ("ch.Frequency") && m.contains ("held at"))
            ++naming;

    EXPECT_EQ (naming, 1) << messages.joinIntoString ("\n");
}
} // namespace ParameterRangeTableTest
