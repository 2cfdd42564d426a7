/*
 * Tests the gain effect's settings for gain, delay, balance, width and polarity, and the
 * modulation chains that scale them. Most tests set attributes on an effect in an EffectRig,
 * render constant levels or impulses, and compare samples with hand-worked values. Settings that
 * glide need enough blocks to arrive before a sample is read. The last test uses a real sound
 * generator instead, to show that the chain values also reach the effect in a normal render.
 */
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "vq_modules/effects/GainEffect.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

namespace gainEffectTest
{

using namespace ovra;
using namespace ovra::test;

// Asks a chain's own converter for the text it shows at modulation value x. The chain index must
// name a modulator chain, because the cast result is used unchecked.
juce::String chainText (GainEffect& fx, int chain, float x)
{
    auto* c = dynamic_cast<ModulatorChain*> (fx.getChildProcessor (chain));
    return c->getModulatorHandler().tableValueConverter (x);
}

TEST (GainEffect, ChainsShowWhatTheyDoToTheSetting)
{
    struct Case
    {
        int parameter;
        float value;
        int chain;
        float x;
        const char* text;
    };

    // Modulation moves each setting from its neutral point. Balance 50 at x gives (2x - 1) * 50,
    // so 0.5 is the centre. Width starts from 100%, so a setting of 50 at 0.5 is half way there,
    // 75%. A gain chain at 0 shows the -100 dB floor.
    const Case cases[] = {
        { GainEffect::Delay, 20.0f, GainEffect::DelayChain, 0.5f, "10 ms" },
        { GainEffect::Balance, 50.0f, GainEffect::BalanceChain, 1.0f, "50 R" },
        { GainEffect::Balance, 50.0f, GainEffect::BalanceChain, 0.0f, "50 L" },
        { GainEffect::Balance, 50.0f, GainEffect::BalanceChain, 0.5f, "C" },
        { GainEffect::Gain, -6.0f, GainEffect::GainChain, 1.0f, "-6.0 dB" },
        { GainEffect::Gain, 0.0f, GainEffect::GainChain, 0.0f, "-100.0 dB" },
        { GainEffect::Width, 50.0f, GainEffect::WidthChain, 0.5f, "75%" },
    };

    EffectRig rig;
    auto& fx = rig.add<GainEffect>();
    auto* chain = dynamic_cast<ModulatorChain*> (fx.getChildProcessor (GainEffect::DelayChain));
    ASSERT_NE (chain, nullptr);
    EXPECT_EQ (chain->getId(), "Delay Modulation");
    EXPECT_EQ (fx.getChildProcessor (4), nullptr);

    for (const auto& c : cases)
    {
        // The cases share one effect, so the text has to follow the setting at the time of the
        // call and not the one present when the chain was made.
        fx.setAttribute (c.parameter, c.value, juce::dontSendNotification);
        EXPECT_EQ (chainText (fx, c.chain, c.x), c.text) << c.text;
    }

    // A converter that outlives the effect shows percent.
    auto converter = chain->getModulatorHandler().tableValueConverter;
    // From here on fx and chain must not be used. The converter was copied beforehand, so the call
    // below has to manage without the effect.
    rig.chain().getHandler()->remove (&fx);
    EXPECT_EQ (converter (0.5f), "50%");
}

TEST (GainEffect, FullBalanceSilencesOneSideAndLiftsTheOther)
{
    EffectRig rig;
    auto& fx = rig.add<GainEffect>();
    fx.setAttribute (GainEffect::Balance, 100.0f, juce::dontSendNotification);

    // The balance glides in from the centre once per block; after four seconds it has arrived.
    const auto out = rig.process (constant (4 * 44100, 1.0f), 512);
    EXPECT_GT (out[0][0], 0.9f);
    EXPECT_NEAR (out[0].back(), 0.0f, 1.0e-5f);
    // The pan law is scaled so that the centre gives 1 on both sides. Full right then gives 0 on
    // the left and the square root of 2, about +3 dB, on the right.
    EXPECT_NEAR (out[1].back(), std::sqrt (2.0f), 1.0e-5f);

    // Balance 0 leaves both sides alone, even with a modulator in the pan chain.
    fx.setAttribute (GainEffect::Balance, 0.0f, juce::dontSendNotification);
    auto* pan = dynamic_cast<ModulatorChain*> (fx.getChildProcessor (GainEffect::BalanceChain));
    pan->getHandler()->add (new FixedTimeVariant (&rig.mc, "lfo", Modulation::Mode::Additive, 0.7f), nullptr);
    // These four seconds let the balance glide back to the centre; only the block after them is
    // compared.
    rig.process (constant (4 * 44100, 1.0f), 512);
    const auto centred = rig.process (constant (512, 1.0f), 512);
    EXPECT_NEAR (centred[0].back(), 1.0f, 1.0e-4f);
    EXPECT_NEAR (centred[1].back(), 1.0f, 1.0e-4f);
}

TEST (GainEffect, GainRampsLinearlyOverFiftyMilliseconds)
{
    EffectRig rig;
    auto& fx = rig.add<GainEffect>();
    rig.process (constant (512, 1.0f), 512);

    fx.setAttribute (GainEffect::Gain, juce::Decibels::gainToDecibels (0.5f), juce::dontSendNotification);
    // At 44100 Hz, 50 ms are 2205 samples. Sample 1102 is half way from 1 to 0.5, so 0.75 shows a
    // ramp that is linear in the factor; one linear in decibels would be at about 0.707.
    const auto out = rig.process (constant (4096, 1.0f), 512);
    EXPECT_NEAR (out[0][0], 1.0f, 1.0e-3f);
    EXPECT_NEAR (out[0][1102], 0.75f, 1.0e-3f);
    EXPECT_NEAR (out[1][2205], 0.5f, 1.0e-4f);
    EXPECT_NEAR (out[1][4000], 0.5f, 1.0e-6f);

    // Values below -100 dB are held there, and -100 dB counts as silence: the output is exactly 0,
    // not 0.00001.
    fx.setAttribute (GainEffect::Gain, -120.0f, juce::dontSendNotification);
    EXPECT_EQ (fx.getAttribute (GainEffect::Gain), -100.0f);
    EXPECT_EQ (rig.process (constant (4096, 1.0f), 512)[0].back(), 0.0f);
}

TEST (GainEffect, StaticDelayKeepsItsTimeAcrossRatesAndIsHeldAtTheLineEnd)
{
    struct Case
    {
        double rate;
        float ms;
        int samples;
    };

    // Ten milliseconds are 441 samples at 44100 Hz and 480 at 48000 Hz. 500 ms would be 22050
    // samples and are held at 16383, so the impulse at 100 comes out at 16483, within the 20000
    // rendered.
    for (const auto& c : { Case { 44100.0, 10.0f, 441 }, Case { 48000.0, 10.0f, 480 }, Case { 44100.0, 500.0f, 16383 } })
    {
        EffectRig rig;
        auto& fx = rig.add<GainEffect>();
        fx.setAttribute (GainEffect::Delay, c.ms, juce::dontSendNotification);
        rig.process (silence (2048), 512);

        // The rate changes after the delay was set.
        rig.prepare (c.rate, 512);
        // Silence at the new rate gives the delay time to settle before the impulse goes in.
        rig.process (silence (2048), 512);

        const auto out = rig.process (impulses (20000, { 100 }), 512);
        const auto peak = std::max_element (out[0].begin(), out[0].end()) - out[0].begin();
        EXPECT_EQ (peak, 100 + c.samples) << c.rate << " " << c.ms;
        // A full height of 1 shows that the delay falls on a whole sample; between two samples the
        // impulse would be spread over both.
        EXPECT_FLOAT_EQ (out[0][(size_t) peak], 1.0f);
    }
}

TEST (GainEffect, WidthPolarityAndARestoreWithoutWidth)
{
    struct Case
    {
        float width;
        bool invert;
        float left, right; // for the input L = 1, R = 0
    };

    // With L = 1 and R = 0, the mid and side parts are both 0.5, and width scales the side. At 200
    // the side becomes 1, giving 0.5 + 1 = 1.5 and 0.5 - 1 = -0.5; at 0 only the mid is left on
    // both channels.
    for (const auto& c : { Case { 100.0f, false, 1.0f, 0.0f }, Case { 0.0f, false, 0.5f, 0.5f },
                           Case { 200.0f, false, 1.5f, -0.5f }, Case { 100.0f, true, -1.0f, 0.0f } })
    {
        EffectRig rig;
        auto& fx = rig.add<GainEffect>();
        fx.setAttribute (GainEffect::Width, c.width, juce::dontSendNotification);
        fx.setAttribute (GainEffect::InvertPolarity, c.invert ? 1.0f : 0.0f, juce::dontSendNotification);

        auto in = silence (1024);
        std::fill (in[0].begin(), in[0].end(), 1.0f);
        const auto out = rig.process (in, 512);
        EXPECT_FLOAT_EQ (out[0].back(), c.left) << c.width;
        EXPECT_FLOAT_EQ (out[1].back(), c.right) << c.width;
        EXPECT_EQ (fx.getAttribute (GainEffect::Width), c.width);
    }

    EffectRig rig;
    auto& fx = rig.add<GainEffect>();
    const auto state = partialState ("SimpleGain", { { "Gain", -6.0 } });
    fx.restoreFromValueTree (state);
    // A missing width reads 0, which is mono by the cases above, and not the neutral 100.
    EXPECT_EQ (fx.getAttribute (GainEffect::Width), 0.0f);
    EXPECT_EQ (fx.getAttribute (GainEffect::InvertPolarity), 0.0f);
    EXPECT_NEAR (fx.getAttribute (GainEffect::Gain), -6.0f, 1.0e-4f);
}

} // namespace gainEffectTest

