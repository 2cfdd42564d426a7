// The polyphonic panner: per-voice pan by the chain value and depth, the width stage on the sum,
// its texts and state.

#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_modules/effects/StereoEffect.h"

#include <gtest/gtest.h>

namespace StereoEffectTest
{

using namespace ovra;
using namespace ovra::test;

// Plays single voices of a StereoEffect by hand, without a synth around it, and reads the pan
// gains straight from the output. Because render feeds a constant 1, each returned sample is the
// gain of its channel. A test sets the depth, may put a fixed-value modulator into the pan chain,
// and then renders. The order inside render matters: the note-on goes to the chains first, then
// the voice starts, then it renders. The width stage works on the sum of the voices and is tested
// through renderSubBlock instead.
struct Fixture
{
    Fixture() : fx (&mc, "fx", 8) { fx.prepareToPlay (44100.0, 512); }

    ModulatorChain& chain() { return *dynamic_cast<ModulatorChain*> (fx.getChildProcessor (StereoEffect::PanModulation)); }

    /** Voice v, started with a pan modulator value, rendered from a constant 1 on both channels. */
    std::pair<float, float> render (int voice)
    {
        // Each voice gets its own note and event ID, voice 0 being note 60 with ID 0.
        OvraEvent e (OvraEvent::Type::NoteOn, (juce::uint8) (60 + voice), 100, 1);
        e.setEventId ((juce::uint16) voice);
        fx.handleEventForChains (e);
        fx.startVoice (voice, e);

        juce::AudioSampleBuffer buffer (2, 64);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, 64);
        fx.renderVoice (voice, buffer, 0, 64);
        // The last of the 64 samples, one per channel.
        return { buffer.getSample (0, 63), buffer.getSample (1, 63) };
    }

    TestMainController mc;
    StereoEffect fx;
};

// The depth only scales the chain's value. With no modulator there is nothing to scale, so even a
// depth of -100 leaves both gains at exactly 1.
TEST (StereoEffect, VoicesStayCentredWithAnEmptyChain)
{
    Fixture f;
    f.fx.setAttribute (StereoEffect::Pan, -100.0f, juce::dontSendNotification);
    const auto [l, r] = f.render (0);
    EXPECT_EQ (l, 1.0f);
    EXPECT_EQ (r, 1.0f);
}

TEST (StereoEffect, EachVoiceIsPannedByItsChainValueTimesThePanDepth)
{
    struct Case
    {
        // The expected gains follow a constant-power law. A modulator value v becomes the pan
        // value p = (2v - 1) * depth / 100, the angle is (p + 1) * pi / 4, and the gains are
        // sqrt(2) times its cosine and sine. Depth 50 with value 1 gives p = 0.5 and the angle
        // 0.375 pi, so about 0.541 left and 1.307 right.
        float depth, value, left, right;
    };

    const Case cases[] = {
        { 100.0f, 1.0f, 0.0f, std::sqrt (2.0f) },
        { -100.0f, 1.0f, std::sqrt (2.0f), 0.0f },
        { 100.0f, 0.5f, 1.0f, 1.0f }, // a modulator value of 0.5 is a pan value of 0
        { 50.0f, 1.0f, std::cos (0.375f * juce::MathConstants<float>::pi) * std::sqrt (2.0f),
          std::sin (0.375f * juce::MathConstants<float>::pi) * std::sqrt (2.0f) },
    };

    for (const auto& c : cases)
    {
        // A new fixture for each case, so that the chain holds only this case's modulator.
        Fixture f;
        auto* m = new FixedVoiceStart (&f.mc, "pan", Modulation::Mode::Additive, c.value, 8);
        f.chain().getHandler()->add (m, nullptr);
        f.fx.setAttribute (StereoEffect::Pan, c.depth, juce::dontSendNotification);

        const auto [l, r] = f.render (0);
        EXPECT_NEAR (l, c.left, 1.0e-5f) << c.depth << " " << c.value;
        EXPECT_NEAR (r, c.right, 1.0e-5f) << c.depth << " " << c.value;
    }
}

TEST (StereoEffect, WidthZeroMakesTheSumMonoAndHundredLeavesIt)
{
    Fixture f;
    juce::AudioSampleBuffer buffer (2, 16);

    for (float width : { 100.0f, 0.0f, 200.0f })
    {
        // Refilled for each width because renderSubBlock works in place.
        for (int i = 0; i < 16; ++i)
        {
            buffer.setSample (0, i, 0.5f);
            buffer.setSample (1, i, -0.25f);
        }

        f.fx.setAttribute (StereoEffect::Width, width, juce::dontSendNotification);
        f.fx.renderSubBlock (buffer, 4, 8);

        // The input 0.5 / -0.25 has the mid 0.125 and the side 0.375, and width scales the side
        // alone. Width 100 gives back 0.5 / -0.25, width 0 gives 0.125 on both, width 200 gives
        // 0.875 / -0.625.
        const float side = 0.375f * width / 100.0f;
        EXPECT_FLOAT_EQ (buffer.getSample (0, 5), 0.125f + side) << width;
        EXPECT_FLOAT_EQ (buffer.getSample (1, 5), 0.125f - side) << width;
        EXPECT_EQ (buffer.getSample (0, 3), 0.5f); // outside the range
    }
}

TEST (StereoEffect, TextsAndState)
{
    Fixture f;
    f.fx.setAttribute (StereoEffect::Pan, 50.0f, juce::dontSendNotification);
    auto text = f.chain().getModulatorHandler().tableValueConverter;
    // The text shows the value times the depth, here 0.5 * 50 = 25, and positive values read as
    // left.
    EXPECT_EQ (text (0.5f), "25 L");
    EXPECT_EQ (text (-1.0f), "50 R");
    EXPECT_EQ (text (0.0f), "C");

    f.fx.setAttribute (StereoEffect::Width, 40.0f, juce::dontSendNotification);
    const auto state = f.fx.exportAsValueTree();
    EXPECT_EQ ((double) state["Pan"], 50.0);
    EXPECT_NEAR ((double) state["Width"], 40.0, 1.0e-4);

    // A tree with only its type and ID. Restoring it must overwrite the 40 and 50 set above with 0
    // rather than keep them or fall back to defaults.
    juce::ValueTree partial ("Processor");
    partial.setProperty ("Type", "StereoFX", nullptr);
    partial.setProperty ("ID", "fx", nullptr);
    f.fx.restoreFromValueTree (partial);
    EXPECT_EQ (f.fx.getAttribute (StereoEffect::Width), 0.0f);
    EXPECT_EQ (f.fx.getAttribute (StereoEffect::Pan), 0.0f); // a missing key reads as 0
    EXPECT_EQ (f.fx.getAttribute (5), 1.0f);
    EXPECT_EQ (f.fx.getDefaultValue (1), 100.0f);
}

} // namespace StereoEffectTest
