/*
 * Pins down the arithmetic and the bookkeeping that single modulators share, without a chain
 * around them except in the colour test. Blocks of known values are applied to a destination
 * buffer to check the formula of each mode, first with a fixed intensity on unprepared modulators,
 * then with the ramp that preparation brings in. The other tests follow values per voice, held
 * keys, stored state and the texts shown for values. Most expected numbers follow from the mode,
 * the bipolar flag and the intensity.
 */
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "vq_core/modulation/ModulationStateIds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace modulationTest
{

using namespace ovra;
using namespace ovra::test;
using Mode = Modulation::Mode;

namespace
{
// Takes the vector by value because the conversion works in place; the caller's octaves stay
// unchanged for the comparison.
std::vector<float> pitchFactors (std::vector<float> v)
{
    convertToPitchFactors (v.data(), (int) v.size());
    return v;
}

/** Applies a block of fixed modulator values onto a destination of ones. */
std::vector<float> apply (Mode m, bool bipolar, float intensity, std::vector<float> values, float destination = 1.0f)
{
    TestMainController mc;
    // The modulator is never prepared, so the intensity is applied in full from the first value
    // with no ramp. Its own output of 0 plays no part, as the values come from the scratch buffer.
    FixedTimeVariant mod (&mc, "m", m, 0.0f);
    mod.setIsBipolar (bipolar);
    mod.setIntensity (intensity);

    // A working copy for the modulator, which keeps a pointer to it. It has to live until
    // applyTimeModulation() is done.
    std::vector<float> scratch = values;
    mod.referToScratch (scratch.data(), (int) scratch.size());

    std::vector<float> d (values.size(), destination);
    mod.applyTimeModulation (d.data(), 0, (int) d.size());
    return d;
}

void expectNear (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-5f) << "at " << i;
}
} // namespace

TEST (ModulationTest, EveryPitchValueBecomesItsOwnFactor)
{
    // 2^x for each value, whatever lies between the ends of the block (a vibrato's turn, or values
    // the ends alone would call constant).
    const std::vector<float> octaves { 0.0f, 0.3f, -0.7f, 1.0f, 1.0e-4f, 0.0f, -1.0f };
    std::vector<float> expected;
    // The reference is calculated in double and rounded once at the end. The value 1.0e-4 gives
    // about 1.00007, which the tolerance of 1.0e-5 still tells apart from 1.
    for (const float x : octaves)
        expected.push_back ((float) std::pow (2.0, (double) x));
    expectNear (pitchFactors (octaves), expected);

    // An empty vector may return a null pointer, so a count of 0 must not touch the data.
    std::vector<float> none;
    convertToPitchFactors (none.data(), 0);
}

TEST (ModulationTest, BlocksApplyByModeWithTheFixedIntensity)
{
    expectNear (apply (Mode::Gain, false, 0.0f, { 0.0f, 0.5f }, 0.8f), { 0.8f, 0.8f });
    expectNear (apply (Mode::Gain, false, 1.0f, { 0.0f, 0.5f }, 0.8f), { 0.0f, 0.4f });
    expectNear (apply (Mode::Gain, false, 0.5f, { 0.0f, 1.0f }), { 0.5f, 1.0f });

    expectNear (apply (Mode::Pitch, true, 1.0f, { 0.5f, 0.5f }), { 1.0f, 1.0f });
    expectNear (apply (Mode::Pitch, true, 1.0f, { 1.0f, 1.0f }), { 2.0f, 2.0f });
    expectNear (apply (Mode::Pitch, true, 1.0f, { 0.0f, 0.0f }), { 0.5f, 0.5f });
    expectNear (apply (Mode::Pitch, false, 1.0f, { 0.0f, 0.3f, 0.7f, 1.0f }), { 1.0f, std::exp2 (0.3f), std::exp2 (0.7f), 2.0f });
    expectNear (apply (Mode::Pitch, true, 0.5f, { 1.0f, 1.0f }, 2.0f), { 2.0f * std::sqrt (2.0f), 2.0f * std::sqrt (2.0f) });

    expectNear (apply (Mode::Additive, true, 1.0f, { 0.5f, 1.0f, 0.0f }, 0.25f), { 0.25f, 1.25f, -0.75f });
    expectNear (apply (Mode::Additive, false, 0.5f, { 1.0f }, 0.0f), { 0.5f });

    // A number that names no mode leaves the destination as it was.
    expectNear (apply ((Mode) 7, false, 1.0f, { 0.0f, 0.3f }, 0.6f), { 0.6f, 0.6f });
}