namespace gainEffectTest
{

// The chains of a master effect get their values in the sound generator's render, like those of
// every other effect.
TEST (GainEffect, ItsGainChainIsRenderedByTheSoundGeneratorThatHoldsIt)
{
    // Each call builds its own rig, so the plain and the modulated render start from the same
    // state and differ only in the modulator.
    auto render = [] (bool modulated) {
        SynthRenderRig rig;
        auto& synth = rig.add<SineSynth>();
        auto* fx = new GainEffect (&rig.mc, "gain");
        synth.getEffectChain()->getHandler()->add (fx, nullptr);

        if (modulated)
        {
            auto* chain = dynamic_cast<ModulatorChain*> (fx->getChildProcessor (GainEffect::GainChain));
            chain->getHandler()->add (new FixedTimeVariant (&rig.mc, "half", Modulation::Mode::Gain, 0.5f), nullptr);
        }

        rig.noteOn (69);
        const auto left = rig.renderLeft (44100);
        // The first half second is left out, so the note's start and the gain ramp do not count
        // towards the level.
        return rms (std::vector<float> (left.begin() + 22050, left.end()));
    };

    // Dividing the two levels cancels the synth's own loudness. The chain value scales the
    // amplitude factor, so 0.5 halves the level, about -6 dB.
    EXPECT_NEAR (render (true) / render (false), 0.5, 1.0e-3);
}

} // namespace gainEffectTest
