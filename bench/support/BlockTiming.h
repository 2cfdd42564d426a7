#pragma once

// The block loop that the node benchmarks time on both sides of a comparison, and the end they
// share: the benchmark's iteration time and its "ratio" counter. Keeping one loop keeps the two
// sides' timed work alike: whatever is done before each block (a refill, a parameter turn) is
// inside the timed part for both.

#include "bench/support/PeerComparison.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ovra::bench
{
/** CPU seconds per block of side.render (block) over that many blocks in a row, denormals
    flushed; beforeEach (block, i) runs before the i-th block, inside the timed part. */
template <class Side, class BeforeEach>
double secondsPerBlock (Side& side, juce::AudioSampleBuffer& block, int blocks, BeforeEach&& beforeEach)
{
    const juce::ScopedNoDenormals noDenormals;
    const double t0 = threadSeconds();

    for (int i = 0; i < blocks; ++i)
    {
        beforeEach (block, i);
        side.render (block);
    }

    return (threadSeconds() - t0) / blocks;
}

/** The same with the block rendered in place, never refilled. */
template <class Side>
double secondsPerBlock (Side& side, juce::AudioSampleBuffer& block, int blocks)
{
    return secondsPerBlock (side, block, blocks, [] (juce::AudioSampleBuffer&, int) {});
}

/** The same with the block refilled from source before each render (a node that overwrites or
    settles its block then meets the same input every time). */
template <class Side>
double secondsPerCopiedBlock (Side& side, juce::AudioSampleBuffer& block, int blocks, const juce::AudioSampleBuffer& source)
{
    return secondsPerBlock (side, block, blocks,
                            [&source] (juce::AudioSampleBuffer& b, int)
                            {
                                for (int c = 0; c < b.getNumChannels(); ++c)
                                    b.copyFrom (c, 0, source, c, 0, b.getNumSamples());
                            });
}

/** The same with the sources taken in turn, so that the node meets changing input. */
template <class Side>
double secondsPerCopiedBlock (Side& side, juce::AudioSampleBuffer& block, int blocks, const std::vector<juce::AudioSampleBuffer>& sources)
{
    return secondsPerBlock (side, block, blocks,
                            [&sources] (juce::AudioSampleBuffer& b, int i)
                            {
                                const auto& source = sources[(size_t) i % sources.size()];

                                for (int c = 0; c < b.getNumChannels(); ++c)
                                    juce::FloatVectorOperations::copy (b.getWritePointer (c), source.getReadPointer (c), b.getNumSamples());
                            });
}

/** The check before the timing: the largest sample difference between the two sides over that
    many blocks, each side's block filled alike by fill (block, position) before it renders, and
    position a block further each time (the timing goes on from where the check ended). A NaN or
    an infinity on either side gives an infinity here, which every tolerance refuses. */
template <class Ours, class Peer, class Fill>
float worstDifference (Ours& ours, Peer& peer, juce::AudioSampleBuffer& a, juce::AudioSampleBuffer& b, int blocks, int blockSize,
                       juce::int64& position, Fill&& fill)
{
    float worst = 0.0f;

    for (int i = 0; i < blocks; ++i)
    {
        fill (a, position);
        fill (b, position);
        ours.render (a);
        peer.render (b);
        position += blockSize;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int s = 0; s < blockSize; ++s)
            {
                const float d = std::abs (a.getSample (c, s) - b.getSample (c, s));

                if (! (d <= worst))
                    worst = std::isnan (d) ? std::numeric_limits<float>::infinity() : d;
            }
    }

    return worst;
}

/** ours / peer, 0 without a peer, also kept as the benchmark's "ratio" counter. */
inline double ratioCounter (benchmark::State& state, const Medians& m)
{
    const double ratio = m.peer > 0.0 ? m.ours / m.peer : 0.0;
    state.counters["ratio"] = ratio;
    return ratio;
}

/** Alternates the two measurements within the benchmark's loop; the iteration time is the
    whole measurement of our side. */
inline Medians alternateEachIteration (benchmark::State& state, int blocksPerMeasurement, const std::function<double()>& ours,
                                       const std::function<double()>& peer)
{
    Medians m;

    for (auto _ : state)
    {
        m = alternate (ours, peer);
        state.SetIterationTime (m.ours * blocksPerMeasurement);
    }

    return m;
}

/** For medians measured before the benchmark's loop (on another thread, say): the iteration
    time as above, and the ratio as ratioCounter. */
inline double iterationTimeAndRatio (benchmark::State& state, const Medians& m, int blocksPerMeasurement)
{
    for (auto _ : state)
        state.SetIterationTime (m.ours * blocksPerMeasurement);

    return ratioCounter (state, m);
}
} // namespace ovra::bench
