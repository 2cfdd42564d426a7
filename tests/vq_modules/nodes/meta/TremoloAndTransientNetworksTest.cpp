// tremolo and transient_designer as nodes of real networks: each snippet against its XML and the
// compiled node's own parameters; the compiled node against the editable network its snippet
// decodes to (blocks of several sizes, parameters swept between blocks, and changed on every
// frame by a modulation source inside a frame container); the bypass crossfade; no allocation.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/meta/CompiledNetworkRig.h"

#include "vq_modules/nodes/meta/NetworkSnippets.h"

namespace TremoloAndTransientNetworksTest
{
using namespace vennet;
using namespace vennet::metatest;
using Tremolo = meta::tremolo_impl::instance;
using Designer = meta::transient_designer_impl::instance;

// Depth-first search that tests the tree itself before its children, so the first match in
// document order wins. When nothing matches the result is an invalid tree, on which further child
// and property lookups give empty results. A missing node therefore shows up as a failed
// expectation in the callers.
juce::ValueTree findNodeTree (const juce::ValueTree& t, const juce::String& id)
{
    if (t.hasType (PropertyIds::Node) && t[PropertyIds::ID].toString() == id)
        return t;

    // Children of every type are entered, not just nodes, because the type test applies to the
    // tree about to be returned and not to the path leading to it.
    for (const auto& child : t)
        if (auto found = findNodeTree (child, id); found.isValid())
            return found;

    return {};
}

TEST (TremoloAndTransientSnippets, DecodeToTheirXmlWithTheCompiledNodesParameters)
{
    struct Case
    {
        meta::NetworkSnippet which;
        const char* id;
        const char* rootPath;
        juce::String text;
        ParameterDataArray exposed;
    };

    // Default-constructed objects supply both the snippet text and the parameter list, so the
    // defaults compared below are the ones the nodes start with.
    Built<Tremolo> tremolo;
    Built<Designer> designer;

    Case cases[] = { { meta::NetworkSnippet::tremolo, "tremolo", "container.chain", tremolo.object.getSnippetText(), tremolo.list },
                     { meta::NetworkSnippet::transientDesigner, "transient_designer", "container.frame2_block", designer.object.getSnippetText(), designer.list } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto result = juce::Result::ok();
        const auto tree = ovra::BoundedTreeReader::readCompressedText (c.text, result);
        // A failed read ends the whole test here, the second case included, since the checks below
        // need a decoded tree.
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        // The text has to begin with a positive number ahead of its first dot. getIntValue gives 0
        // when no digits lead, so text without that prefix fails.
        EXPECT_GT (c.text.upToFirstOccurrenceOf (".", false, false).getIntValue(), 0);

        // A deep comparison: type, properties and children in their order. It also lets the later
        // checks read the source tree instead of decoding the text again.
        EXPECT_TRUE (tree.isEquivalentTo (meta::getNetworkSnippetSourceTree (c.which)));
        EXPECT_EQ (tree[PropertyIds::ID].toString(), c.id);
        EXPECT_EQ (tree[PropertyIds::FactoryPath].toString(), c.rootPath);
        EXPECT_EQ ((int) tree[PropertyIds::NumChannels], 2);

        // The editable parameters are the compiled node's, in order, with the same ranges.
        const auto parameters = tree.getChildWithName (PropertyIds::Parameters);
        // Equal counts are required first, because the loop pairs entries by index and would not
        // notice extra parameters at the end of the tree.
        ASSERT_EQ (parameters.getNumChildren(), c.exposed.size());

        for (int i = 0; i < c.exposed.size(); ++i)
        {
            const auto& p = c.exposed.getReference (i);
            const auto t = parameters.getChild (i);
            EXPECT_EQ (t[PropertyIds::ID].toString(), p.id);
            // The limits, step and default are compared as exact doubles, so a value rounded on
            // its way into the XML fails even when the difference is tiny.
            EXPECT_EQ ((double) t[PropertyIds::MinValue], p.range.start) << p.id;
            EXPECT_EQ ((double) t[PropertyIds::MaxValue], p.range.end) << p.id;
            EXPECT_EQ ((double) t[PropertyIds::StepSize], p.range.interval) << p.id;
            EXPECT_EQ ((double) t[PropertyIds::Value], p.defaultValue) << p.id;
        }
    }

    const auto tremoloTree = meta::getNetworkSnippetSourceTree (meta::NetworkSnippet::tremolo);
    EXPECT_TRUE ((bool) tremoloTree[PropertyIds::Bypassed]);
    EXPECT_EQ (tremoloTree[PropertyIds::FreezedPath].toString(), "custom.tremolo");

    // Each peak drives the gains the compiled network wires in code; the right side inverted.
    const std::tuple<const char*, const char*, bool> targets[] = { { "peak", "left_gain", false }, { "peak", "right_gain", true }, { "peak1", "mono_gain", false } };

    for (const auto& [source, target, inverted] : targets)
    {
        // The lookup runs from the source node to its target list to the entry naming the gain. If
        // one link is missing, the rest of the chain yields an invalid tree, which the assertion
        // below catches.
        const auto connection = findNodeTree (tremoloTree, source).getChildWithName (PropertyIds::ModulationTargets).getChildWithProperty (PropertyIds::NodeId, target);
        ASSERT_TRUE (connection.isValid()) << target;
        // Start -100 and skew 11 bend the control value strongly towards 0 dB. A peak of 0.8 gives
        // -100 + 100 * 0.8^(1/11), about -2.0 dB, on the left; the inverted right side uses 0.2
        // and lands near -13.6 dB.
        EXPECT_EQ (createRangeFromTree (connection).start, -100.0);
        EXPECT_EQ (createRangeFromTree (connection).skew, 11.0);
        EXPECT_EQ ((bool) connection[PropertyIds::Inverted], inverted);
    }

    // One channel per side gain is what lets the two sides move in opposite directions.
    for (const char* side : { "left_gain", "right_gain" })
        EXPECT_EQ ((int) findNodeTree (tremoloTree, side)[PropertyIds::NumChannels], 1);

    const auto designerTree = meta::getNetworkSnippetSourceTree (meta::NetworkSnippet::transientDesigner);
    EXPECT_TRUE ((bool) findNodeTree (designerTree, "compensate_gain")[PropertyIds::Bypassed]);
    // This reads the first target. With no targets at all, getChild gives an invalid tree whose id
    // is an empty string, so the comparison still fails cleanly.
    EXPECT_EQ (findNodeTree (designerTree, "peak").getChildWithName (PropertyIds::ModulationTargets).getChild (0)[PropertyIds::NodeId].toString(), "dynamic_gain");
}

TEST (TremoloAndTransientNetworks, TheNodeStoresTheInnerPropertiesUnderTheirInnerIds)
{
    MetaNetwork n ({ nodeTree ("t", "meta.tremolo"), nodeTree ("d", "meta.transient_designer") });

    // Each key is the inner node's id, a dot and the inner property's name. Renaming an inner node
    // therefore changes the stored ids as well.
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        { "t", { "oscillator.UseMidi", "mono_gain.ResetValue", "mono_gain.UseResetValue", "left_gain.ResetValue", "left_gain.UseResetValue", "right_gain.ResetValue", "right_gain.UseResetValue" } },
        { "d", { "analysis_gain.ResetValue", "analysis_gain.UseResetValue", "compensate_gain.ResetValue", "compensate_gain.UseResetValue", "dynamic_gain.ResetValue", "dynamic_gain.UseResetValue" } },
    };

