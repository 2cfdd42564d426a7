/*
 * Holds five waveform tables in static storage and fills them in a single pass, guarded by a once
 * flag. The getters only hand out pointers and never trigger the fill, so a user calls
 * fillSharedRandomTable first; before that it would read zeros.
 */
#include "dsp/blocks/SharedWaveformTables.h"

#include <juce_core/juce_core.h>

#include <mutex>

namespace ovra
{

namespace
{
constexpr int n = SharedWaveformTables::tableSize;

float sineTable[n];
float triangleTable[n];
float sawTable[n];
float squareTable[n];
float randomTable[n];

std::once_flag filled;

void fillTables()
{
    juce::Random random;
    random.setSeedRandomly();
    float level = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        sineTable[i] = (float) (0.5 + 0.5 * std::cos (i * juce::MathConstants<double>::pi / 256.0));
        // Falls from 1 to 0 at entry 256, then climbs again: entry 128 is 0.5, entry 511 is 255 /
        // 256.
        triangleTable[i] = i < 256 ? 1.0f - (float) i / 256.0f : (float) i / 256.0f - 1.0f;
        sawTable[i] = (float) i / 512.0f;
        squareTable[i] = i < 256 ? 1.0f : 0.0f;

        // A new level is drawn at entries 0, 32, 64 and so on, and held in between.
        if (i % SharedWaveformTables::randomStepLength == 0)
            level = random.nextFloat();

        randomTable[i] = level;
    }
}
} // namespace

void fillSharedRandomTable()
{
    std::call_once (filled, fillTables);
}

const float* SharedWaveformTables::getSineTable() noexcept { return sineTable; }
const float* SharedWaveformTables::getTriangleTable() noexcept { return triangleTable; }
const float* SharedWaveformTables::getSawTable() noexcept { return sawTable; }
const float* SharedWaveformTables::getSquareTable() noexcept { return squareTable; }
const float* SharedWaveformTables::getRandomTable() noexcept { return randomTable; }

} // namespace ovra
