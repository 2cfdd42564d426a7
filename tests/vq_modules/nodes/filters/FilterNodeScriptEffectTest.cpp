// A script effect whose script builds a network of a state-variable and a biquad node renders as
// the two bare filters in series, driven as the nodes drive them.
#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "tests/vq_modules/nodes/filters/FilterNodeTestRig.h"

#include "scripting/processors/ScriptEffects.h"

namespace FilterNodeScriptEffectTest
{
using namespace ovra;
using namespace ovra::test;

// Renders the same noise twice, once through a script effect whose onInit builds the two nodes and
// once through two bare filters run in series over a copy, and compares the results sample by
// sample. Each block size gets its own rig, effect and filters, so no filter state carries over
// from one pass to the next.
TEST (FilterNodeScriptEffect, AScriptEffectRendersItsSvfAndBiquadNodesAsTheBareFilters)
{
    constexpr int length = 8 * 512;
    const auto input = vennet::filtertest::noise (length, 11);
    // The values stand in the order frequency, Q, gain, a fourth value, mode. The script below
    // repeats them by name, so a change here needs the same change there. It leaves the fourth
    // value, and the gain of s, at what the nodes start with, so 0.01 and 0.0 have to match those.
    const vennet::filtertest::Settings svf { 700.0, 2.0, 0.0, 0.01, 1.0 }, biquad { 3000.0, 1.5, 6.0, 0.01, 4.0 };

    for (const int blockSize : { 64, 512 })
    {
        SCOPED_TRACE ("block size " + juce::String (blockSize));
        EffectRig rig;
        auto* fx = new JavascriptMasterEffect (&rig.mc, "fx");
        rig.chain().getHandler()->add (fx, nullptr);

        // s gets its parent before b, which puts the nodes in the order the reference renders in:
        // first, then second.
        const juce::String onInit = "const var n = Engine.createDspNetwork(\"net\");\n"
                                    "const var s = n.create(\"filters.svf\", \"s\");\n"
                                    "s.setParent(n, -1);\n"
                                    "s.getParameterReference(\"Frequency\").setValueAndStoreAsync(700.0);\n"
                                    "s.getParameterReference(\"Q\").setValueAndStoreAsync(2.0);\n"
                                    "s.getParameterReference(\"Mode\").setValueAndStoreAsync(1.0);\n"
                                    "const var b = n.create(\"filters.biquad\", \"b\");\n"
                                    "b.setParent(n, -1);\n"
                                    "b.getParameterReference(\"Frequency\").setValueAndStoreAsync(3000.0);\n"
                                    "b.getParameterReference(\"Q\").setValueAndStoreAsync(1.5);\n"
                                    "b.getParameterReference(\"Gain\").setValueAndStoreAsync(6.0);\n"
                                    "b.getParameterReference(\"Mode\").setValueAndStoreAsync(4.0);\n";

        ASSERT_TRUE (compileSnippets (*fx, { { JavascriptMasterEffect::onInit, onInit } }).result.wasOk());
        auto* network = fx->getActiveNetwork();
        ASSERT_NE (network, nullptr);
        ASSERT_NE (network->findNode ("s"), nullptr);
        ASSERT_NE (network->findNode ("b"), nullptr);

        const auto out = rig.process (input, blockSize);

        MultiChannelFilter<StateVariableFilterSubType> first;
        MultiChannelFilter<StaticBiquadSubType> second;
        vennet::filtertest::driveLikeANode (first, svf);
        vennet::filtertest::driveLikeANode (second, biquad);
        juce::AudioSampleBuffer expected (2, length);

        for (int c = 0; c < 2; ++c)
            expected.copyFrom (c, 0, input[(size_t) c].data(), length);

        // 4096 samples divide evenly by both sizes, into 64 blocks of 64 or 8 of 512, so the last
        // block ends exactly at the buffer's end.
        for (int start = 0; start < length; start += blockSize)
        {
            // Both blocks cover the same samples of one buffer: second filters in place what first
            // has just written, which makes the series.
            FilterRenderBlock a (expected, start, blockSize), b (expected, start, blockSize);
            first.render (a);
            second.render (b);
        }

        double worst = 0.0;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                worst = juce::jmax (worst, (double) std::abs (out[(size_t) c][(size_t) i] - expected.getSample (c, i)));

        EXPECT_LT (worst, 1e-6);
        EXPECT_EQ (network->getNumBusyBlocks(), 0);
    }
}
} // namespace FilterNodeScriptEffectTest
