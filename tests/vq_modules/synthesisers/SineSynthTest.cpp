/*
 * Plays the sine synthesiser through the render rig and measures the pitch, harmonics and level of
 * its output. Attributes and the global pitch factor are set before the note starts, because the
 * note's frequency is derived from them at that point. The last test renders no audio and follows
 * the attributes through storing, restoring and the display table instead.
 */
#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <gtest/gtest.h>

namespace sineSynthTest
{

using namespace ovra;

namespace
{
constexpr double rate = 44100.0;
constexpr int length = test::spectrumSize + 1024;
} // namespace

TEST (SineSynth, Note69Plays440HzWithBitIdenticalChannels)
{
    test::SynthRenderRig rig;
    rig.add<SineSynth>();
    rig.noteOn (69);
    const auto out = rig.render (length);

    EXPECT_NEAR (test::peakFrequency (out[0], rate), 440.0, 0.05);
    EXPECT_EQ (out[0], out[1]);
    // Two silent channels would also be equal, so the level check proves that the note sounded.
    EXPECT_GT (test::rms (out[0]), 0.05);
}

TEST (SineSynth, TheGlobalPitchFactorScalesEveryNoteStart)
{
    test::SynthRenderRig rig;
    rig.add<SineSynth>();
    // Has to come before the note-on to affect this note: 440 * 1.5 = 660 Hz.
    rig.mc.setGlobalPitchFactor (1.5);
    rig.noteOn (69);
    EXPECT_NEAR (test::peakFrequency (rig.render (length)[0], rate), 660.0, 0.1);
}

TEST (SineSynth, FrequencyRatioModeTunesByHarmonics)
{
    struct Case { float useRatio, coarse, fine; int octave, semitones; double expectedHz; };
    // Note 69 is 440 Hz. In harmonic mode a coarse value of 1 or more is the multiplier and fine
    // is added, so 2 + 0.5 gives 1100 Hz; below 1 the factor is 2^(coarse - 1). The mode starts
    // above 0.5, so 0.51 is harmonic while 0.5 still uses octave and semitones and ignores the
    // coarse 3. The last row is 659.26 Hz.
    const Case cases[] = {
        { 1.0f, 0.0f, 0.0f, 0, 0, 220.0 },   // coarse 0: 2^-1
        { 1.0f, 3.0f, 0.0f, 0, 0, 1320.0 },  // the third harmonic
        { 1.0f, 2.0f, 0.5f, 0, 0, 1100.0 },  // coarse + fine
        { 1.0f, -1.0f, 0.0f, 0, 0, 110.0 },  // 2^-2
        { 0.51f, 1.0f, 0.0f, 3, 0, 440.0 },  // harmonic mode ignores the octave
        { 0.5f, 3.0f, 0.0f, -1, 12, 440.0 }, // 0.5 stays musical: one octave down, twelve semitones up
        { 0.0f, 1.0f, 0.0f, 1, -5, 880.0 * std::pow (2.0, -5.0 / 12.0) },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case keeps the previous case's note out of the measured spectrum.
        test::SynthRenderRig rig;
        auto& s = rig.add<SineSynth>();
        s.setAttribute (SineSynth::OctaveTranspose, (float) c.octave, juce::dontSendNotification);
        s.setAttribute (SineSynth::SemiTones, (float) c.semitones, juce::dontSendNotification);
        s.setAttribute (SineSynth::CoarseFreqRatio, c.coarse, juce::dontSendNotification);
        s.setAttribute (SineSynth::FineFreqRatio, c.fine, juce::dontSendNotification);
        s.setAttribute (SineSynth::UseFreqRatio, c.useRatio, juce::dontSendNotification);

        rig.noteOn (69);
        EXPECT_NEAR (test::peakFrequency (rig.renderLeft (length), rate), c.expectedHz, 0.05)
            << "coarse " << c.coarse << " fine " << c.fine << " ratio mode " << c.useRatio;
    }
}

TEST (SineSynth, SaturationAddsOddHarmonicsAndStaysFiniteAboveOne)
{
    // 1.5 and 40 lie beyond the nominal range. The attribute must return them unchanged, so any
    // limiting has to happen where the samples are shaped.
    for (float amount : { 0.5f, 1.0f, 1.5f, 40.0f })
    {
        test::SynthRenderRig rig;
        auto& s = rig.add<SineSynth>();
        s.setAttribute (SineSynth::SaturationAmount, amount, juce::dontSendNotification);
        EXPECT_FLOAT_EQ (s.getAttribute (SineSynth::SaturationAmount), amount) << "stored as set";

        rig.noteOn (69);
        const auto x = rig.renderLeft (length);
        const auto peak = std::max (std::abs (*std::max_element (x.begin(), x.end())),
                                    std::abs (*std::min_element (x.begin(), x.end())));

        EXPECT_TRUE (std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); })) << amount;
        // The shaper maps full scale onto itself, (1 + k) / (1 + k) = 1, so saturation must not
        // raise the peak above the gain. The factor 1.0001 only allows for rounding.
        EXPECT_LE (peak, s.getGain() * 1.0001f) << amount;

        const auto m = test::magnitudes (x);
        const auto third = test::toDb (test::levelAt (m, 1320.0, rate) / test::levelAt (m, 440.0, rate));
        EXPECT_GT (third, -20.0) << amount;
    }

    // Amount 0 leaves the sine alone: no third harmonic above the window's floor.
    test::SynthRenderRig rig;
    // No amount is set here, so this also relies on a new synthesiser starting with saturation 0.
    rig.add<SineSynth>();
    rig.noteOn (69);
    const auto m = test::magnitudes (rig.renderLeft (length));
    EXPECT_LT (test::toDb (test::levelAt (m, 1320.0, rate) / test::levelAt (m, 440.0, rate)), -80.0);
}

