/*
 * Checks the voice arithmetic of WaveVoiceCore without a synthesiser around it: frequency factors,
 * pitch input, hard sync, pan gains and mixing. Rendering has two stages. renderOscillators writes
 * oscillator 1 to the left buffer and oscillator 2 to the right, and mix then turns these two
 * signals into a stereo pair. Most tests look at the raw buffers of the first stage, so that each
 * oscillator can be measured alone.
 */
#include "vq_modules/synthesisers/oscillators/WaveVoiceCore.h"

#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"

#include <gtest/gtest.h>

namespace ovra
{
namespace waveVoiceCoreTest
{
constexpr double rate = 44100.0;
constexpr int n = test::spectrumSize;

// Two oscillators of one shape on note 69 (440 Hz), the second multiplied by factor2, with buffers
// for one whole FFT length.
struct WaveVoice
{
    WaveVoice (int shape, double factor2)
    {
        osc1.shape = osc2.shape = shape;
        const auto f = WaveVoiceCore::computeNoteFrequency (69, 1.0);
        WaveVoiceCore::startOscillator (osc1, f, 1.0);
        WaveVoiceCore::startOscillator (osc2, f, factor2);
    }

    // Runs 65536 / 512 = 128 blocks, with the oscillators carrying their phase from one to the
    // next. The same pitch goes to every block, so pitch.values would be read from its start again
    // each time; use this for constant factors only.
    void render (bool osc2Active, bool hardSync, const WaveVoiceCore::Pitch& pitch = {})
    {
        for (int start = 0; start < n; start += 512)
            WaveVoiceCore::renderOscillators (osc1, osc2, osc2Active, hardSync, pitch, left.data() + start,
                                              right.data() + start, 512);
    }

    PolyBlepOscillator osc1 { rate, 440.0 }, osc2 { rate, 440.0 };
    std::vector<float> left = std::vector<float> ((size_t) n), right = std::vector<float> ((size_t) n);
};

TEST (WaveVoiceCore, SecondOscillatorAnOctaveAnd1200CentsUpPlaysFourTimesTheNote)
{
    // One octave and 1200 cents: 2 x 2^(1200 / 1200) = 4.
    const auto factor = WaveVoiceCore::computeFrequencyFactor (1, 1200.0f);
    EXPECT_DOUBLE_EQ (factor, 4.0);

    WaveVoice v (PolyBlepOscillator::Sine, factor);
    v.render (true, false);
    EXPECT_NEAR (test::peakFrequency (v.left, rate), 440.0, 0.02);
    EXPECT_NEAR (test::peakFrequency (v.right, rate), 1760.0, 0.02);

    // Mix 0.5 and centred pans: each channel carries 0.5 * (osc1 + osc2), with peaks at both.
    auto s0 = v.left, s1 = v.right;
    std::vector<float> left ((size_t) n), right ((size_t) n);
    // The null pointer means there are no per-sample mix values, so the constant 0.5 applies. The
    // inputs are copies because mix may write to the buffers it gets, and the raw signals are
    // needed for the comparison below.
    WaveVoiceCore::mix (s0.data(), s1.data(), nullptr, 0.5f, 0.0f, 0.0f, left.data(), right.data(), n);

    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_FLOAT_EQ (left[i], 0.5f * (v.left[i] + v.right[i]));
        // Exact equality is intended: with both pans centred, the two channels must not differ
        // even by rounding.
        ASSERT_EQ (left[i], right[i]);
    }

    const auto m = test::magnitudes (left);
    EXPECT_NEAR (test::toDb (test::levelAt (m, 1760.0, rate) / test::levelAt (m, 440.0, rate)), 0.0, 0.1);

