#include "vq_modules/synthesisers/oscillators/SineVoiceCore.h"

#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"

#include <gtest/gtest.h>

#include <array>

namespace ovra
{
namespace sineVoiceCoreTest
{
constexpr double rate = 44100.0;

struct SineVoice
{
    std::vector<float> table = test::makeSineTable();
    double phase = 0.0;
    double increment = 0.0;

    void start (int note, double ratio, int startOffset = 0)
    {
        phase = SineVoiceCore::getStartPhase (startOffset);
        increment = SineVoiceCore::computePhaseIncrement (note, rate, ratio, 1.0);
    }

    std::vector<float> render (int count, const float* pitch = nullptr)
    {
        std::vector<float> out ((size_t) count);

        for (int start = 0; start < count; start += 512)
            SineVoiceCore::render (table.data(), phase, increment, pitch, out.data() + start, juce::jmin (512, count - start));

        return out;
    }
};

TEST (SineVoiceCore, FrequencyRatioOfBothModes)
{
    struct Case { bool harmonic; int octave, semis; float coarse, fine; double ratio; };
    const Case cases[] = {
        { false, 0, 0, 1.0f, 0.0f, 1.0 },   { false, -1, 12, 1.0f, 0.0f, 1.0 }, { false, 1, 0, 1.0f, 0.0f, 2.0 },
        { false, 0, 7, 1.0f, 0.0f, std::pow (2.0, 7.0 / 12.0) },
        { true, 0, 0, 1.0f, 0.0f, 1.0 },    { true, 0, 0, 3.0f, 0.0f, 3.0 },    { true, 0, 0, 0.0f, 0.0f, 0.5 },
        { true, 0, 0, -1.0f, 0.0f, 0.25 },  { true, 0, 0, 2.0f, 0.5f, 2.5 },    { true, 0, 0, 1.0f, 0.25f, 1.25 },
        { true, 0, 0, std::nanf (""), 0.5f, 1.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (SineVoiceCore::computeFrequencyRatio (c.harmonic, c.octave, c.semis, c.coarse, c.fine), c.ratio)
            << c.harmonic << " " << c.coarse << " " << c.fine;
}

TEST (SineVoiceCore, NotesPlayTheirFrequency)
{
    EXPECT_NEAR (SineVoiceCore::computePhaseIncrement (69, rate, 1.0, 1.0), 440.0 * 2048.0 / 44100.0, 1.0e-12);
    EXPECT_NEAR (SineVoiceCore::computePhaseIncrement (81, rate, 1.0, 1.0), 2 * 440.0 * 2048.0 / 44100.0, 1.0e-12);

    // Harmonic mode: coarse 0 halves, coarse 3 triples, coarse 2 with fine 0.5 is 2.5 times.
    struct Case { float coarse, fine; double hz; };
    for (const auto& c : { Case { 1.0f, 0.0f, 440.0 }, Case { 0.0f, 0.0f, 220.0 }, Case { 3.0f, 0.0f, 1320.0 },
                           Case { 2.0f, 0.5f, 1100.0 } })
    {
        SineVoice v;
        v.start (69, SineVoiceCore::computeFrequencyRatio (true, 0, 0, c.coarse, c.fine));
        const auto x = v.render (test::spectrumSize);
        EXPECT_NEAR (test::peakFrequency (x, rate), c.hz, 0.02) << c.coarse;

        // A pure sine: every other component at least 85 dB down (the window's floor is near -90).
        EXPECT_LT (test::worstAliasDb (x, c.hz, rate), -85.0);
    }

    // Per-sample pitch factors of 2 play an octave up.
    SineVoice v;
    v.start (69, 1.0);
    const std::vector<float> twice ((size_t) test::spectrumSize, 2.0f);
    std::vector<float> out ((size_t) test::spectrumSize);
    SineVoiceCore::render (v.table.data(), v.phase, v.increment, twice.data(), out.data(), test::spectrumSize);
    EXPECT_NEAR (test::peakFrequency (out, rate), 880.0, 0.02);

    // The note starts at its start offset in table entries.
    SineVoice offset;
    offset.start (69, 1.0, 512);
    EXPECT_NEAR (offset.render (1)[0], 1.0f, 1.0e-6f);
}

TEST (SineVoiceCore, NoteHeldForAnHourStaysExact)
{
    // Note 120 advances about 389 entries per sample: an hour takes the phase to 6e10 entries,
    // past any 32-bit index. The rendered phase must match the exact one.
    SineVoice v;
    v.start (120, 1.0);
    std::vector<float> block (512);
    const auto blocks = (long long) (rate * 3600.0 / 512.0);

    for (long long b = 0; b < blocks; ++b)
        SineVoiceCore::render (v.table.data(), v.phase, v.increment, nullptr, block.data(), 512);

    ASSERT_GE (v.phase, 0.0);
    ASSERT_LT (v.phase, 2048.0);

    const auto exact = std::fmod ((double) blocks * 512.0 * v.increment, 2048.0);
    EXPECT_NEAR (v.phase, exact, 1.0e-3);

    const auto last = v.render (64);
    for (int i = 0; i < 64; ++i)
        ASSERT_NEAR (last[(size_t) i], std::sin ((exact + i * v.increment) * juce::MathConstants<double>::pi / 1024.0), 2.0e-5) << i;
}

TEST (SineShaper, ShapesWithASafeAmount)
{
    const std::array<float, 6> input { -1.0f, -0.5f, 0.0f, 0.25f, 0.5f, 1.0f };

    // Amount 0 leaves the samples untouched.
    auto x = input;
    SineShaper::process (x.data(), (int) x.size(), 0.0f);
    EXPECT_EQ (x, input);

    // (1 + k) x / (1 + k |x|) with k = 2a / (1 - a); exactly 1 plays as 0.99 (k = 198).
    struct Case { float amount, k; };
    for (const auto& c : { Case { 0.5f, 2.0f }, Case { 0.9f, 18.0f }, Case { 1.0f, 198.0f } })
    {
        x = input;
        SineShaper::process (x.data(), (int) x.size(), c.amount);

        for (size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR (x[i], (1 + c.k) * input[i] / (1 + c.k * std::abs (input[i])), 1.0e-4f) << c.amount;
    }

    // Above 1 the raw coefficient would put a zero in the denominator within |x| <= 1; negative
    // amounts below -1/3 would too. They stay finite and in range.
    for (float amount : { 1.5f, 2.0f, 3.0f, 100.0f, -0.5f, -1.0f, -3.0f })
    {
        std::vector<float> sweep (2001);
        for (size_t i = 0; i < sweep.size(); ++i)
            sweep[i] = -1.0f + (float) i / 1000.0f;

        SineShaper::process (sweep.data(), (int) sweep.size(), amount);

        for (auto v : sweep)
        {
            ASSERT_TRUE (std::isfinite (v)) << amount;
            ASSERT_LE (std::abs (v), 1.0f + 1.0e-5f) << amount;
        }
    }

    EXPECT_NEAR (SineShaper::getCoefficient (SineShaper::getDisplayAmount (1.0f)), 1998.0f, 0.1f);
}

TEST (SineShaper, DisplayShowsOneShapedPeriod)
{
    float table[SineShaper::displaySize];

    for (float amount : { 0.0f, 0.3f, 1.0f, 5.0f })
    {
        SineShaper::fillDisplayTable (table, SineShaper::getCoefficient (SineShaper::getDisplayAmount (amount)));
        EXPECT_NEAR (table[0], 0.0f, 1.0e-6f) << amount;
        EXPECT_NEAR (table[32], 1.0f, 1.0e-5f) << amount;
        EXPECT_NEAR (table[96], -1.0f, 1.0e-5f) << amount;

        for (auto v : table)
            ASSERT_TRUE (std::isfinite (v));
    }

    SineShaper::fillDisplayTable (table, 0.0f);
    EXPECT_NEAR (table[16], std::sin (juce::MathConstants<float>::pi / 4.0f), 1.0e-6f);
}

} // namespace sineVoiceCoreTest
} // namespace ovra