TEST (SineSynth, AttributesStateAndDisplay)
{
    test::SynthRenderRig rig;
    auto& s = rig.add<SineSynth>();

    // Index 10 names no parameter: both getters answer -1, and the write below must be tolerated.
    EXPECT_FLOAT_EQ (s.getAttribute (10), -1.0f);
    EXPECT_FLOAT_EQ (s.getDefaultValue (10), -1.0f);
    EXPECT_FLOAT_EQ (s.getDefaultValue (SineSynth::CoarseFreqRatio), 1.0f);
    s.setAttribute (10, 5.0f, juce::dontSendNotification);
    // Rounding or flooring would give -2 here, so -1.7 tells truncation apart from both.
    s.setAttribute (SineSynth::OctaveTranspose, -1.7f, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (s.getAttribute (SineSynth::OctaveTranspose), -1.0f) << "truncated toward zero";

    // These values differ from the defaults, for example coarse 3 against 1, so a restore that
    // skipped a property would show up in the copy.
    s.setAttribute (SineSynth::UseFreqRatio, 1.0f, juce::dontSendNotification);
    s.setAttribute (SineSynth::CoarseFreqRatio, 3.0f, juce::dontSendNotification);
    s.setAttribute (SineSynth::SaturationAmount, 0.25f, juce::dontSendNotification);
    const auto stored = s.exportAsValueTree();

    auto& copy = rig.add<SineSynth> ("copy");
    copy.restoreFromValueTree (stored);
    for (int i = SineSynth::OctaveTranspose; i < SineSynth::numSineSynthParameters; ++i)
        EXPECT_FLOAT_EQ (copy.getAttribute (i), s.getAttribute (i)) << i;

    // A tree with only the base's properties restores every missing one as 0, the coarse ratio too.
    auto bare = stored.createCopy();
    // Removing from the deep copy leaves the stored tree intact. The copy synthesiser still holds
    // the values restored above, so the zeros checked below must come from the second restore.
    for (auto id : { "OctaveTranspose", "SemiTones", "UseFreqRatio", "CoarseFreqRatio", "FineFreqRatio", "SaturationAmount" })
        bare.removeProperty (id, nullptr);
    copy.restoreFromValueTree (bare);
    EXPECT_FLOAT_EQ (copy.getAttribute (SineSynth::CoarseFreqRatio), 0.0f);
    // The missing mode flag is restored as 0 too. In harmonic mode the coarse 0 would give a ratio
    // of 0.5 instead.
    EXPECT_DOUBLE_EQ (copy.getFrequencyRatio(), 1.0) << "musical mode with octave 0";

    // The display: one shaped period of 128 points, 0 at the start and 1 at a quarter.
    const float* table = nullptr;
    int count = 0;
    float normalise = 0.0f;
    // Full saturation is the hardest case for the points below: the curve keeps 0 and 1 in place,
    // so entry 32 of 128, a quarter period, still reads 1.
    s.setAttribute (SineSynth::SaturationAmount, 1.0f, juce::dontSendNotification);
    s.getWaveformValues (0, &table, count, normalise);
    ASSERT_NE (table, nullptr);
    EXPECT_EQ (count, 128);
    EXPECT_FLOAT_EQ (normalise, 1.0f);
    EXPECT_NEAR (table[0], 0.0f, 1e-6f);
    EXPECT_NEAR (table[32], 1.0f, 1e-5f);
    // The flag is cleared once the message loop delivers the update, so it has to be read before
    // that loop runs.
    EXPECT_TRUE (s.isUpdatePending()) << "a new saturation redraws the display";
}
} // namespace sineSynthTest
