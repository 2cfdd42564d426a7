/*
 * Checks a synth's parameters, child processors, voice limit, balance, kill fade, default
 * envelope, saved state and timer slots through its getters, without rendering a block. Tests of
 * plain values build a bare SineSynth on a test controller. Those that need an envelope or voices
 * with a sample rate build a SynthTree, which comes ready with both. In most tests a setter or a
 * restore comes first, and the getters then show what was stored and what was derived from it.
 */
#include "tests/vq_core/synth/SynthTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ovra
{
namespace
{

using test::SineSynth;
using test::SynthTree;

TEST (ModulatorSynth, AttributesAfterConstructionAndDefaults)
{
    test::SynthTestMainController mc;
    SineSynth synth (&mc, "s", 8);
    ModulatorSynthChain container (&mc, "c", 8);

    // A new synth does not start from the defaults checked below: its gain is 0.25 where the
    // default is 1.0, and its voice limit is the constructor's 8 where the default is 64. The
    // container does start at gain 1.0.
    EXPECT_EQ (synth.getAttribute (ModulatorSynth::Gain), 0.25f);
    EXPECT_EQ (container.getAttribute (ModulatorSynth::Gain), 1.0f);
    EXPECT_EQ (synth.getAttribute (ModulatorSynth::Balance), 0.0f);
    EXPECT_EQ (synth.getAttribute (ModulatorSynth::VoiceLimit), 8.0f);
    EXPECT_EQ (synth.getAttribute (ModulatorSynth::KillFadeTime), 20.0f);
    // Index 7 lies past the four attributes and must read as 0.
    EXPECT_EQ (synth.getAttribute (7), 0.0f);

    const float defaults[] = { 1.0f, 0.0f, 64.0f, 20.0f };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (synth.getDefaultValue (i), defaults[i]) << i;

    EXPECT_EQ (synth.getNumChildProcessors(), 4);
    EXPECT_EQ (synth.getChildProcessor (ModulatorSynth::GainModulation)->getId(), "GainModulation");
    EXPECT_EQ (synth.getChildProcessor (ModulatorSynth::PitchModulation)->getId(), "PitchModulation");
    EXPECT_EQ (synth.getChildProcessor (ModulatorSynth::MidiProcessor)->getId(), "Midi Processor");
    EXPECT_EQ (synth.getChildProcessor (ModulatorSynth::EffectChain)->getId(), "FX");
    // One past the last child gives a null pointer, so callers can probe an index.
    EXPECT_EQ (synth.getChildProcessor (4), nullptr);
}

TEST (ModulatorSynth, VoiceLimitIsClampedAndScaled)
{
    test::SynthTestMainController mc;
    SineSynth synth (&mc, "s", 4);

    // Limits are clamped to 2 to 256 before they are stored: 300 becomes 256 and 1 becomes 2.
    const struct { int requested, stored; } limits[] = { { 300, 256 }, { 1, 2 }, { 3, 3 }, { 64, 64 } };

    for (auto c : limits)
    {
        synth.setAttribute (ModulatorSynth::VoiceLimit, (float) c.requested, juce::dontSendNotification);
        EXPECT_EQ (synth.getAttribute (ModulatorSynth::VoiceLimit), (float) c.stored) << c.requested;
        EXPECT_EQ (synth.getEffectiveVoiceLimit(), c.stored) << c.requested;
    }

    // With device 0, multipliers 2, 4 and 8 divide the limit by that number, and 3 leaves it
    // whole. A non-zero device sets the factor itself: device 4 with multiplier 8 gives 0.25, not
    // 0.125.
    const struct { int device, multiplier; float factor; } factors[] = {
        { 0, 1, 1.0f }, { 0, 2, 0.5f }, { 0, 4, 0.25f }, { 0, 8, 0.125f }, { 0, 3, 1.0f }, { 2, 1, 0.25f }, { 4, 8, 0.25f }
    };

    for (auto c : factors)
        EXPECT_EQ (ModulatorSynth::getVoiceLimitFactor (c.device, c.multiplier), c.factor) << c.device << " " << c.multiplier;

    // A controller without global settings counts every voice.
    synth.setVoiceLimit (64);
    EXPECT_EQ (synth.getEffectiveVoiceLimit(), 64);
    EXPECT_EQ (synth.getVoiceLimit(), 64);
    synth.setVoiceLimit (3);
    EXPECT_EQ (synth.getEffectiveVoiceLimit(), 3);
}

TEST (ModulatorSynth, BalanceGains)
{
    test::SynthTestMainController mc;
    SineSynth synth (&mc, "s", 2);

    // An equal-power curve scaled by the square root of 2, so the centre is 1 on both sides. The
    // angle is (balance + 1) * pi / 4: balance 0.5 gives 0.375 pi, so about 0.54 left and 1.31
    // right. A balance of 5 gives the gains of 1.
    const struct { float balance, left, right; } cases[] = {
        { 0.0f, 1.0f, 1.0f },
        { -1.0f, std::sqrt (2.0f), 0.0f },
        { 1.0f, 0.0f, std::sqrt (2.0f) },
        { 5.0f, 0.0f, std::sqrt (2.0f) },
        { 0.5f, std::cos (0.375f * juce::MathConstants<float>::pi) * std::sqrt (2.0f), std::sin (0.375f * juce::MathConstants<float>::pi) * std::sqrt (2.0f) },
    };

    for (auto c : cases)
    {
        synth.setAttribute (ModulatorSynth::Balance, c.balance, juce::dontSendNotification);
        EXPECT_NEAR (synth.getLeftBalanceGain(), c.left, 1.0e-6f) << c.balance;
        EXPECT_NEAR (synth.getRightBalanceGain(), c.right, 1.0e-6f) << c.balance;
        // The attribute keeps the value as it was set, even 5.0; the limit applies to the gains
        // alone.
        EXPECT_EQ (synth.getAttribute (ModulatorSynth::Balance), c.balance);
    }

    synth.setBalance (0.0f);
    // Compared without tolerance, because a centred balance must leave samples unchanged.
    EXPECT_EQ (synth.getLeftBalanceGain(), 1.0f);
    EXPECT_EQ (synth.getRightBalanceGain(), 1.0f);
}

TEST (ModulatorSynth, KillFadeFactorTakesAtLeastOneStep)
{
    // The factor is 0.001 to the power 1 / samples, so the fade falls 60 dB in the given time: 20
    // ms at 44100 Hz is 882 samples. The count never drops below 1. A rate of -1 would otherwise
    // give -0.02 samples and 0.001 to the power -50, which overflows a float.
    const struct { double ms, sampleRate; float factor; } cases[] = {
        { 20.0, 44100.0, std::pow (0.001f, 1.0f / 882.0f) },
        { 20.0, 48000.0, std::pow (0.001f, 1.0f / 960.0f) },
        { 0.01, 44100.0, 0.001f }, // shorter than a sample
        { 0.0, 44100.0, 0.001f },
        { 20.0, -1.0, 0.001f },    // not prepared yet
        { 20.0, 0.0, 0.001f },
    };

    for (auto c : cases)
    {
        const float f = ModulatorSynth::calculateKillFadeFactor (c.ms, c.sampleRate);
        EXPECT_TRUE (std::isfinite (f)) << c.ms << " " << c.sampleRate;
        EXPECT_FLOAT_EQ (f, c.factor) << c.ms << " " << c.sampleRate;
    }

    // The voices follow the stored time whenever the sample rate changes.
    SynthTree t (4);
    EXPECT_FLOAT_EQ (t.synth->getSineVoice (3)->getKillFadeFactor(), std::pow (0.001f, 1.0f / 882.0f));
    // The setter must reach voices that already exist, with no new prepare call.
    t.synth->setKillFadeTime (0.0);
    EXPECT_FLOAT_EQ (t.synth->getSineVoice (0)->getKillFadeFactor(), 0.001f);
}

TEST (ModulatorSynth, DefaultEnvelopeComesFromTheFactory)
{
    SynthTree t (4);
    // Stops the test here on null, since the next lines dereference the envelope.
    ASSERT_NE (t.envelope, nullptr) << "the modulator factory does not create \"SimpleEnvelope\"";
    EXPECT_EQ (t.envelope->getId(), "DefaultEnvelope");
    EXPECT_EQ (t.envelope->getVoiceAmount(), 4);
    EXPECT_TRUE (t.synth->getEditorState (ModulatorSynth::GainModulationShown));

    // Containers get no envelope.
    t.root->addProcessorsWhenEmpty();
    EXPECT_EQ (t.root->getGainModulatorChain()->getNumChildProcessors(), 0);
}

TEST (ModulatorSynth, ExportAndRestore)
{
    SynthTree t (8);
    auto& s = *t.synth;
    s.setAttribute (ModulatorSynth::Gain, 0.5f, juce::dontSendNotification);
    s.setAttribute (ModulatorSynth::Balance, -0.25f, juce::dontSendNotification);
    s.setAttribute (ModulatorSynth::VoiceLimit, 6.0f, juce::dontSendNotification);
    s.setAttribute (ModulatorSynth::KillFadeTime, 35.0f, juce::dontSendNotification);

    const auto v = s.exportAsValueTree();
    // The four values have exact binary forms, so they survive the step from float to double and
    // can be compared with EXPECT_EQ.
    EXPECT_EQ ((double) v.getProperty ("Gain"), 0.5);
    EXPECT_EQ ((double) v.getProperty ("Balance"), -0.25);
    EXPECT_EQ ((double) v.getProperty ("VoiceLimit"), 6.0);
    EXPECT_EQ ((double) v.getProperty ("KillFadeTime"), 35.0);
    EXPECT_EQ (v.getProperty ("IconColour").toString(), "ff90ffb1");
    EXPECT_TRUE (v.getChildWithName ("RoutingMatrix").isValid());

    // Built with other values (gain 0.25, balance 0, limit 8, fade 20), so a match below proves
    // that the restore wrote all four.
    SineSynth other (&t.mc, "Sine", 8);
    other.restoreFromValueTree (v);
    ASSERT_FALSE (other.restoreWasRefused()) << other.getLastRestoreResult().getErrorMessage();

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (other.getAttribute (i), s.getAttribute (i)) << i;

    // A tree without the attributes keeps what the sound generator has: no silent gain, no
    // two-voice limit, no instant kill fade.
    auto stripped = v.createCopy();

    // Removed from a deep copy, because a plain ValueTree copy shares its data with v.
    for (auto id : { "Gain", "Balance", "VoiceLimit", "KillFadeTime" })
        stripped.removeProperty (id, nullptr);

    SineSynth fresh (&t.mc, "Sine", 8);
    fresh.restoreFromValueTree (stripped);
    EXPECT_EQ (fresh.getAttribute (ModulatorSynth::Gain), 0.25f);
    EXPECT_EQ (fresh.getAttribute (ModulatorSynth::VoiceLimit), 8.0f);
    EXPECT_EQ (fresh.getAttribute (ModulatorSynth::KillFadeTime), 20.0f);
    EXPECT_EQ (fresh.getAttribute (ModulatorSynth::Balance), 0.0f);
}

TEST (ModulatorSynth, TimerSlots)
{
    test::SynthTestMainController mc;
    SineSynth synth (&mc, "s", 2);
    synth.prepareToPlay (44100.0, 512);

    EXPECT_EQ (synth.getFreeTimerSlot(), 0);
    EXPECT_EQ (synth.getTimerInterval (-1), 0.0);

    synth.startTimer (0, 0.5, 441);
    synth.startTimer (1, 0.01, 0);
    EXPECT_EQ (synth.getTimerInterval (0), 0.5);
    EXPECT_EQ (synth.getFreeTimerSlot(), 2);

    synth.stopTimer (1);
    EXPECT_EQ (synth.getTimerInterval (1), 0.0);
    // The search returns the lowest free slot: 0 still runs, so the stopped slot 1 comes before
    // the unused 2.
    EXPECT_EQ (synth.getFreeTimerSlot(), 1);
}

} // namespace
} // namespace ovra
