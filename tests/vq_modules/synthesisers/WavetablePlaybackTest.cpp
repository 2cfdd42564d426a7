/*
 * Renders wavetable sounds directly through WavetablePlayback and measures which tables are heard,
 * how loud and at what pitch. Samples become a WavetableData, start hands it to the playback with
 * a phase increment, and render steps through it, taking gains from a cache over a slider pack.
 * Most tests use tables made of single harmonics, so that the amplitude of a harmonic in the
 * output shows the share of its table.
 */
#include "vq_modules/synthesisers/wavetable/WavetableBank.h"
#include "vq_modules/synthesisers/wavetable/WavetableGainCache.h"
#include "vq_modules/synthesisers/wavetable/WavetablePlayback.h"

#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"
#include "tests/vq_modules/synthesisers/WavetableTestHelpers.h"
#include "vq_core/data/SliderPackData.h"

#include <gtest/gtest.h>

namespace ovra
{
namespace
{

// When the samples are turned down, the reason given by fromTree ends up in the failure message.
std::unique_ptr<WavetableData> makeSound (const std::vector<float>& samples, int amount, int note = 69)
{
    juce::String whyNot;
    auto d = WavetableData::fromTree (test::makeBankChild (samples, amount, note), whyNot);
    EXPECT_NE (d, nullptr) << whyNot;
    return d;
}

struct Playback : ::testing::Test
{
    Playback()
    {
        // Sliders that a test leaves alone stay at 1 and do not change the level; the slider 38
        // case below depends on it.
        gainTable.setDefaultValue (1.0);
        gainTable.setNumSliders (WavetableGainCache::numSliders);
    }

    /** One cycle (increment 1: the table itself) at a constant position. */
    std::vector<float> renderCycle (const WavetableData& sound, float position)
    {
        // Starting the voice and resetting the cache lets a test call this repeatedly without one
        // cycle affecting the next.
        playback.start (&sound, 1.0);
        gain.reset();
        std::vector<float> out ((size_t) sound.getSamplesPerTable());
        playback.render (out.data(), (int) out.size(), nullptr, nullptr, position, gain);
        return out;
    }

    /** Amplitude of harmonic h in one cycle. */
    static double amplitudeOf (const std::vector<float>& cycle, int h)
    {
        // Correlates the cycle with harmonic h. Over a whole cycle the other harmonics sum to zero
        // and the square of a sine sums to half the length, hence the factor 2 / size.
        double sum = 0.0;
        for (size_t i = 0; i < cycle.size(); ++i)
            sum += cycle[i] * test::harmonic (h, (int) i, (int) cycle.size());
        return 2.0 * sum / (double) cycle.size();
    }

