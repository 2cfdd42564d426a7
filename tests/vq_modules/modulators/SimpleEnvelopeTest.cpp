#include "vq_modules/modulators/envelopes/SimpleEnvelope.h"

#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovra
{
namespace
{

struct SimpleEnvelopeModulatorFixture : public ::testing::Test
{
    SimpleEnvelopeModulatorFixture()
    {
        env.prepareToPlay (44100.0, 512);
        env.referToScratch (scratch.data(), (int) scratch.size());
    }

    std::vector<float> render (int voice, int numValues)
    {
        env.currentVoice = voice;
        env.computeBlock (0, numValues);
        env.currentVoice = -1;
        return { scratch.begin(), scratch.begin() + numValues };
    }

    test::TestMainController mc;
    SimpleEnvelope env { &mc, "DefaultEnvelope", 8, Modulation::Mode::Gain };
    std::vector<float> scratch = std::vector<float> (64);
};

TEST_F (SimpleEnvelopeModulatorFixture, IdentityAttributesAndChild)
{
    EXPECT_EQ (env.getType().toString(), "SimpleEnvelope");
    EXPECT_EQ (env.getName(), "Simple Envelope");
    EXPECT_EQ (env.getNumParameters(), 5);
    EXPECT_EQ (env.getIdentifierForParameterIndex (4).toString(), "LinearMode");
    EXPECT_EQ (env.getDefaultValue (SimpleEnvelopeRenderer::Attack), 5.0f);
    EXPECT_EQ (env.getDefaultValue (SimpleEnvelopeRenderer::Retrigger), 1.0f);
    EXPECT_EQ (env.getAttribute (SimpleEnvelopeRenderer::Retrigger), 1.0f);
    EXPECT_EQ (env.getAttribute (5), -1.0f);

    ASSERT_EQ (env.getNumChildProcessors(), 1);
    EXPECT_EQ (env.getChildProcessor (0), &env.getAttackChain());
    EXPECT_EQ (env.getChildProcessor (3), &env.getAttackChain());
    EXPECT_EQ (env.getAttackChain().getId(), "Attack Time Modulation");
    EXPECT_TRUE (env.getAttackChain().isVoiceStartOnly());
}

TEST_F (SimpleEnvelopeModulatorFixture, DefaultTraceAndVoiceEnd)
{
    EXPECT_EQ (env.startVoice (0), 0.0f);
    const auto v = render (0, 30);
    EXPECT_NEAR (v[0], 0.036281f, 1.0e-5f);
    EXPECT_NEAR (v[26], 0.979592f, 1.0e-5f);
    EXPECT_EQ (v[27], 1.0f);

    env.stopVoice (0);
    render (0, 56);
    EXPECT_FALSE (env.isPlaying (0));
}

TEST_F (SimpleEnvelopeModulatorFixture, AttackChainScalesTheAttack)
{
    auto* half = new test::FixedVoiceStart (&mc, "half", Modulation::Mode::Gain, 0.5f, 8);
    env.getAttackChain().getHandler()->add (half, nullptr);
    env.getAttackChain().prepareToPlay (44100.0, 512);

    env.handleEvent (OvraEvent (OvraEvent::Type::NoteOn, 60, 100, 1)); // reaches the chain
    env.startVoice (1);
    const auto v = render (1, 20);
    EXPECT_LT (v[12], 1.0f);
    EXPECT_EQ (v[13], 1.0f); // 13.78 steps

    half->setBypassed (true);
    env.startVoice (2);
    EXPECT_LT (render (2, 27)[25], 1.0f);
}

TEST_F (SimpleEnvelopeModulatorFixture, StoredStateRoundTrip)
{
    env.setInternalAttribute (SimpleEnvelopeRenderer::Attack, 42.0f);
    env.setInternalAttribute (SimpleEnvelopeRenderer::LinearMode, 0.0f);
    env.setInternalAttribute (SimpleEnvelopeRenderer::Monophonic, 1.0f);

    const auto v = env.exportAsValueTree();
    EXPECT_EQ ((double) v.getProperty ("Attack"), 42.0);
    EXPECT_EQ ((double) v.getProperty ("LinearMode"), 0.0);

    SimpleEnvelope copy (&mc, "copy", 8, Modulation::Mode::Gain);
    copy.restoreFromValueTree (v);
    for (int i = 0; i < SimpleEnvelopeRenderer::numAttributes; ++i)
        EXPECT_EQ (copy.getAttribute (i), env.getAttribute (i)) << i;
}

} // namespace
} // namespace ovra
