#include "vq_modules/modulators/envelopes/CCEnvelope.h"
#include "vq_modules/modulators/envelopes/TableEnvelope.h"

#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovra
{
namespace
{

using Mode = Modulation::Mode;

template <class Env>
std::vector<float> render (Env& env, std::vector<float>& scratch, int voice, int numValues)
{
    env.referToScratch (scratch.data(), (int) scratch.size());
    env.currentVoice = voice;
    env.computeBlock (0, numValues);
    env.currentVoice = -1;
    return { scratch.begin(), scratch.begin() + numValues };
}

TEST (TableEnvelopeModulator, IdentityChainsAndTrace)
{
    test::TestMainController mc;
    TableEnvelope env (&mc, "t", 4, Mode::Gain);
    env.prepareToPlay (44100.0, 512);
    std::vector<float> scratch (256);

    EXPECT_EQ (env.getType().toString(), "TableEnvelope");
    EXPECT_EQ (env.getNumParameters(), 4);
    EXPECT_EQ (env.getChildProcessor (0)->getId(), "AttackTime Modulation");
    EXPECT_EQ (env.getChildProcessor (7)->getId(), "ReleaseTime Modulation");
    EXPECT_NE (env.getTable (1), nullptr);
    EXPECT_EQ (env.getTable (2), nullptr);

    // A release-time chain value of 0.5 halves the release.
    auto* half = new test::FixedVoiceStart (&mc, "half", Mode::Gain, 0.5f, 4);
    env.getReleaseChain().getHandler()->add (half, nullptr);
    env.getReleaseChain().prepareToPlay (44100.0, 512);
    env.handleEvent (OvraEvent (OvraEvent::Type::NoteOn, 60, 100, 1));

    env.startVoice (0);
    EXPECT_EQ (render (env, scratch, 0, 120)[119], 1.0f);
    env.stopVoice (0);
    const auto release = render (env, scratch, 0, 60);
    EXPECT_GT (release[52], 0.0f);
    EXPECT_EQ (release[54], 0.0f);
    EXPECT_FALSE (env.isPlaying (0));

    env.getReleaseChain().getHandler()->remove (half); // a test type no factory can rebuild
    TableEnvelope copy (&mc, "t", 4, Mode::Gain, 5.0f, 5.0f);
    copy.restoreFromValueTree (env.exportAsValueTree());
    EXPECT_EQ (copy.getAttribute (TableEnvelopeRenderer::Attack), 20.0f) << copy.getLastRestoreResult().getErrorMessage();
}

TEST (CCEnvelopeModulator, IdentityAttributesAndController)
{
    test::TestMainController mc;
    CCEnvelope env (&mc, "cc", 4, Mode::Gain);
    env.prepareToPlay (44100.0, 512);
    std::vector<float> scratch (64);

    EXPECT_EQ (env.getType().toString(), "CCEnvelope");
    EXPECT_EQ (env.getName(), "Midi CC Attack Envelope");
    EXPECT_EQ (env.getDescription(), "deprecated");
    EXPECT_EQ (env.getNumParameters(), 11); // the base's two names, then its own nine
    EXPECT_EQ (env.getIdentifierForParameterIndex (2).toString(), "UseTable");
    EXPECT_EQ (env.getAttribute (0), 0.0f); // "UseTable", not "Monophonic"
    EXPECT_EQ (env.getAttribute (1), 1.0f); // "ControllerNumber"
    ASSERT_EQ (env.getNumChildProcessors(), 4);
    EXPECT_EQ (env.getChildProcessor (1)->getId(), "Hold Time Modulation");
    EXPECT_EQ (env.getChildProcessor (4), nullptr);

    env.setInternalAttribute (CCEnvelopeRenderer::SmoothTime, 0.0f);
    env.setInternalAttribute (CCEnvelopeRenderer::HoldTime, 0.0f);
    env.setInternalAttribute (CCEnvelopeRenderer::DecayTime, 0.0f);
    env.handleEvent (OvraEvent (OvraEvent::Type::Controller, 1, 127, 1));

    EXPECT_EQ (env.startVoice (0), 0.0f);
    EXPECT_FLOAT_EQ (render (env, scratch, 0, 4)[3], 1.0f);
    env.stopVoice (0);
    EXPECT_FALSE (env.isPlaying (0));

    env.setInternalAttribute (CCEnvelopeRenderer::HoldTime, 33.0f);
    CCEnvelope copy (&mc, "cc", 4, Mode::Gain);
    copy.restoreFromValueTree (env.exportAsValueTree());
    for (int i = 0; i < CCEnvelopeRenderer::numAttributes; ++i)
        EXPECT_EQ (copy.getAttribute (i), env.getAttribute (i)) << i;
}

} // namespace
} // namespace ovra