    for (const auto& [node, ids] : cases)
    {
        const auto properties = n.node (node)->getValueTree().getChildWithName (PropertyIds::Properties);

        for (const char* id : ids)
        {
            const auto p = properties.getChildWithProperty (PropertyIds::ID, id);
            // Validity has to be asserted before the values: a missing entry would read as false
            // and satisfy both expectations below.
            ASSERT_TRUE (p.isValid()) << id;
            EXPECT_FALSE ((bool) p[PropertyIds::Value]) << id;
            EXPECT_FALSE ((bool) p[PropertyIds::Public]) << id;
        }
    }

    // No display ids: no display, and no size.
    auto& tremolo = n.object<TremoloNode> ("t");
    auto& designer = n.object<TransientDesignerNode> ("d");

    // The casts give both pointers one common type, which the braced list needs to be deduced.
    for (hardcoded_base* object : { (hardcoded_base*) &tremolo, (hardcoded_base*) &designer })
    {
        // The unique_ptr takes over whatever is returned, so an unexpected component is deleted
        // and not leaked when the check fails.
        EXPECT_EQ (std::unique_ptr<juce::Component> (object->createDisplay (nullptr)), nullptr);
        EXPECT_EQ (object->getDisplayWidth(), 0);
        EXPECT_EQ (object->getDisplayHeight(), 0);
        EXPECT_FALSE (object->isPolyphonic());
    }

    // The oscillator does not follow notes: a note-on leaves its frequency.
    const double hz = tremolo.getOscillator().getFrequency();
    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 90, 100, 1);
    // The event goes in through the network node, not straight to the oscillator, so the whole
    // event path of the node is covered. The frequency is then compared exactly.
    n.node ("t")->handleEvent (e);
    EXPECT_EQ (tremolo.getOscillator().getFrequency(), hz);
}

