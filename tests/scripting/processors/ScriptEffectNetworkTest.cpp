/*
 * Builds node networks from script inside a master effect, renders a stereo signal through them
 * and compares each output sample with values computed in double precision. The first test checks
 * a serial chain of split and multi containers at several block sizes, the second checks that the
 * root's parameters act as the effect's attributes and reach their target. Both need the script to
 * compile first, since that creates the network the tests then edit through its value trees.
 */
#include "tests/nodegraph/support/TestNodes.h"
#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"
#include "tests/vq_modules/effects/EffectTestRig.h"

#include "scripting/processors/ScriptEffects.h"

#include <cmath>

namespace ScriptEffectNetworkTest
{
using namespace ovra;
using namespace ovra::test;

/** The double model of root -> split [one-pole, gain 0.5] -> multi [gain 0.5 on channel 0,
    one-pole on channel 1] over the input. */
StereoSignal model (const StereoSignal& x)
{
    auto y = x;
    // All filter memories start at zero, so the rendered effect must be freshly built as well to
    // match.
    double lp[2] = {}, lp2 = 0.0;

    for (size_t i = 0; i < x[0].size(); ++i)
    {
        double split[2];

        for (int c = 0; c < 2; ++c)
        {
            // Traced for channel 0 at i = 0 with the test's input 0.25: lp becomes 0.0625, the
            // split sums 0.0625 + 0.125 = 0.1875, and the output is half of that, 0.09375.
            lp[c] += 0.25 * ((double) x[(size_t) c][i] - lp[c]);
            split[c] = lp[c] + 0.5 * (double) x[(size_t) c][i];
        }

        // A separate memory, because this filter is a second node that sees the split's output
        // instead of the input.
        lp2 += 0.25 * (split[1] - lp2);
        y[0][i] = (float) (0.5 * split[0]);
        y[1][i] = (float) lp2;
    }

    return y;
}

TEST (ScriptFXNetwork, AScriptEffectRendersANetworkOfChainSplitAndMultiAsItsModel)
{
    // The channels differ by a phase of 0.7, so swapped channels can't pass, and the 0.25 offset
    // gives the filters a constant part to settle on.
    StereoSignal input (2, std::vector<float> (3000));

    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < input[0].size(); ++i)
            input[(size_t) c][i] = (float) (0.5 * std::sin (0.013 * (double) i + 0.7 * c) + 0.25);

    const auto expected = model (input);

    for (int blockSize : { 1, 7, 64, 512 })
    {
        // Everything is rebuilt for each block size; filter states left over from the previous
        // pass would no longer fit the model.
        vennet::test::TestNodeLibrary library;
        EffectRig rig;
        auto* fx = new JavascriptMasterEffect (&rig.mc, "fx");
        rig.chain().getHandler()->add (fx, nullptr);

        // The split has to be added to the root before the multi, as the model runs them in that
        // order. No gain or coefficient is set here, so the model's 0.5 and 0.25 rely on the test
        // nodes' defaults.
        const juce::String onInit = "const var n = Engine.createDspNetwork(\"net\");\n"
                                    "n.create(\"container.split\", \"s\").setParent(n, -1);\n"
                                    "n.create(\"test.onepole\", \"lp\").setParent(\"s\", -1);\n"
                                    "n.create(\"test.gain\", \"g\").setParent(\"s\", -1);\n"
                                    "n.create(\"container.multi\", \"m\").setParent(n, -1);\n"
                                    "n.create(\"test.gain\", \"mg\").setParent(\"m\", -1);\n"
                                    "n.create(\"test.onepole\", \"mlp\").setParent(\"m\", -1);\n";

        ASSERT_TRUE (compileSnippets (*fx, { { JavascriptMasterEffect::onInit, onInit } }).result.wasOk());
        auto* network = fx->getActiveNetwork();
        ASSERT_NE (network, nullptr);
        auto* multi = network->findNode ("m");
        ASSERT_NE (multi, nullptr);
        // With two channels on the container, its two children get one each, in child order: the
        // gain takes channel 0 and the one-pole channel 1.
        multi->getValueTree().setProperty ("NumChannels", 2, nullptr);
        EXPECT_EQ ((int) network->findNode ("mlp")->getValueTree()["NumChannels"], 1);

        const auto out = rig.process (input, blockSize);
        double worst = 0.0;

        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < out[0].size(); ++i)
                worst = juce::jmax (worst, std::abs ((double) out[(size_t) c][i] - (double) expected[(size_t) c][i]));