    // Has to stay above gain, which is constructed from it; members are initialised in the order
    // of their declaration.
    SliderPackData gainTable { nullptr, nullptr };
    WavetableGainCache gain { gainTable };
    WavetablePlayback playback;
};

TEST_F (Playback, PositionCrossfadesNeighbouringTables)
{
    // Table j holds harmonic j + 1, so what plays shows which tables sound and how much.
    const auto sound = makeSound (test::makeTables (3, 256, [] (int j, int i) { return test::harmonic (j + 1, i, 256); }), 3);

    struct Case { float position; double h1, h2, h3; };
    // A position is scaled by the number of tables minus one: 0.25 x 2 = 0.5 lies midway between
    // the first two tables, so both sound at half level. Positions outside 0..1 are held at the
    // first or last table.
    for (const auto& c : { Case { 0.0f, 1, 0, 0 }, Case { 1.0f, 0, 0, 1 }, Case { 0.5f, 0, 1, 0 }, Case { 0.25f, 0.5, 0.5, 0 },
                           Case { -3.0f, 1, 0, 0 }, Case { 7.0f, 0, 0, 1 } })
    {
        const auto cycle = renderCycle (*sound, c.position);
        EXPECT_NEAR (amplitudeOf (cycle, 1), c.h1, 1.0e-4) << c.position;
        EXPECT_NEAR (amplitudeOf (cycle, 2), c.h2, 1.0e-4) << c.position;
        EXPECT_NEAR (amplitudeOf (cycle, 3), c.h3, 1.0e-4) << c.position;
    }

    // The display follows the table nearest to the position at the end of each cycle.
    renderCycle (*sound, 1.0f);
    EXPECT_EQ (playback.getDisplayTableIndex(), 2);
    std::vector<float> positions (256, 0.5f);
    std::vector<float> out (256);
    // The voice is not restarted here. At increment 1, 256 samples complete another cycle, which
    // the display needs in order to update. The per-sample positions win over the constant 0, and
    // 0.5 x 2 selects table 1.
    playback.render (out.data(), 256, nullptr, positions.data(), 0.0f, gain);
    EXPECT_EQ (playback.getDisplayTableIndex(), 1);
}

TEST_F (Playback, TablesKeepTheirLevelsAndTheLoudestPlaysAtFullScale)
{
    const auto sound = makeSound (test::makeTables (2, 256, [] (int j, int i) { return (j == 0 ? 0.5f : 1.0f) * test::harmonic (1, i, 256); }), 2);
    // Both tables are stored with a peak of 1, so the 0.5 comes from the ratio of the table's peak
    // to the loudest one.
    EXPECT_NEAR (amplitudeOf (renderCycle (*sound, 0.0f), 1), 0.5, 1.0e-4);
    EXPECT_NEAR (amplitudeOf (renderCycle (*sound, 1.0f), 1), 1.0, 1.0e-4);

    // Quiet banks are raised: peaks 0.1 and 0.2 play at 0.5 and 1.
    const auto quiet = makeSound (test::makeTables (2, 256, [] (int j, int i) { return (j == 0 ? 0.1f : 0.2f) * test::harmonic (1, i, 256); }), 2);
    EXPECT_NEAR (amplitudeOf (renderCycle (*quiet, 0.0f), 1), 0.5, 1.0e-4);

    // A single table ignores the position except for the gain table: sliders 0, 64 and 127.
    const auto single = makeSound (test::makeTables (1, 256, [] (int, int i) { return test::harmonic (1, i, 256); }), 1);
    gainTable.setValue (0, 0.2f);
    gainTable.setValue (64, 0.5f);
    gainTable.setValue (127, 0.8f);

    struct Case { float position; double level; int slider; };
    // The slider is the position times 127, rounded: 0.5 gives 63.5 and thus 64, 0.3 gives 38.1
    // and thus 38. Slider 38 was never set and plays at 1.
    for (const auto& c : { Case { 0.0f, 0.2, 0 }, Case { 0.5f, 0.5, 64 }, Case { 1.0f, 0.8, 127 }, Case { 0.3f, 1.0, 38 } })
    {
        EXPECT_NEAR (amplitudeOf (renderCycle (*single, c.position), 1), c.level, 1.0e-4) << c.position;
        EXPECT_EQ (gainTable.getDisplayedIndex(), c.slider);
    }
}

TEST_F (Playback, PlaysTheSoundsNoteAndStaysExactForHours)
{
    // Note 69, 2048 samples per table at 44.1 kHz.
    const auto sound = makeSound (test::makeTables (2, 2048, [] (int, int i) { return test::harmonic (1, i, 2048); }), 2);
    const auto increment = sound->computePhaseIncrement (44100.0);
    playback.start (sound.get(), increment);
    gain.reset();

    std::vector<float> out ((size_t) test::spectrumSize);
    // The phase carries over between blocks; a jump at a block edge would show up in the alias
    // level below.
    for (int start = 0; start < test::spectrumSize; start += 512)
        playback.render (out.data() + start, 512, nullptr, nullptr, 0.0f, gain);

    EXPECT_NEAR (test::peakFrequency (out, 44100.0), 440.0, 0.02);
    EXPECT_LT (test::worstAliasDb (out, 440.0, 44100.0), -70.0);

    // Note 127 for an hour: 2.6e10 table samples, past a 32-bit index.
    const auto high = makeSound (test::makeTables (1, 2048, [] (int, int i) { return test::harmonic (1, i, 2048); }), 1, 127);
    const auto fast = high->computePhaseIncrement (44100.0);
    playback.start (high.get(), fast);
    // The cast drops the last partial block, so the expected phase is computed from the blocks
    // really rendered and not from a full hour.
    const auto blocks = (long long) (44100.0 * 3600.0 / 512.0);
    std::vector<float> block (512);

    for (long long b = 0; b < blocks; ++b)
        playback.render (block.data(), 512, nullptr, nullptr, 0.0f, gain);

    const auto exact = std::fmod ((double) blocks * 512.0 * fast, 2048.0);
    ASSERT_LT (playback.getPhase(), 2048.0);
    // About 1.59e8 additions have gone into this phase, and their rounding errors together must
    // stay below a thousandth of a table sample.
    EXPECT_NEAR (playback.getPhase(), exact, 1.0e-3);

    playback.render (block.data(), 16, nullptr, nullptr, 0.0f, gain);
    for (int i = 0; i < 16; ++i)
        ASSERT_NEAR (block[(size_t) i], std::sin (2.0 * juce::MathConstants<double>::pi * (exact + i * fast) / 2048.0), 1.0e-4) << i;

    // Wild pitch values (a cycle and more per sample, negative, not a number) keep the phase in
    // the table.
    const float wild[] = { 5000.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, -0.25f, 1.0e9f, 1.0f };
    playback.render (block.data(), 7, wild, nullptr, 0.0f, gain);
    EXPECT_GE (playback.getPhase(), 0.0);
    EXPECT_LT (playback.getPhase(), 2048.0);
    // Written as a comparison inside ASSERT_TRUE because it is false for a NaN, so an output that
    // is not a number fails as well.
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE (std::abs (block[(size_t) i]) <= 1.0f) << i;

    // Without a sound the voice is silent.
    playback.start (nullptr, 1.0);
    // The block still holds samples from the render before, so zeros show that the buffer is
    // cleared and not just left alone.
    playback.render (block.data(), 512, nullptr, nullptr, 0.0f, gain);
    for (auto v : block)
        ASSERT_EQ (v, 0.0f);
}

} // namespace
} // namespace ovra
