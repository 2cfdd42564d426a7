// The phaser: where the all-pass stages sit, the sorted frequency pair, the glide, mix and state.

#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_modules/effects/PhaseFX.h"

#include <gtest/gtest.h>

namespace PhaseFXTest
{

using namespace ovra;
using namespace ovra::test;

// Feeds repeatable noise through the phaser and compares the result with a bare PhaseModulator,
// with a second phaser or with the input itself. Most comparisons are exact, so they depend on
// both sides having the same filter state and glide position when the noise starts. The remaining
// checks cover the chain's value texts, the ramp length and restored attributes.
StereoSignal noise (int n)
{
    auto s = silence (n);
    // The fixed seed makes repeated calls return the same samples, which lets two rigs be
    // compared.
    juce::Random r (3);
    for (auto& c : s)
        for (auto& x : c)
            x = r.nextFloat() * 2.0f - 1.0f;
    return s;
}

void set (PhaseFX& fx, int index, float value) { fx.setAttribute (index, value, juce::dontSendNotification); }

TEST (PhaseFX, AnEmptyChainSitsAtTheUpperFrequency)
{
    EffectRig rig;
    auto& fx = rig.add<PhaseFX>();
    set (fx, PhaseFX::Frequency1, 400.0f);
    set (fx, PhaseFX::Frequency2, 1600.0f);
    // Silence lets the frequency settle while the filter memories stay at zero, as they are in the
    // new reference below.
    rig.process (silence (44100 / 5), 512); // past the glide up from 0 Hz

    const auto input = noise (1024);
    const auto out = rig.process (input, 512);

    PhaseFX::PhaseModulator reference;
    reference.setSampleRate (44100.0f);
    // The pair is given in the opposite order from the effect's attributes, so the match also
    // relies on the order having no influence on the sound.
    reference.setRange (1600.0f, 400.0f);
    reference.setPosition (1.0f);

    for (size_t i = 0; i < 1024; ++i)
        ASSERT_FLOAT_EQ (out[0][i], reference.process (input[0][i])) << i;
}

TEST (PhaseFX, AReversedPairSoundsLikeTheSortedOneButTheTextRunsFromFrequency1)
{
    EffectRig a, b;
    auto& fa = a.add<PhaseFX>();
    auto& fb = b.add<PhaseFX>();
    set (fa, PhaseFX::Frequency1, 2000.0f);
    set (fa, PhaseFX::Frequency2, 300.0f);
    set (fb, PhaseFX::Frequency1, 300.0f);
    set (fb, PhaseFX::Frequency2, 2000.0f);

    const auto input = noise (8192);
    // Compares both channels from the first sample, so the glide has to agree too.
    EXPECT_EQ (a.process (input, 256), b.process (input, 256));

    auto* chain = dynamic_cast<ModulatorChain*> (fa.getChildProcessor (7));
    ASSERT_NE (chain, nullptr);
    EXPECT_EQ (chain->getModulatorHandler().tableValueConverter (0.0f), "2.0 kHz");
    EXPECT_EQ (chain->getModulatorHandler().tableValueConverter (1.0f), "300 Hz");
}

TEST (PhaseFX, TheRampLengthFollowsTheFirstPreparationAtARate)
{
    EffectRig rig (44100.0, 512);
    auto& fx = rig.add<PhaseFX>();
    EXPECT_EQ (fx.getRampLength(), 4); // floor (44100 / 512 x 0.05)

    rig.prepare (44100.0, 128);
    // The rate is unchanged, so the length stays at 4, although 44100 / 128 x 0.05 would give 17.
    EXPECT_EQ (fx.getRampLength(), 4);

    rig.prepare (48000.0, 128);
    // The new rate triggers the calculation with the current block size: 48000 / 128 x 0.05 =
    // 18.75, rounded down.
    EXPECT_EQ (fx.getRampLength(), 18);
}

TEST (PhaseFX, MixZeroAndARestoreWithoutMixPassTheInput)
{
    EffectRig rig;
    auto& fx = rig.add<PhaseFX>();
    const auto input = noise (1024);

    set (fx, PhaseFX::Mix, 0.0f);
    EXPECT_EQ (rig.process (input, 512), input);

    set (fx, PhaseFX::Mix, 1.0f);
    EXPECT_NE (rig.process (input, 512), input);

    // The state has no Mix, and the 1.0 set above is not kept: the missing property restores as 0,
    // which makes the output equal the input again.
    fx.restoreFromValueTree (partialState ("PhaseFX", { { "Frequency1", 500.0 }, { "Frequency2", 900.0 } }));
    EXPECT_EQ (fx.getAttribute (PhaseFX::Mix), 0.0f);
    EXPECT_EQ (fx.getAttribute (PhaseFX::Frequency2), 900.0f);
    EXPECT_EQ (rig.process (input, 512), input);
}

} // namespace PhaseFXTest