// Both networks get the same noise, the same block boundaries and the same parameter moves, each
// rendering in place into its own copy. Any difference therefore comes from the networks
// themselves.
TEST (TremoloAndTransientNetworks, TheEditableNetworkRendersLikeTheCompiledNode)
{
    struct Case
    {
        const char* path;
        juce::String snippet;
        std::vector<int> blockSizes;
        // Each parameter has four values, one for each quarter of the signal. The list length has
        // to match the division by 4 below.
        std::vector<std::pair<const char*, std::vector<double>>> sweeps;
        const char* driven;
        double drivenMin, drivenMax;
    };

    // The tremolo only at blocks of 8 samples or more: shorter ones keep the compiled network's
    // last modulation values, where the editable one measures an empty control block as 0.
    // "Transients" changes only on frames, from the source inside the frame container: between
    // blocks the editable network hands the new smoothing to its dynamic gain just before that
    // node's next frame, after the frame's peak started a ramp, and so cuts that one ramp short.
    const Case cases[] = {
        { "meta.tremolo", Tremolo().getSnippetText(), { 64, 512 },
          { { "Frequency", { 0.89, 0.3, 1.0, 0.0 } }, { "Stereo Amount", { 0.0, 0.6, 1.0, 0.2 } }, { "Mono Amount", { 0.0, 1.0, 0.5, 0.8 } } },
          "Mono Amount", 0.0, 1.0 },
        { "meta.transient_designer", Designer().getSnippetText(), { 1, 7, 64, 512 },
          { { "Analysis Gain", { 2.0, -6.0, 10.0, 0.0 } }, { "Attack", { 30.0, 0.0, 80.0, 10.0 } }, { "Release", { 689.0, 100.0, 1000.0, 300.0 } } },
          "Transients", -1.0, 1.0 },
    };

    struct Run
    {
        int blockSize;
        bool frames, driven;
        int length;
    };

    for (const auto& c : cases)
    {
        std::vector<Run> runs;

        for (const int b : c.blockSizes)
            runs.push_back ({ b, false, false, 16384 });

        // In frames the tremolo can also run at 1 and 7 samples, because its update is counted
        // across frames and does not need eight samples within one block.
        for (const int b : { 1, 7, 64, 512 })
            runs.push_back ({ b, true, false, 16384 });

        // A parameter driven on every frame costs the editable network a tree write per frame.
        for (const int b : { 7, 512 })
            runs.push_back ({ b, true, true, 2048 });

        for (const auto& run : runs)
        {
            SCOPED_TRACE (juce::String (c.path) + ", blocks of " + juce::String (run.blockSize) + (run.frames ? " in frames" : "") + (run.driven ? ", driven" : ""));

            const auto compiledNode = nodeTree ("x", c.path);
            // "meta.tremolo" becomes "tremolo", the id of the snippet's root node. The modulation
            // source in the editable network has to address its target by that id, where the
            // compiled network uses "x".
            const auto editableId = juce::String (c.path).fromFirstOccurrenceOf (".", false, false);
            juce::ValueTree compiledTree = compiledNode;
            std::vector<juce::ValueTree> before;

            if (run.driven)
            {
                // Driven runs build their own frame container here, with the source listed ahead
                // of the node it drives. Both networks get the same target range.
                compiledTree = inFrames ({ peakDriving ("x", c.driven, c.drivenMin, c.drivenMax), compiledNode });
                before.push_back (peakDriving (editableId, c.driven, c.drivenMin, c.drivenMax));
            }
            else if (run.frames)
            {
                compiledTree = inFrames ({ compiledNode });
            }

            MetaNetwork compiled ({ compiledTree });
            EditableNetwork editable (c.snippet, run.frames, before);
            auto* root = editable.getNetworkNode();
            ASSERT_NE (root, nullptr);

            const int length = run.length;
            const int stepLength = length / 4;
            const auto x = noise (length);
            auto y = x;
            auto reference = x;
            // Starting at -1 makes the first block apply the first set of values.
            int step = -1;

            for (int start = 0; start < length; start += run.blockSize)
            {
                // Every quarter of the signal the parameters move to their next values.
                if (start / stepLength != step)
                {
                    // Changes fall on block starts. With 16384 samples a quarter is 4096, so at
                    // blocks of 7 the block starting at 4095 still uses the old values and the new
                    // ones arrive at 4102. Both lengths divide by 4, which keeps the index at 3 or
                    // below.
                    step = start / stepLength;

                    for (const auto& [id, values] : c.sweeps)
                    {
                        // The modulation source owns this parameter in driven runs, and setting it
                        // here as well would compete with it. The std::string makes this a
                        // comparison of text, not of pointers.
                        if (run.driven && std::string (id) == c.driven)
                            continue;

                        compiled.set ("x", id, values[(size_t) step]);

                        if (auto* p = root->findParameter (id))
                            p->setValueAndStoreAsync (values[(size_t) step]);
                        else
                            ADD_FAILURE() << "the editable network has no " << id;
                    }
                }

                // The last block may be shorter: 16384 samples in blocks of 7 leave 4.
                const int n = juce::jmin (run.blockSize, length - start);
                float* a[] = { y[0].data() + start, y[1].data() + start };
                float* b[] = { reference[0].data() + start, reference[1].data() + start };
                // These buffers refer to the vectors' memory without copying, so processing writes
                // straight into y and reference.
                juce::AudioSampleBuffer va (a, 2, n), vb (b, 2, n);
                compiled.network->process (va, nullptr);
                editable.network->process (vb, nullptr);
            }

            EXPECT_LT (maxDifference (y, reference), 1e-5);
            // Agreement alone would also hold if both networks passed the signal through, so the
            // output must clearly differ from the input too.
            EXPECT_GT (maxDifference (y, x, length / 2), 0.01);
        }
    }
}