TEST (ModulationTest, ModesStartWithTheirIntensityBipolarFlagAndNeutralValue)
{
    TestMainController mc;
    FixedTimeVariant gain (&mc, "g", Mode::Gain, 0.0f), pitch (&mc, "p", Mode::Pitch, 0.0f), add (&mc, "a", Mode::Additive, 0.0f);

    EXPECT_EQ (gain.getIntensity(), 1.0f);
    EXPECT_FALSE (gain.isBipolar());
    EXPECT_EQ (gain.getNeutralValue(), 1.0f);
    // Pitch starts at intensity 0, so a new pitch modulator changes nothing until someone turns it
    // up, while gain and additive start at full intensity.
    EXPECT_EQ (pitch.getIntensity(), 0.0f);
    EXPECT_TRUE (pitch.isBipolar());
    EXPECT_EQ (pitch.getNeutralValue(), 1.0f);
    EXPECT_EQ (add.getIntensity(), 1.0f);
    EXPECT_TRUE (add.isBipolar());
    EXPECT_EQ (add.getNeutralValue(), 0.0f);
    EXPECT_EQ (add.lastValue, 0.0f);
}

TEST (ModulationTest, TheFirstPreparationRampsTheIntensityInOverFiftyMilliseconds)
{
    TestMainController mc;
    FixedTimeVariant mod (&mc, "m", Mode::Gain, 0.0f);
    EXPECT_FALSE (mod.isInitialized());

    mod.prepareToPlay (44100.0, 512);
    EXPECT_TRUE (mod.isInitialized());
    // One control value stands for eight samples: 44100 / 8 = 5512.5.
    EXPECT_DOUBLE_EQ (mod.getControlRate(), 5512.5);

    // floor (5512.5 x 0.05) = 275 steps from 0 to 1; a value of 0 leaves 1 - I.
    std::vector<float> scratch (4, 0.0f), d (4, 1.0f);
    mod.referToScratch (scratch.data(), 4);
    mod.applyTimeModulation (d.data(), 0, 4);
    // The ramp moves before each value is used, so the first one is already one step along, at
    // 1/275 and not at 0.
    expectNear (d, { 1.0f - 1.0f / 275.0f, 1.0f - 2.0f / 275.0f, 1.0f - 3.0f / 275.0f, 1.0f - 4.0f / 275.0f });

    // An intensity set before the preparation is taken over at once.
    FixedTimeVariant early (&mc, "e", Mode::Gain, 0.0f);
    early.setIntensity (0.5f);
    early.prepareToPlay (44100.0, 512);
    std::vector<float> d2 (2, 1.0f), s2 (2, 0.0f);
    early.referToScratch (s2.data(), 2);
    early.applyTimeModulation (d2.data(), 0, 2);
    expectNear (d2, { 0.5f, 0.5f });
}

TEST (ModulationTest, AnIntensitySetAfterPreparationRampsOnTheAudioThreadsNextBlock)
{
    TestMainController mc;
    FixedTimeVariant mod (&mc, "m", Mode::Additive, 0.0f);
    mod.setIsBipolar (false);
    // Set before the preparation so that the modulator starts at rest on 0. The change to 1 below
    // is then the only ramp in the test.
    mod.setIntensity (0.0f);
    mod.prepareToPlay (8000.0, 512); // control rate 1000: a ramp of 50 values

    mod.setIntensity (1.0f);
    // The getter reports the target at once, although the audio still has the whole ramp ahead of
    // it.
    EXPECT_EQ (mod.getIntensity(), 1.0f);

    // With values of 1 on a destination of 0 the output is the intensity itself: 1/50 = 0.02
    // first, 25/50 at index 24. The last value must equal 1 exactly, with no rounding left over
    // from the steps.
    std::vector<float> scratch (50, 1.0f), d (50, 0.0f);
    mod.referToScratch (scratch.data(), 50);
    mod.applyTimeModulation (d.data(), 0, 50);
    EXPECT_NEAR (d[0], 0.02f, 1.0e-6f);
    EXPECT_NEAR (d[24], 0.5f, 1.0e-5f);
    EXPECT_EQ (d[49], 1.0f);
}

TEST (ModulationTest, ColoursPassDownWithEightyPercentAlphaPerLevel)
{
    TestMainController mc;
    TestModulationOwner owner (&mc, "owner");
    ModulatorChain outer (&mc, "outer", 256, Mode::Gain, &owner);
    auto* inner = new ModulatorChain (&mc, "inner", 256, Mode::Gain, &owner);
    outer.getHandler()->add (inner, nullptr);
    auto* leaf = new FixedVoiceStart (&mc, "leaf", Mode::Gain, 1.0f);
    inner->getHandler()->add (leaf, nullptr);

    // Set once the tree is complete, so the colour has to travel down two levels. Alpha goes from
    // 255 to 204 and then from 163.2 to 163, while the red part stays the same.
    outer.setColour (juce::Colour (0xff102030));
    EXPECT_EQ (outer.getColour().getAlpha(), 255);
    EXPECT_EQ (inner->getColour().getAlpha(), 204);
    EXPECT_EQ (leaf->getColour().getAlpha(), 163);
    EXPECT_EQ (leaf->getColour().getRed(), 0x10);
}

