// The MPE modulator as a sine generator plays it: notes on their own MIDI channels, gestures as
// events of the render, the plug-in's MPE state switched on and the modulator connected to it.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"

#include "frontend/automation/MacroManager.h"
#include "vq_modules/modulators/envelopes/MPEModulator.h"
#include "vq_modules/modulators/envelopes/SimpleEnvelope.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mpeModulatorTest
{

using namespace ovra;
using Mode = Modulation::Mode;
using Type = OvraEvent::Type;

// Drives the modulator through rendered audio: each rendering test queues notes and gestures as
// events, renders, then reads the modulator's last output per voice and sometimes the pitch of the
// sound. The first note lands on voice 0 and the second on voice 1, which is how the output
// indexes are chosen. Events must be queued before the render that is meant to play them. Two
// tests leave that path: one checks units on modulators outside a chain, the other counts
// allocations while the root renders directly.
constexpr int block = 512;

struct MpeRig
{
    // Mode decides the chain: Gain goes to the gain chain, whatever else to the pitch chain. The
    // default value is given in the units of the mode, so 0 is the centre in pitch mode but
    // silence in gain mode.
    MpeRig (Mode mode, int gesture, float defaultValue, float smoothing, bool monophonic = false, int voices = 4)
    {
        rig.root->setIsOnAir (true); // a live tree: disconnecting a gesture bypasses it
        synth = &rig.add<SineSynth> ("sine", voices);
        auto* chain = mode == Mode::Gain ? synth->getGainModulatorChain() : synth->getPitchModulatorChain();

        mpe = new MPEModulator (&rig.mc, "MPEGesture", voices, mode);
        mpe->setAttribute (EnvelopeModulator::Monophonic, monophonic ? 1.0f : 0.0f, juce::dontSendNotification);
        mpe->setAttribute (MPEModulator::GestureCC, (float) gesture, juce::dontSendNotification);
        mpe->setAttribute (MPEModulator::DefaultValue, defaultValue, juce::dontSendNotification);
        mpe->setAttribute (MPEModulator::SmoothingTime, smoothing, juce::dontSendNotification);
        // The settings are made before the modulator joins the chain. The rig keeps a plain
        // pointer and never deletes it.
        chain->getHandler()->add (mpe, nullptr);

        // Both steps are needed: with MPE off, or without the connection, the modulator reports
        // itself bypassed and gestures would have no effect to measure.
        data().setMpeMode (true);
        data().addConnection (mpe);
    }

    MidiControllerAutomationHandler::MPEData& data() { return rig.mc.getMacroManager().getMidiControlAutomationHandler()->getMPEData(); }

    // Each argument is cut to 8 bits. For Aftertouch the tests pass the pressure as the number and
    // leave the value 0.
    void event (Type t, int number, int value, int channel) { rig.addEvent (OvraEvent (t, (juce::uint8) number, (juce::uint8) value, (juce::uint8) channel)); }
    // A wheel position has 14 bits with its centre at 8192, too wide for the byte arguments of the
    // constructor, so it is set separately.
    void bend (int wheel, int channel)
    {
        OvraEvent e (Type::PitchBend, 0, 0, (juce::uint8) channel);
        e.setPitchWheelValue (wheel);
        rig.addEvent (e);
    }

    std::vector<float> render (int numSamples = block) { return rig.renderLeft (numSamples); }

    test::SynthRenderRig rig;
    SineSynth* synth = nullptr;
    MPEModulator* mpe = nullptr;
};

TEST (MPEModulator, GlideInPitchModeFollowsTheBendOfItsOwnChannel)
{
    MpeRig r (Mode::Pitch, MPEModulator::Glide, 0.0f, 0.0f);
    r.mpe->setAttribute (MPEModulator::SmoothedIntensity, 12.0f, juce::dontSendNotification); // one octave
    ASSERT_FALSE (r.mpe->isBypassed());

    r.rig.noteOn (69, 0, 100, 2);
    // The extra block at the front is cut off below, which keeps the start of the note out of the
    // analysis and leaves exactly spectrumSize samples.
    const auto before = r.render (test::spectrumSize + block);
    EXPECT_FLOAT_EQ (r.mpe->getLastOutput (0), 0.5f); // "DefaultValue" 0 semitones: the centre
    EXPECT_NEAR (test::peakFrequency ({ before.begin() + block, before.end() }, 44100.0), 440.0, 1.0);

    // A bend on another channel leaves this note alone.
    r.bend (10240, 3);
    r.render();
    EXPECT_FLOAT_EQ (r.mpe->getLastOutput (0), 0.5f);

    // +2048 on its own channel reaches the end of the table (1 up to the table's resolution): up
    // by the full intensity.
    r.bend (10240, 2);
    const auto after = r.render (test::spectrumSize + block);
    const float top = r.mpe->getTable (0)->getTableValue (511);
    EXPECT_NEAR (top, 1.0f, 1.0f / 511.0f);
    EXPECT_FLOAT_EQ (r.mpe->getLastOutput (0), top);
    // The output 0..1 maps to -1..+1 octave: 0.5 gives 2^0 = 440 Hz, and a top of 1 would give 880
    // Hz. Using the table's real end value keeps its small rounding out of the comparison.
    EXPECT_NEAR (test::peakFrequency ({ after.begin() + block, after.end() }, 44100.0), 440.0 * std::pow (2.0, 2.0 * top - 1.0), 2.0);
}

TEST (MPEModulator, PressInGainModeStartsAtTheVelocityAndFollowsItsChannel)
{
    // With a start value of 1 the velocity passes unscaled, so velocity 64 starts at 64/127 and
    // velocity 127 at 1.
    MpeRig r (Mode::Gain, MPEModulator::Press, 1.0f, 0.0f);
    r.rig.noteOn (60, 0, 64, 2);
    r.rig.noteOn (64, 0, 127, 3);
    r.render();
    EXPECT_FLOAT_EQ (r.mpe->getLastOutput (0), 64.0f / 127.0f);

    r.event (Type::Aftertouch, 100, 0, 2);
    r.render();
    EXPECT_FLOAT_EQ (r.mpe->getLastOutput (0), 100.0f / 127.0f);
    EXPECT_FLOAT_EQ (r.mpe->getLastOutput (1), 1.0f) << "the other channel's note keeps its start";
}

TEST (MPEModulator, StrokeTakesTheVelocityAndLiftTheReleaseVelocity)
{
    {
        MpeRig r (Mode::Gain, MPEModulator::Stroke, 0.25f, 0.0f);
        r.rig.noteOn (60, 0, 100, 4);
        r.render();
        // The velocity selects a table entry: 100 / 127 * 512 = 403.1, so entry 403. The tolerance
        // of 0.002 is about one step of a 512-entry ramp.
        const float expected = r.mpe->getTable (0)->getTableValue ((int) (100.0f / 127.0f * 512.0f));
        EXPECT_NEAR (r.mpe->getLastOutput (0), expected, 0.002f) << "from the start value to the table at the velocity";
        r.event (Type::Aftertouch, 10, 0, 4);
        r.render();
        EXPECT_NEAR (r.mpe->getLastOutput (0), expected, 0.002f) << "and it stays there";
    }

    {
        // Velocity 100 must not show here: the output holds the start value 0.5 until the key is
        // released. The release velocity gives 64 / 127 = 0.5039, which is 0.0039 from the start,
        // so the tolerance of 0.002 still tells the two apart.
        MpeRig r (Mode::Gain, MPEModulator::Lift, 0.5f, 0.0f);
        r.rig.noteOn (60, 0, 100, 4);
        r.render();
        EXPECT_FLOAT_EQ (r.mpe->getLastOutput (0), 0.5f);
        r.rig.noteOff (60, 0, 4, 64);
        r.render();
        EXPECT_NEAR (r.mpe->getLastOutput (0), 64.0f / 127.0f, 0.002f);
    }
}

TEST (MPEModulator, MonophonicPressFollowsTheLargerPressure)
{
    MpeRig r (Mode::Gain, MPEModulator::Press, 1.0f, 0.0f, true);
    r.rig.noteOn (60, 0, 127, 2);
    r.rig.noteOn (64, 0, 127, 3);
    r.render();

    struct Step { int channel, pressure; float expected; };
    // The output is the maximum over the channels' latest pressures. Channel 3 at 90 beats 40;
    // when it falls to 10, channel 2's 40 takes over again; when that falls to 0, the remaining 10
    // wins. In the first step channel 3 has sent no pressure, and its note velocity of 127 does
    // not count.
    const Step steps[] = { { 2, 40, 40.0f }, { 3, 90, 90.0f }, { 3, 10, 40.0f }, { 2, 0, 10.0f } };

    for (const auto& s : steps)
    {
        r.event (Type::Aftertouch, s.pressure, 0, s.channel);
        r.render();
        EXPECT_FLOAT_EQ (r.mpe->getLastOutput (0), s.expected / 127.0f) << "channel " << s.channel << " pressure " << s.pressure;
    }
}

TEST (MPEModulator, SmoothingTimeZeroJumpsAndAnyOtherGlides)
{
    for (float smoothing : { 0.0f, 50.0f })
    {
        MpeRig r (Mode::Gain, MPEModulator::Slide, 0.0f, smoothing);
        // The start value 0 cancels the velocity, so the slide begins at 0 and whatever is read
        // later comes from the controller.
        r.rig.noteOn (60, 0, 127, 5);
        r.render();
        r.event (Type::Controller, MPEModulator::slideController, 127, 5);
        r.render();
        const float first = r.mpe->getLastOutput (0);
        const float top = r.mpe->getTable (0)->getTableValue (511);

        if (smoothing == 0.0f)
        {
            EXPECT_EQ (first, top);
        }
        else
        {
            EXPECT_GT (first, 0.0f);
            EXPECT_LT (first, 0.99f * top);
            // One block must leave the glide short of its target, and twenty more must bring it
            // there.
            r.render (block * 20);
            EXPECT_NEAR (r.mpe->getLastOutput (0), top, 1.0e-4f);
        }
    }
}

// Intensity stays at its gain mode default of 1, so a target of 0 silences the voice completely.
// The pressure is sent while the key is held; the release that follows lets the voice end.
TEST (MPEModulator, AFullIntensityGestureWhoseTargetWasZeroEndsItsVoice)
{
    for (int lastPressure : { 0, 100 })
    {
        MpeRig r (Mode::Gain, MPEModulator::Press, 1.0f, 20.0f);

        // The generator's own envelope would hold the voice for ten seconds.
        auto* env = dynamic_cast<SimpleEnvelope*> (r.synth->getGainModulatorChain()->getChildProcessor (0));
        ASSERT_NE (env, nullptr);
        env->setAttribute (SimpleEnvelopeRenderer::Release, 10000.0f, juce::dontSendNotification);

        r.rig.noteOn (60, 0, 100, 2);
        r.render();
        r.event (Type::Aftertouch, lastPressure, 0, 2);
        r.render();
        r.rig.noteOff (60, 0, 2);
        // One second is far shorter than the envelope's release, so a voice that is gone by then
        // was ended by the gesture.
        r.render (44100);

        if (lastPressure == 0)
        {
            EXPECT_EQ (r.synth->getNumActiveVoices(), 0);
            EXPECT_EQ (r.mpe->getLastOutput (0), 0.0f);
        }
        else
        {
            EXPECT_EQ (r.synth->getNumActiveVoices(), 1) << "only the target 0 ends a voice";
        }
    }
}

TEST (MPEModulator, IsBypassedUnlessMpeIsOnAndItIsConnected)
{
    MpeRig r (Mode::Gain, MPEModulator::Press, 1.0f, 0.0f);
    auto& data = r.data();
    EXPECT_FALSE (r.mpe->isBypassed());

    data.setMpeMode (false);
    EXPECT_TRUE (r.mpe->isBypassed());

    data.setMpeMode (true);
    EXPECT_FALSE (r.mpe->isBypassed());

    // MPE is still on here, so the bypass comes from the lost connection alone.
    data.removeConnection (r.mpe);
    EXPECT_TRUE (r.mpe->isBypassed());

    // A new gesture starts bypassed; MPE on alone does not switch it on.
    auto* other = new MPEModulator (&r.rig.mc, "MPEOther", 4, Mode::Gain);
    r.synth->getGainModulatorChain()->getHandler()->add (other, nullptr);
    // Switching on a mode that is already on must not wake a gesture that was never connected.
    data.setMpeMode (true);
    EXPECT_TRUE (other->isBypassed());
}

TEST (MPEModulator, AttributesInTheUnitsOfTheirMode)
{
    struct Case { Mode mode; float gesture, defaultDefault, intensityDefault, value, normalised, intensity, intensityFactor; };
    // Pitch counts semitones within ±12: 6 becomes (6 / 12 + 1) / 2 = 0.75, and intensity 6
    // becomes 6 / 12 = 0.5. Additive counts percent within ±100: -50 becomes (-0.5 + 1) / 2 =
    // 0.25. Gain values are used as they are.
    const Case cases[] = {
        { Mode::Gain, MPEModulator::Press, 0.0f, 1.0f, 0.25f, 0.25f, 0.5f, 0.5f },
        { Mode::Pitch, MPEModulator::Glide, 0.0f, 0.0f, 6.0f, 0.75f, 6.0f, 0.5f },
        { Mode::Additive, MPEModulator::Glide, 0.5f, 0.0f, -50.0f, 0.25f, 50.0f, 0.5f },
    };

    test::SynthRenderRig rig;

    for (const auto& c : cases)
    {
        MPEModulator m (&rig.mc, "m", 2, c.mode);
        EXPECT_EQ (m.getAttribute (MPEModulator::GestureCC), c.gesture);
        EXPECT_EQ (m.getDefaultValue (MPEModulator::DefaultValue), c.defaultDefault);
        EXPECT_EQ (m.getDefaultValue (MPEModulator::SmoothedIntensity), c.intensityDefault);
        EXPECT_EQ (m.getAttribute (MPEModulator::SmoothingTime), 200.0f);

        m.setAttribute (MPEModulator::DefaultValue, c.value, juce::dontSendNotification);
        m.setAttribute (MPEModulator::SmoothedIntensity, c.intensity, juce::dontSendNotification);
        EXPECT_FLOAT_EQ (m.getAttribute (MPEModulator::DefaultValue), c.value);
        EXPECT_FLOAT_EQ (m.getIntensity(), c.intensityFactor);

        m.prepareToPlay (44100.0, block);
        m.startVoice (0);
        // Without a note the velocity is 0, so Press in gain mode starts at 0.25 * 0 = 0, while
        // the two Glide cases start at their normalised value, 0.75 and 0.25.
        EXPECT_FLOAT_EQ (m.getLastOutput (0), c.normalised * (c.mode == Mode::Gain ? 0.0f : 1.0f))
            << "press starts at the note-on velocity times the start value (no note yet)";
    }
}

TEST (MPEModulator, GesturesAndBlocksAllocateNothing)
{
    MpeRig r (Mode::Pitch, MPEModulator::Glide, 0.0f, 200.0f);
    // A first render before counting keeps one-time setup out of the result.
    r.render();

    juce::AudioSampleBuffer buffer (2, block);
    OvraEventBuffer events;
    OvraEvent on (Type::NoteOn, 60, 100, 2);
    on.setEventId (1);
    OvraEvent bend (Type::PitchBend, 0, 0, 2);
    bend.setPitchWheelValue (9000);
    // The bend falls inside the block, after the note, so the gesture is handled in mid-block.
    bend.setTimestamp (64);
    events.addEvent (on);
    events.addEvent (bend);

    // Counting starts after the buffers exist and the events are added, since building those may
    // allocate.
    test::ScopedAllocationCount count;

    for (int i = 0; i < 4; ++i)
    {
        r.rig.root->renderNextBlockWithModulators (buffer, events);
        // The first pass plays the note and the bend; the other three run without events while the
        // voice goes on.
        events.clear();
    }

    EXPECT_EQ (test::allocationCount.load(), 0);
}

} // namespace mpeModulatorTest
