#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"
#include "vq_modules/synthesisers/NoiseSynth.h"

#include <gtest/gtest.h>

namespace noiseSynthTest
{

using namespace ovra;

TEST (NoiseSynth, PlaysBoundedUniformNoiseOnBothChannelsWithoutPitch)
{
    test::SynthRenderRig rig;
    auto& s = rig.add<NoiseSynth>();
    ASSERT_NE (s.getPitchModulatorChain(), nullptr);
    EXPECT_TRUE (s.getPitchModulatorChain()->isBypassed());

    rig.noteOn (40);
    const auto out = rig.render (8192);
    EXPECT_EQ (out[0], out[1]);

    const std::vector<float> x (out[0].begin() + 1024, out[0].end());
    const auto gain = s.getGain();
    EXPECT_TRUE (std::all_of (x.begin(), x.end(), [gain] (float v) { return std::abs (v) <= gain; }));
    EXPECT_NEAR (test::rms (x) / gain, 1.0 / std::sqrt (3.0), 0.02) << "uniform in -1 .. 1";
}

TEST (NoiseSynth, TwoNotesPlayUncorrelatedNoise)
{
    // Two voices of one synthesiser: if they drew the same numbers, the sum would be twice one
    // voice (RMS ratio 2); independent noise adds in power (ratio sqrt 2).
    test::SynthRenderRig one;
    one.add<NoiseSynth>();
    one.noteOn (60);
    const auto single = test::rms (std::vector<float> (one.renderLeft (16384)));

    test::SynthRenderRig two;
    two.add<NoiseSynth>();
    two.noteOn (60);
    two.noteOn (72);
    const auto both = test::rms (two.renderLeft (16384));

    EXPECT_NEAR (both / single, std::sqrt (2.0), 0.08);
}
} // namespace noiseSynthTest