TEST (TremoloAndTransientNetworks, BypassCrossfadesOverTheRampWithLinearWeights)
{
    // The transient designer ramps frame by frame on the first two channels of its copy: the
    // faded output is the same weighted sum as for any node.
    for (const char* path : { "meta.tremolo", "meta.transient_designer" })
    {
        SCOPED_TRACE (path);
        constexpr int rampLength = 882;
        // The 2048 samples after the ramp check that the output then stays equal to the input.
        const int length = rampLength + 2048;
        const auto x = noise (length);

        // A second network that is not bypassed supplies the processed signal. It renders the same
        // input at the same block size, so its modulation matches that of the fading one sample
        // for sample.
        MetaNetwork active ({ nodeTree ("x", path) });
        const auto processed = active.render (x, 64);

        MetaNetwork fading ({ nodeTree ("x", path) });
        const auto y = fading.render (x, 64, [&] (int start)
                                      {
                                          // Bypass is set before the first block renders, so the
                                          // fade covers samples 0 to 881.
                                          if (start == 0)
                                              fading.node ("x")->getValueTree().setProperty (PropertyIds::Bypassed, true, nullptr);
                                      });

        double worst = 0.0;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < length; ++i)
            {
                // The input's weight is 1/882 at sample 0, 441/882 = 0.5 at sample 440 and 1 at
                // sample 881; the clamp holds it there.
                const double w = juce::jmin (1.0, (i + 1.0) / rampLength);
                const double expected = x[(size_t) ch][(size_t) i] * w + processed[(size_t) ch][(size_t) i] * (1.0 - w);
                worst = std::max (worst, std::abs (y[(size_t) ch][(size_t) i] - expected));
            }
        }

        EXPECT_LT (worst, 2e-5);
        // If the processed signal equalled the input, every weighting would give the same sum and
        // the check above would prove nothing.
        EXPECT_GT (maxDifference (processed, x, 0), 1e-3);
    }
}

TEST (TremoloAndTransientNetworks, RenderingAndParameterChangesAllocateNothing)
{
    MetaNetwork n ({ nodeTree ("t", "meta.tremolo"), inFrames ({ nodeTree ("f", "meta.tremolo") }), nodeTree ("d", "meta.transient_designer") });
    auto x = noise (2048);
    // One render before counting starts keeps anything the first blocks set up out of the count.
    n.render (x, 64);

    // The lookups by name happen ahead of the counter, so that the loop measures just rendering,
    // setters and resets.
    NodeBase::Parameter* changed[] = { n.node ("t")->findParameter ("Stereo Amount"), n.node ("f")->findParameter ("Frequency"),
                                       n.node ("d")->findParameter ("Transients"), n.node ("d")->findParameter ("Release") };
    auto& tremolo = n.object<TremoloNode> ("t");
    auto& designer = n.object<TransientDesignerNode> ("d");
    ovra::test::ScopedAllocationCount count;

    for (int i = 0; i < 8; ++i)
    {
        // Each pass reuses the first 256 samples in place, so the output of one pass is the input
        // of the next and no new signal has to be created while counting.
        float* channels[] = { x[0].data(), x[1].data() };
        juce::AudioSampleBuffer view (channels, 2, 256);
        n.network->process (view, nullptr);

        // The setters run again with the values already held, between blocks, which exercises the
        // parameter path without altering the sound settings.
        for (auto* p : changed)
            p->callSetterWithCurrentValue();

        // The compiled objects' resets (the node's own reset, called here from outside rendering,
        // is the framework's).
        if (i % 2 == 0)
            tremolo.reset();
        else
            designer.reset();
    }

    EXPECT_EQ (ovra::test::allocationCount.load(), 0);
}
} // namespace TremoloAndTransientNetworksTest
