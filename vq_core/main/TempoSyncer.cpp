#include "vq_core/main/TempoSyncer.h"

#include <cmath>

namespace ovra
{
namespace
{
struct TempoTable
{
    float factors[TempoSyncer::numTempos];

    TempoTable() noexcept
    {
        const float values[TempoSyncer::numTempos] = { 4.0f,
                                                       3.0f,
                                                       2.0f,
                                                       4.0f / 3.0f,
                                                       1.5f,
                                                       1.0f,
                                                       2.0f / 3.0f,
                                                       0.75f,
                                                       0.5f,
                                                       1.0f / 3.0f,
                                                       0.375f,
                                                       0.25f,
                                                       1.0f / 6.0f,
                                                       0.1875f,
                                                       0.125f,
                                                       1.0f / 12.0f,
                                                       0.09375f,
                                                       0.0625f,
                                                       1.0f / 24.0f };

        for (int i = 0; i < TempoSyncer::numTempos; ++i)
            factors[i] = values[i];
    }
};

const TempoTable& getTable() noexcept
{
    static const TempoTable table;
    return table;
}
} // namespace

void TempoSyncer::initTempoData() noexcept { juce::ignoreUnused (getTable()); }

float TempoSyncer::getTempoFactor (int tempoIndex) noexcept
{
    if (! juce::isPositiveAndBelow (tempoIndex, (int) numTempos))
        tempoIndex = Quarter;

    return getTable().factors[tempoIndex];
}

juce::StringArray TempoSyncer::getTempoNames()
{
    juce::StringArray names;

    for (int i = 0; i < numTempos; ++i)
        names.add (getTempoName (i));

    return names;
}

float TempoSyncer::getTempoInMilliSeconds (double bpm, int tempoIndex) noexcept
{
    if (! (bpm > 0.0))
        bpm = 120.0;

    return (float) (60.0 / bpm * 1000.0 * (double) getTempoFactor (tempoIndex));
}

int TempoSyncer::getTempoIndexForTime (double bpm, double timeMs) noexcept
{
    auto tempo = (float) bpm;
    const auto time = (float) timeMs;

    if (tempo == 0.0f)
        tempo = 120.0f;

    float bestDistance = 200000.0f;
    int bestIndex = -1;

    for (int i = 0; i < numTempos; ++i)
    {
        const float distance = std::abs (60.0f / tempo * getTable().factors[i] * 1000.0f - time);

        if (distance < bestDistance)
        {
            bestDistance = distance;
            bestIndex = i;
        }
    }

    return bestIndex < 0 ? (int) Quarter : bestIndex;
}

int getTempoInSamples (double bpm, double sampleRate) noexcept
{
    auto tempo = (float) bpm;

    if (tempo == 0.0f)
        tempo = 120.0f;

    const float samples = 60.0f / tempo * 1.0f * (float) sampleRate;
    return (int) samples;
}
} // namespace ovra
