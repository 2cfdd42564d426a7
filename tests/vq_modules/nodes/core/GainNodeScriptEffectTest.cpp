// A script effect whose script builds a network with a gain node renders as the double model of
// the gain's ramp, at every block size.
#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"
#include "tests/vq_modules/effects/EffectTestRig.h"

#include "scripting/processors/ScriptEffects.h"

#include <cmath>

namespace GainNodeScriptEffectTest
{
using namespace ovra;
using namespace ovra::test;

// The expected gain of each sample is worked out first in double precision; each block size then
// renders the same input in two parts, with the parameter changed between them, and the joined
// output is compared sample by sample.
TEST (GainNodeScriptEffect, AScriptEffectRendersItsNetworksGainAsTheModel)
{
    // The change to 0 dB comes between blocks, at a position every block size divides.
    constexpr int changeAt = 7 * 512;
    // The second half, 3584 samples, outlasts the 882-step ramp, so the signal ends on a steady
    // level.
    constexpr int length = 2 * changeAt;
    const double from = std::pow (10.0, -6.0 / 20.0);
    StereoSignal input (2, std::vector<float> (length));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            input[(size_t) c][(size_t) i] = (float) (0.5 * std::sin (0.013 * i + 0.7 * c) + 0.25);

    // -6 dB from the script, then a linear ramp to 1 over 882 samples.
    std::vector<double> gains;

    for (int i = 0; i < length; ++i)
    {
        // The first sample after the change already takes a step: i = 3584 gives step 1, a gain of
        // about 0.50175, and i = 4465 gives step 882, exactly 1.
        const int step = i - changeAt + 1;
        gains.push_back (step <= 0 ? from : (step >= 882 ? 1.0 : from + (1.0 - from) * step / 882.0));
    }

    for (const int blockSize : { 1, 7, 64, 512 })
    {
        SCOPED_TRACE ("block size " + juce::String (blockSize));
        // A new rig for each block size, so no ramp position carries over from the previous pass.
        EffectRig rig;
        auto* fx = new JavascriptMasterEffect (&rig.mc, "fx");
        rig.chain().getHandler()->add (fx, nullptr);

        // The model holds -6 dB from sample 0, so this value must be in force, with no ramp
        // towards it, when rendering starts.
        const juce::String onInit = "const var n = Engine.createDspNetwork(\"net\");\n"
                                    "const var g = n.create(\"core.gain\", \"g\");\n"
                                    "g.setParent(n, -1);\n"
                                    "g.getParameterReference(\"Gain\").setValueAndStoreAsync(-6.0);\n";

        ASSERT_TRUE (compileSnippets (*fx, { { JavascriptMasterEffect::onInit, onInit } }).result.wasOk());
        auto* network = fx->getActiveNetwork();
        ASSERT_NE (network, nullptr);
        auto* gain = network->findNode ("g");
        ASSERT_NE (gain, nullptr);

        StereoSignal first (2), second (2);

        for (int c = 0; c < 2; ++c)
        {
            first[(size_t) c].assign (input[(size_t) c].begin(), input[(size_t) c].begin() + changeAt);
            second[(size_t) c].assign (input[(size_t) c].begin() + changeAt, input[(size_t) c].end());
        }

        auto out = rig.process (first, blockSize);
        // Both parts run through the same rig, so the ramp starts from the level the first part
        // ended on.
        gain->getParameter (0)->setValueAndStoreAsync (0.0);
        const auto rest = rig.process (second, blockSize);

        for (int c = 0; c < 2; ++c)
            out[(size_t) c].insert (out[(size_t) c].end(), rest[(size_t) c].begin(), rest[(size_t) c].end());

        double worst = 0.0;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                worst = juce::jmax (worst, std::abs ((double) out[(size_t) c][(size_t) i] - gains[(size_t) i] * (double) input[(size_t) c][(size_t) i]));

        EXPECT_LT (worst, 5e-5);
        // With the ramp over, a factor of exactly 1 returns the input bit for bit; the tolerance
        // above would hide a small remainder.
        EXPECT_EQ (out[1][length - 1], input[1][length - 1]);
        // No block found the network lock taken.
        EXPECT_EQ (network->getNumBusyBlocks(), 0);
    }
}
} // namespace GainNodeScriptEffectTest