TEST (ModulationTest, VoiceStartValuesFollowNoteOnsAndVoices)
{
    TestMainController mc;
    FixedVoiceStart mod (&mc, "v", Mode::Gain, 0.25f, 4);
    // A voice that was never started reads as 1, whatever value the modulator holds.
    EXPECT_EQ (mod.getVoiceValue (2), 1.0f);

    OvraEvent on (OvraEvent::Type::NoteOn, 60, 100, 1);
    mod.handleEvent (on);
    mod.value = 0.75f;
    mod.handleEvent (on); // the later note-on wins
    mod.startVoice (2);
    EXPECT_EQ (mod.getVoiceValue (2), 0.75f);
    EXPECT_EQ (mod.getDisplayValue(), 0.75f);

    mod.stopVoice (2);
    // A stopped voice reads as -1, which sets it apart from one that was never started.
    EXPECT_EQ (mod.getVoiceValue (2), -1.0f);
    EXPECT_EQ (mod.getVoiceValue (99), 1.0f); // out of range: as never started
}

TEST (ModulationTest, MonophonicEnvelopesCountHeldKeysAndAllNotesOffStopsEveryVoice)
{
    TestMainController mc;
    FixedEnvelope env (&mc, "e", Mode::Gain, 1.0f, 4);

    OvraEvent on (OvraEvent::Type::NoteOn, 60, 100, 1), off (OvraEvent::Type::NoteOff, 60, 0, 1);
    OvraEvent otherOff (OvraEvent::Type::NoteOff, 61, 0, 1), allOff (OvraEvent::Type::AllNotesOff, 0, 0, 1);

    env.handleEvent (on); // polyphonic: keys are not kept
    EXPECT_EQ (env.getNumHeldKeys(), 0);

    env.setAttribute (EnvelopeModulator::Monophonic, 1.0f, juce::dontSendNotification);
    env.handleEvent (on);
    // The same key pressed twice counts once. Releasing a key that is not held changes nothing,
    // and neither does a second release, so the count cannot drop below 0.
    env.handleEvent (on);
    EXPECT_EQ (env.getNumHeldKeys(), 1);
    env.handleEvent (otherOff);
    EXPECT_EQ (env.getNumHeldKeys(), 1);
    env.handleEvent (off);
    env.handleEvent (off);
    EXPECT_EQ (env.getNumHeldKeys(), 0);

    env.setAttribute (EnvelopeModulator::Monophonic, 0.0f, juce::dontSendNotification);
    env.handleEvent (allOff);
    // One stop for each of the four voices, though none of them was started.
    EXPECT_EQ (env.numStops, 4);
}

TEST (ModulationTest, StoredStateFollowsTheKindAndMode)
{
    TestMainController mc;
    FixedVoiceStart gain (&mc, "g", Mode::Gain, 1.0f);
    gain.setIntensity (0.5f);
    auto v = gain.exportAsValueTree();
    EXPECT_EQ ((float) v[ModulationStateIds::Intensity], 0.5f);
    // Gain does not store the flag. When a state brings one along anyway, restoring ignores it,
    // and a missing intensity falls back to 1, the value a gain modulator starts with.
    EXPECT_FALSE (v.hasProperty (ModulationStateIds::Bipolar));

    v.setProperty (ModulationStateIds::Bipolar, true, nullptr);
    v.removeProperty (ModulationStateIds::Intensity, nullptr);
    gain.restoreFromValueTree (v);
    EXPECT_FALSE (gain.isBipolar());
    EXPECT_EQ (gain.getIntensity(), 1.0f);

    FixedEnvelope env (&mc, "e", Mode::Pitch, 1.0f);
    // Checked first because the default is true: only then does the false after restoring show
    // that the missing property was read and the old value not kept.
    EXPECT_TRUE (env.shouldRetrigger());
    auto e = env.exportAsValueTree();
    EXPECT_TRUE (e.hasProperty (ModulationStateIds::Bipolar));
    e.removeProperty (ModulationStateIds::Retrigger, nullptr);
    e.setProperty (ModulationStateIds::Monophonic, 1, nullptr);
    env.restoreFromValueTree (e);
    EXPECT_FALSE (env.shouldRetrigger()); // a missing "Retrigger" reads as false
    EXPECT_TRUE (env.isMonophonic());
}

TEST (ModulationTest, ValueConvertersShowPercentPitchWheelAndNoteNames)
{
    EXPECT_EQ (ModulatorValueConverters::percent (0.256f), "26%");
    // The wheel is centred: 0.5 shows 0 and the upper end shows 8192.
    EXPECT_EQ (ModulatorValueConverters::pitchWheel (0.5f), "0");
    EXPECT_EQ (ModulatorValueConverters::pitchWheel (1.0f), "8192");
    // The value is scaled by 127 to a note number and octaves count from -2. Note 60 is C in
    // octave 60 / 12 - 2 = 3, and note 127 is 7 semitones above the C of octave 8, a G. A value of
    // 1.1 lands beyond 127, where there is no note to name.
    EXPECT_EQ (ModulatorValueConverters::noteNumber (0.0f), "C-2");
    EXPECT_EQ (ModulatorValueConverters::noteNumber (1.0f), "G8");
    EXPECT_EQ (ModulatorValueConverters::noteNumber (60.0f / 127.0f), "C3");
    EXPECT_EQ (ModulatorValueConverters::noteNumber (1.1f), "");
}
} // namespace modulationTest