    // Without oscillator 2 both channels are oscillator 1.
    WaveVoice single (PolyBlepOscillator::Sawtooth, factor);
    single.render (false, false);
    EXPECT_EQ (single.left, single.right);
    EXPECT_NEAR (test::peakFrequency (single.left, rate), 440.0, 0.02);
}

TEST (WaveVoiceCore, PitchValuesDriveBothOscillatorsAndOscillatorTwoKeepsItsOwn)
{
    // Per-sample pitch of 1.5 with a constant factor 2 on oscillator 2: 660 and 1320 Hz.
    const std::vector<float> vibrato ((size_t) n, 1.5f);
    // The voice's own factor is 1, so the octave on oscillator 2 can only come from osc2Constant.
    WaveVoice v (PolyBlepOscillator::Sine, 1.0);
    WaveVoiceCore::Pitch pitch;
    pitch.values = vibrato.data();
    pitch.osc2Constant = 2.0f;

    for (int start = 0; start < n; start += 512)
    {
        auto p = pitch;
        // Each block needs the pitch values that belong to its samples, so the pointer moves on
        // with the output.
        p.values += start;
        WaveVoiceCore::renderOscillators (v.osc1, v.osc2, true, false, p, v.left.data() + start, v.right.data() + start, 512);
    }

    EXPECT_NEAR (test::peakFrequency (v.left, rate), 660.0, 0.02);
    EXPECT_NEAR (test::peakFrequency (v.right, rate), 1320.0, 0.02);

    // A constant voice pitch factor alone.
    WaveVoice octave (PolyBlepOscillator::Sine, 1.0);
    WaveVoiceCore::Pitch up;
    up.factor = 2.0f;
    octave.render (true, false, up);
    EXPECT_NEAR (test::peakFrequency (octave.right, rate), 880.0, 0.02);

    // A new sample rate keeps the frequency in Hz.
    PolyBlepOscillator osc (44100.0, 440.0);
    WaveVoiceCore::changeSampleRate (osc, 96000.0);
    // Increments are in cycles per sample: 440 / 44100 has to become 440 / 96000. Both fields are
    // checked, because rescaling just one would leave the oscillator with two different pitches.
    EXPECT_DOUBLE_EQ (osc.baseIncrement * 96000.0, 440.0);
    EXPECT_DOUBLE_EQ (osc.increment * 96000.0, 440.0);
}

TEST (WaveVoiceCore, HardSyncRestartsOscillatorTwoAtEveryCycleOfOscillatorOne)
{
    // With the factor 2.7 oscillator 2 is in mid-cycle when oscillator 1 wraps. A whole factor
    // would bring it to its start there even without sync.
    WaveVoice v (PolyBlepOscillator::Sawtooth, 2.7);
    float l, r;
    int wraps = 0;

    for (int i = 0; i < 2000; ++i)
    {
        const auto before = v.osc1.phase;
        // One sample per call, so that both phases can be read after every single step.
        WaveVoiceCore::renderOscillators (v.osc1, v.osc2, true, true, {}, &l, &r, 1);

        // The phase only grows within a cycle, so a smaller value means that a new cycle has
        // begun.
        if (v.osc1.phase < before)
        {
            ++wraps;
            ASSERT_EQ (v.osc2.phase, 0.0) << i;
        }
        else
        {
            ASSERT_GT (v.osc2.phase, 0.0) << i;
        }
    }

    // 2000 x 440 / 44100 = 19.95 cycles, so the twentieth wrap is not reached.
    EXPECT_EQ (wraps, 19); // 2000 samples at 440 Hz
}

TEST (WaveVoiceCore, MixAndPans)
{
    struct Case { float pan, left, right; };
    const auto s = juce::MathConstants<float>::sqrt2;
    // The gains are sqrt 2 times cosine and sine of (pan / 100 + 1) x pi / 4. Pan 50 gives 0.375
    // pi and the gains 0.541 and 1.307; their squares add up to 2, as they do at any position. A
    // pan of 250 is treated as 100.
    for (const auto& c : { Case { 0.0f, 1.0f, 1.0f }, Case { 100.0f, 0.0f, s }, Case { -100.0f, s, 0.0f },
                           Case { 250.0f, 0.0f, s }, Case { 50.0f, s * std::cos (0.375f * juce::MathConstants<float>::pi),
                                                                 s * std::sin (0.375f * juce::MathConstants<float>::pi) } })
    {
        float l, r;
        WaveVoiceCore::getPanGains (c.pan, l, r);
        EXPECT_NEAR (l, c.left, 1.0e-6f) << c.pan;
        EXPECT_NEAR (r, c.right, 1.0e-6f) << c.pan;
    }

    // Per-sample mix values: 0 gives oscillator 1, 1 oscillator 2; the values become 1 - m.
    std::vector<float> s0 { 1.0f, 1.0f, 1.0f }, s1 { 2.0f, 2.0f, 2.0f }, m { 0.0f, 1.0f, 0.25f };
    std::vector<float> left (3), right (3);
    // The constant 0.9 must have no effect when per-sample values are given.
    WaveVoiceCore::mix (s0.data(), s1.data(), m.data(), 0.9f, 100.0f, 0.0f, left.data(), right.data(), 3);

    // The mix buffer is overwritten with oscillator 1's share, so a caller cannot use its values
    // again afterwards.
    EXPECT_EQ (m, (std::vector<float> { 1.0f, 0.0f, 0.75f }));
    const float expectedLeft[] = { 0.0f, 2.0f, 0.5f };                   // osc 1 panned hard right
    // Third sample: oscillator 1 adds 0.75 x 1 x sqrt 2 on the right and nothing on the left, and
    // oscillator 2 adds 0.25 x 2 = 0.5 to both.
    const float expectedRight[] = { s, 2.0f, 0.75f * s + 0.5f };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR (left[(size_t) i], expectedLeft[i], 1.0e-6f) << i;
        EXPECT_NEAR (right[(size_t) i], expectedRight[i], 1.0e-6f) << i;
    }
}

} // namespace waveVoiceCoreTest
} // namespace ovra
