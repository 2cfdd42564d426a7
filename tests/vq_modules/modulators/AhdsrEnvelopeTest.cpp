/*
 * Runs an AHDSR envelope as a modulator in a processor tree, where notes reach it as events plus
 * voice starts and stops, and its values land in a scratch buffer. The tests set parameters, send
 * a note-on before starting a voice, render, and then read either the buffer or the inner
 * renderer's state. They cover the exposed parameters and child chains, the scaling of a note by a
 * chain, the monophonic release, and the stored state.
 */
#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"

#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovra
{
namespace
{

struct AhdsrModulatorFixture : public ::testing::Test
{
    AhdsrModulatorFixture()
    {
        // The envelope writes into memory it does not own, so it must be pointed at the buffer
        // before the first block.
        env.prepareToPlay (44100.0, 512);
        env.referToScratch (scratch.data(), (int) scratch.size());
    }

    // The block call takes no voice argument, so the voice is selected through currentVoice and
    // put back to -1 afterwards. At most 256 values fit in the scratch buffer.
    std::vector<float> render (int voice, int numValues)
    {
        env.currentVoice = voice;
        env.computeBlock (0, numValues);
        env.currentVoice = -1;
        return { scratch.begin(), scratch.begin() + numValues };
    }

    test::TestMainController mc;
    AhdsrEnvelope env { &mc, "AHDSR", 8, Modulation::Mode::Gain };
    std::vector<float> scratch = std::vector<float> (256);
};

TEST_F (AhdsrModulatorFixture, IdentityAttributesAndChains)
{
    EXPECT_EQ (env.getType().toString(), "AHDSR");
    EXPECT_EQ (env.getName(), "AHDSR Envelope");
    EXPECT_EQ (env.getNumParameters(), 11);
    EXPECT_EQ (env.getIdentifierForParameterIndex (8).toString(), "AttackCurve");
    EXPECT_EQ (env.getDefaultValue (AhdsrEnvelopeRenderer::DecayCurve), 1.0f);
    // A new envelope starts with curve 0 although the declared default is 1, so the two must not
    // be merged.
    EXPECT_EQ (env.getAttribute (AhdsrEnvelopeRenderer::DecayCurve), 0.0f);
    EXPECT_EQ (env.getAttribute (11), -1.0f);

    ASSERT_EQ (env.getNumChildProcessors(), 5);
    const char* ids[] = { "Attack Time", "Attack Level", "Decay Time", "Sustain Level", "Release Time" };
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE (env.getChildProcessor (i), nullptr);
        EXPECT_EQ (env.getChildProcessor (i)->getId(), ids[i]);
    }
    EXPECT_EQ (env.getChildProcessor (5), nullptr);
}

TEST_F (AhdsrModulatorFixture, SustainLevelChainScalesTheNote)
{
    env.setInternalAttribute (AhdsrEnvelopeRenderer::Attack, 0.0f);
    env.setInternalAttribute (AhdsrEnvelopeRenderer::Hold, 0.0f);
    env.setInternalAttribute (AhdsrEnvelopeRenderer::Decay, 0.0f);

    auto* half = new test::FixedVoiceStart (&mc, "half", Modulation::Mode::Gain, 0.5f, 8);
    env.getInternalChain (AhdsrEnvelope::SustainLevelChain).getHandler()->add (half, nullptr);
    env.getInternalChain (AhdsrEnvelope::SustainLevelChain).prepareToPlay (44100.0, 512);

    env.handleEvent (OvraEvent (OvraEvent::Type::NoteOn, 60, 100, 1));
    // With all three stages at zero time the first step already reaches the sustain level, so the
    // chain's 0.5 shows at once: 1 * 0.5.
    EXPECT_FLOAT_EQ (env.startVoice (0), 0.5f); // attack, hold and decay immediate
    for (float x : render (0, 16))
        EXPECT_FLOAT_EQ (x, 0.5f);

    env.stopVoice (0);
    render (0, 200);
    EXPECT_FALSE (env.isPlaying (0));
}

TEST_F (AhdsrModulatorFixture, MonophonicReleaseFollowsTheHeldKeys)
{
    env.setInternalAttribute (AhdsrEnvelopeRenderer::Monophonic, 1.0f);
    env.handleEvent (OvraEvent (OvraEvent::Type::NoteOn, 60, 100, 1));
    env.startVoice (0);
    render (0, 8);

    env.stopVoice (0); // nothing: the release waits for the key
    // State index -1 holds the envelope that the voices share in monophonic mode.
    EXPECT_EQ (env.getRenderer().getState (-1).state, AhdsrEnvelopeRenderer::attackState);
    env.handleEvent (OvraEvent (OvraEvent::Type::NoteOff, 60, 0, 1));
    EXPECT_EQ (env.getRenderer().getState (-1).state, AhdsrEnvelopeRenderer::releaseState);
    // A running release still counts as playing.
    EXPECT_TRUE (env.isPlaying (0));
}

TEST_F (AhdsrModulatorFixture, StoredStateRoundTripAndMissingCurves)
{
    env.setInternalAttribute (AhdsrEnvelopeRenderer::Sustain, -12.0f);
    env.setInternalAttribute (AhdsrEnvelopeRenderer::AttackCurve, 0.75f);

    const auto v = env.exportAsValueTree();
    AhdsrEnvelope copy (&mc, "copy", 8, Modulation::Mode::Gain);
    copy.restoreFromValueTree (v);
    for (int i = 0; i < AhdsrEnvelopeRenderer::numAttributes; ++i)
        EXPECT_NEAR (copy.getAttribute (i), env.getAttribute (i), 1.0e-4f) << i;

    // A tree without curve keys restores the curve as 1, not as the 0 of a new envelope, and the
    // absent release time ends at its minimum of 1.
    juce::ValueTree bare ("Processor");
    bare.setProperty ("Type", "AHDSR", nullptr).setProperty ("ID", "copy", nullptr);
    copy.restoreFromValueTree (bare);
    EXPECT_EQ (copy.getAttribute (AhdsrEnvelopeRenderer::AttackCurve), 1.0f);
    EXPECT_EQ (copy.getAttribute (AhdsrEnvelopeRenderer::Release), 1.0f);
}

} // namespace
} // namespace ovra
