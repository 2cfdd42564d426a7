/*
 * Drives the controller-following envelope directly, without a processor around it. A controller
 * event or a default value sets a target, optionally through a table, and a smoother shared by the
 * voices moves toward it. Each voice first glides from its start level to its end level, then to
 * the controller value, and follows that until it is stopped. The tests set attributes and the
 * controller before starting a voice, because the start fixes the step counts.
 */
#include "vq_modules/modulators/envelopes/CCEnvelopeRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovra
{
namespace ccEnvelopeRendererTest
{

using Env = CCEnvelopeRenderer;

struct CCEnvelopeFixture : public ::testing::Test
{
    CCEnvelopeFixture() { env.prepare (44100.0); }

    std::vector<float> render (int voice, int numValues)
    {
        std::vector<float> v ((size_t) numValues);
        env.computeBlock (voice, v.data(), 0, numValues);
        return v;
    }

    // Builds a controller event on channel 1 from a number and a 7-bit value.
    static OvraEvent controller (int number, int value)
    {
        return OvraEvent (OvraEvent::Type::Controller, (juce::uint8) number, (juce::uint8) value, 1);
    }

    Env env { 4 };
};

TEST_F (CCEnvelopeFixture, HoldAndDecayAreCountedInSamples)
{
    // Kept as stored sounds expect it: 20 ms at 44.1 kHz is 882 steps, one step per 8 samples.
    env.setAttribute (Env::SmoothTime, 0.0f);
    // A level of -100 dB counts as silence, so the first value is exactly 0 and the glide covers
    // the full range.
    env.setAttribute (Env::StartLevel, -100.0f);
    env.handleControllerEvent (controller (1, 127));

    EXPECT_EQ (env.startVoice (0, {}), 0.0f);
    EXPECT_EQ (env.getState (0).holdSteps, 882);
    EXPECT_EQ (env.getState (0).decaySteps, 882);

    // Both stages take 882 values, and two more reach into the following state. The hold stage is
    // itself a glide, so value 441 is 441 / 882 = 0.5; the decay then stays at 1 because the end
    // level and the controller are equal.
    const auto v = render (0, 882 * 2 + 2);
    EXPECT_EQ (v[0], 0.0f);
    EXPECT_FLOAT_EQ (v[441], 0.5f);                   // halfway from start (0) to end (1)
    EXPECT_EQ (env.getState (0).state, Env::followState);
    EXPECT_FLOAT_EQ (v[882 * 2 + 1], 1.0f);           // following the controller
    EXPECT_FLOAT_EQ (env.getProgress (0), 1.0f);
}

TEST_F (CCEnvelopeFixture, ZeroDecayJumpsToTheControllerAndNoteOffEndsAtOnce)
{
    // Without smoothing the controller value appears unchanged in the output, so it can be
    // compared exactly.
    env.setAttribute (Env::SmoothTime, 0.0f);
    env.setAttribute (Env::DecayTime, 0.0f);
    env.setAttribute (Env::HoldTime, 1.0f); // 44 steps
    env.handleControllerEvent (controller (1, 32));

    env.startVoice (0, {});
    // 1 ms is 44.1 samples, cut to 44 steps: values 0 to 43 belong to the hold, and value 44 is
    // already the controller because there is no decay between them.
    const auto v = render (0, 46);
    EXPECT_FLOAT_EQ (v[43], 1.0f); // the end level
    EXPECT_FLOAT_EQ (v[44], 32.0f / 127.0f);

    env.stopVoice (0);
    EXPECT_FALSE (env.isPlaying (0));
    EXPECT_FLOAT_EQ (render (0, 1)[0], 32.0f / 127.0f); // idle holds the value at the note-off

    // The note-off ends the voice with this attribute at 0 as well as at 1.
    env.setAttribute (Env::FixedNoteOff, 0.0f);
    env.startVoice (1, {});
    env.stopVoice (1);
    EXPECT_FALSE (env.isPlaying (1));
}

TEST_F (CCEnvelopeFixture, ControllerSources)
{
    struct Case
    {
        const char* name;
        int controllerNumber;
        OvraEvent event;
        bool changes;
        float expected;
    };

    // The 14-bit value is 64 * 128 + 0 = 8192 out of 16383; read as 7 bits, just the upper byte
    // counts, 64 out of 127.
    OvraEvent bend (OvraEvent::Type::PitchBend, 0, 64, 1); // LSB 0, MSB 64
    OvraEvent aftertouch (OvraEvent::Type::Aftertouch, 0, 100, 1);
    OvraEvent noteOn (OvraEvent::Type::NoteOn, 60, 100, 1);

    const Case cases[] = {
        { "matching controller", 7, controller (7, 64), true, 64.0f / 127.0f },
        { "other controller", 7, controller (8, 64), false, 0.0f },
        { "14-bit wheel", 129, bend, true, 8192.0f / 16383.0f },
        { "wheel read as 7 bits", 1, bend, true, 64.0f / 127.0f },
        { "aftertouch", 128, aftertouch, true, 100.0f / 127.0f },
        { "aftertouch ignored", 1, aftertouch, false, 0.0f },
        { "note", 1, noteOn, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        // A new envelope for each case starts with a target of 0, so an ignored event shows as 0
        // and nothing carries over from the case before.
        Env e (1);
        e.setAttribute (Env::ControllerNumber, (float) c.controllerNumber);
        e.handleControllerEvent (c.event);
        EXPECT_FLOAT_EQ (e.getTargetValue(), c.changes ? c.expected : 0.0f) << c.name;
    }
}

TEST_F (CCEnvelopeFixture, DefaultValueAndTable)
{
    env.setAttribute (Env::DefaultValue, 64.0f);
    EXPECT_FLOAT_EQ (env.getTargetValue(), 64.0f / 127.0f);

    // The curve is flat at 0.25, so any input gives 0.25 and a value that bypassed the table
    // stands out.
    juce::Array<Table::CurvePoint> flat;
    flat.add ({ 0.0f, 0.25f, 0.5f });
    flat.add ({ 1.0f, 0.25f, 0.5f });
    env.getTable().setCurvePoints (flat);
    env.getTable().fillLookUpTable();

    env.setAttribute (Env::UseTable, 0.3f); // any value other than 0
    // The default is set again so that it passes through the table now in use. The input value
    // stays at 64 / 127; only the target is mapped.
    env.setAttribute (Env::DefaultValue, 64.0f);
    EXPECT_FLOAT_EQ (env.getInputValue(), 64.0f / 127.0f);
    EXPECT_FLOAT_EQ (env.getTargetValue(), 0.25f);
}

TEST_F (CCEnvelopeFixture, TheSmootherAdvancesOncePerStepForAllVoices)
{
    // With no hold and no decay the voices follow the controller from the start, so their output
    // is the smoother's own value.
    env.setAttribute (Env::HoldTime, 0.0f);
    env.setAttribute (Env::DecayTime, 0.0f);
    env.setAttribute (Env::SmoothTime, 10.0f);
    env.handleControllerEvent (controller (1, 127));

    env.startVoice (1, {});
    env.startVoice (2, {});
    // The voice started first advances the smoother; the second start does not take that over.
    EXPECT_EQ (env.getSmoothingVoice(), 1);

    Smoother reference;
    reference.setSampleRate (44100.0f);
    reference.setSmoothingTime (10.0f);

    for (int block = 0; block < 3; ++block)
    {
        const auto a = render (1, 8);
        const auto b = render (2, 8);
        float expected = 0.0f;
        // The reference takes 8 steps per block although two voices render 8 values each. If both
        // advanced the smoother, it would be 8 steps ahead after the first block.
        for (int i = 0; i < 8; ++i)
            expected = reference.smooth (1.0f);
        EXPECT_FLOAT_EQ (a[7], expected) << block;
        EXPECT_FLOAT_EQ (b[0], a[7]) << block; // the other voice reads without advancing it
    }

    env.stopVoice (1);
    EXPECT_EQ (env.getSmoothingVoice(), Env::noSmoothingVoice);
    // Stopping the advancing voice leaves the role empty until another voice renders and takes it.
    render (2, 1);
    EXPECT_EQ (env.getSmoothingVoice(), 2);
}

TEST_F (CCEnvelopeFixture, StoredStateRoundTripAndMissingKeys)
{
    // A new envelope and the declared default differ: 200 ms of smoothing against 0.
    EXPECT_EQ (env.getAttribute (Env::SmoothTime), 200.0f);
    EXPECT_EQ (env.getAttribute (Env::FixedNoteOff), 1.0f);
    EXPECT_EQ (Env::getAttributeDefault (Env::ControllerNumber), 1.0f);
    EXPECT_EQ (Env::getAttributeDefault (Env::SmoothTime), 0.0f);
    EXPECT_EQ (env.getAttribute (9), -1.0f);

    // Controller numbers are whole, and the fraction is cut off rather than rounded: 74.9 becomes
    // 74.
    env.setAttribute (Env::ControllerNumber, 74.9f);
    EXPECT_EQ (env.getAttribute (Env::ControllerNumber), 74.0f);
    env.setAttribute (Env::StartLevel, -6.0f);
    env.setAttribute (Env::EndLevel, -120.0f);
    env.setAttribute (Env::HoldTime, 55.0f);

    juce::ValueTree v ("Processor");
    env.exportProperties (v);
    // Nine attributes and the table data make ten properties; -120 dB was already limited to -100
    // when it was set.
    EXPECT_EQ (v.getNumProperties(), 10);
    EXPECT_EQ ((double) v.getProperty ("EndLevel"), -100.0);
    EXPECT_TRUE (v.hasProperty ("ControllerTableData"));

    Env copy (2);
    copy.restoreProperties (v);
    for (int i = 0; i < Env::numAttributes; ++i)
        EXPECT_NEAR (copy.getAttribute (i), env.getAttribute (i), 1.0e-4f) << i;

    // Absent keys restore as 0, not as the declared defaults, so the controller number becomes 0
    // although its default is 1.
    copy.restoreProperties (juce::ValueTree ("Processor"));
    for (int i = 0; i < Env::numAttributes; ++i)
        EXPECT_EQ (copy.getAttribute (i), 0.0f) << i; // levels 0 dB, everything else off or 0
}

} // namespace ccEnvelopeRendererTest
} // namespace ovra