        // The model calculates in double and returns float, so a small rounding difference is
        // allowed, but it must not grow with the number of blocks.
        EXPECT_LT (worst, 1e-5) << "block size " << blockSize;
        EXPECT_EQ (network->getNumBusyBlocks(), 0);
    }
}
} // namespace ScriptEffectNetworkTest

namespace ScriptEffectNetworkTest
{
TEST (ScriptFXNetwork, TheEffectsParametersAreTheRootMacrosAndMoveTheRenderedLevelOfTheirTarget)
{
    vennet::test::TestNodeLibrary library;
    EffectRig rig;
    auto* fx = new JavascriptMasterEffect (&rig.mc, "fx");
    rig.chain().getHandler()->add (fx, nullptr);

    const juce::String onInit = "const var n = Engine.createDspNetwork(\"net\");\n"
                                "n.create(\"test.gain\", \"g\").setParent(n, -1);\n";
    ASSERT_TRUE (compileSnippets (*fx, { { JavascriptMasterEffect::onInit, onInit } }).result.wasOk());
    auto* network = fx->getActiveNetwork();
    ASSERT_NE (network, nullptr);

    // Two macros of the root, the first driving the gain over 0 to 2 from a host range of 0 to 127.
    auto parameters = network->getRootNode()->getValueTree().getOrCreateChildWithName ("Parameters", nullptr);

    // The order of appending fixes the attribute index: Level becomes 0 and Spare 1, as checked
    // below.
    for (const auto* id : { "Level", "Spare" })
    {
        juce::ValueTree p ("Parameter");
        p.setProperty ("ID", id, nullptr);
        p.setProperty ("MaxValue", 127.0, nullptr);
        parameters.appendChild (p, nullptr);
    }

    auto* gain = network->findNode ("g")->getParameter (0);
    // The source is addressed as network id, dot, parameter ID, so the parameter must already be
    // in the tree when the connection is made.
    ASSERT_TRUE (gain->addConnectionFrom ("net.Level").isObject());
    auto connection = parameters.getChild (0).getChildWithName ("Connections").getChild (0);
    // This is the range on the target's side. It is separate from the 127 on the parameter, which
    // is the range on the host's side.
    connection.setProperty ("MaxValue", 2.0, nullptr);

    EXPECT_EQ (fx->getIdentifierForParameterIndex (0).toString(), "Level");
    EXPECT_EQ (fx->getIdentifierForParameterIndex (1).toString(), "Spare");

    StereoSignal input (2, std::vector<float> (2048));

    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < input[0].size(); ++i)
            input[(size_t) c][i] = (float) (0.5 * std::sin (0.013 * (double) i + 0.7 * c));

    // The values jump up and down and pass through zero, so a level that sticks at an earlier
    // setting is noticed.
    for (double hostValue : { 31.75, 127.0, 0.0, 95.25 })
    {
        fx->setAttribute (0, (float) hostValue, juce::dontSendNotification);
        // Reading back gives the host value itself, neither normalised nor scaled to the gain.
        EXPECT_FLOAT_EQ (fx->getAttribute (0), (float) hostValue);

        // 31.75 is a quarter of 127 and gives a gain of 0.5; 95.25 gives 1.5, 127 gives 2 and 0
        // gives silence.
        const double expectedGain = 2.0 * hostValue / 127.0;
        const auto out = rig.process (input, 512);
        double worst = 0.0;

        // The comparison starts at the first sample, so the new gain must apply at once, with no
        // ramp from the previous value.
        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < out[0].size(); ++i)
                worst = juce::jmax (worst, std::abs ((double) out[(size_t) c][i] - expectedGain * (double) input[(size_t) c][i]));

        EXPECT_LT (worst, 1e-6) << hostValue;
    }
}
} // namespace ScriptEffectNetworkTest
