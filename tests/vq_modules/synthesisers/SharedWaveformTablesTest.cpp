/*
 * Checks the display tables shared by the synthesisers and the lookup that pairs a waveform number
 * with an oscillator shape and one of those tables. The random table has to be filled before its
 * levels are read, and a second fill must not change it. The lookup is compared by table address,
 * not by content.
 */
#include "dsp/blocks/SharedWaveformTables.h"
#include "vq_modules/synthesisers/oscillators/WaveSynthWaveforms.h"

#include <gtest/gtest.h>

#include <set>

namespace ovra
{
namespace
{
using T = SharedWaveformTables;

TEST (SharedWaveformTables, HoldTheFourShapesAndSixteenRandomLevels)
{
    fillSharedRandomTable();
    const auto* random = T::getRandomTable();
    const std::vector<float> before (random, random + T::tableSize);
    fillSharedRandomTable(); // later calls keep the tables
    EXPECT_EQ (std::vector<float> (random, random + T::tableSize), before);

    struct Entry { const float* table; int index; float value; };
    // The tables are unipolar, 0 .. 1. Sine and triangle start at their top and reach 0 at index
    // 256; the triangle's last entry is 511/256 - 1, about 0.996.
    const Entry entries[] = {
        { T::getSineTable(), 0, 1.0f },       { T::getSineTable(), 128, 0.5f },    { T::getSineTable(), 256, 0.0f },
        { T::getTriangleTable(), 0, 1.0f },   { T::getTriangleTable(), 128, 0.5f }, { T::getTriangleTable(), 256, 0.0f },
        { T::getTriangleTable(), 511, 511.0f / 256.0f - 1.0f },
        { T::getSawTable(), 0, 0.0f },        { T::getSawTable(), 256, 0.5f },     { T::getSawTable(), 511, 511.0f / 512.0f },
        { T::getSquareTable(), 0, 1.0f },     { T::getSquareTable(), 255, 1.0f },  { T::getSquareTable(), 256, 0.0f },
    };

    for (const auto& e : entries)
        EXPECT_NEAR (e.table[e.index], e.value, 1.0e-6f) << e.index;

    std::set<float> levels;

    for (int i = 0; i < T::tableSize; ++i)
    {
        ASSERT_GE (random[i], 0.0f);
        ASSERT_LT (random[i], 1.0f);
        // i - i % randomStepLength is the first index of the step that holds i, so each step must
        // be one flat level.
        ASSERT_EQ (random[i], random[i - i % T::randomStepLength]);
        levels.insert (random[i]);
    }

    EXPECT_GT (levels.size(), 8u); // sixteen draws, practically never many equal
}

TEST (WaveSynthWaveform, MapsValuesOneToNineAndNothingElse)
{
    fillSharedRandomTable();
    using S = PolyBlepOscillator;
    // Indexed by value - 1. Shapes without a table of their own borrow one, such as the triangular
    // pulse with the triangle's.
    const WaveSynthWaveform expected[] = {
        { S::Sine, T::getSineTable() },           { S::Triangle, T::getTriangleTable() },
        { S::Sawtooth, T::getSawTable() },        { S::Rectangle, T::getSquareTable() },
        { S::WhiteNoise, T::getRandomTable() },   { S::TriangularPulse, T::getTriangleTable() },
        { S::ModifiedSquare, T::getSquareTable() }, { S::FixedTrapezoid, T::getSawTable() },
        { S::VariableTrapezoid, T::getSawTable() },
    };

    for (int value = 1; value <= 9; ++value)
    {
        // The starting values match no expected entry, so a lookup that returned true without
        // writing would be noticed.
        WaveSynthWaveform w { -1, nullptr };
        ASSERT_TRUE (WaveSynthWaveform::lookup (value, w));
        EXPECT_EQ (w.shape, expected[value - 1].shape);
        EXPECT_EQ (w.displayTable, expected[value - 1].displayTable);
    }

    for (int value : { 0, -1, 10 })
    {
        // 42 is a marker: a failed lookup must leave the caller's shape as it was.
        WaveSynthWaveform w { 42, nullptr };
        EXPECT_FALSE (WaveSynthWaveform::lookup (value, w));
        EXPECT_EQ (w.shape, 42);
    }
}

} // namespace
} // namespace ovra
