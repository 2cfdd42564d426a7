#pragma once

// The convolution benchmarks' peer: juce::dsp::Convolution in each of its non-uniform
// configurations (a head of 512, 1024, 2048 or 4096 samples), every one timed beside ours in the
// same rounds, so the comparison is with whichever is JUCE's best for the block size and impulse.
//
// Block times are wall time per block (steady clock): the thread's CPU clock costs about 2 us a
// read on this machine, as much as a small block itself. The sides alternate round after round
// in a rotating order; each round gives a mean and a 99th percentile per side, and the figures
// are the medians over the rounds.

#include "bench/support/PeerComparison.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace ovra::bench
{
/** A stereo impulse of decaying noise, different per channel. */
inline juce::AudioBuffer<float> makeDecayingImpulse (int length)
{
    juce::AudioBuffer<float> ir (2, length);

    for (int c = 0; c < 2; ++c)
    {
        juce::Random r (c + 1);

        for (int i = 0; i < length; ++i)
            ir.setSample (c, i, (r.nextFloat() * 2.0f - 1.0f) * std::exp (-4.0f * (float) i / (float) length));
    }

    return ir;
}

/** The heads of the non-uniform configurations tried. */
inline const std::vector<int>& juceConvolutionHeads()
{
    static const std::vector<int> heads { 512, 1024, 2048, 4096 };
    return heads;
}

/** juce::dsp::Convolution, non-uniform with one head size, its impulse loaded (and the crossfade
    to it finished) before anything is timed: its loading thread is idle while the rounds run. */
class JuceConvolutionPeer
{
public:
    JuceConvolutionPeer (int headSize, int blockSize, double sampleRate, const juce::AudioBuffer<float>& impulse,
                         juce::dsp::ConvolutionMessageQueue& queue, const char* program)
        : head (headSize), convolution (juce::dsp::Convolution::NonUniform { headSize }, queue)
    {
        convolution.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
        juce::AudioBuffer<float> copy (impulse);
        convolution.loadImpulseResponse (std::move (copy), sampleRate, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

        juce::AudioBuffer<float> block (2, blockSize);
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;

        while (convolution.getCurrentIRSize() != impulse.getNumSamples())
        {
            block.clear();
            process (block);
            juce::Thread::sleep (1);

            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                failLoudly (program, "juce::dsp::Convolution did not load the impulse");
        }

        // The switch to a new impulse crossfades over a while: well past it before timing.
        for (int i = 0; i < (int) sampleRate / blockSize; ++i)
        {
            block.clear();
            process (block);
        }
    }

    void process (juce::AudioBuffer<float>& block)
    {
        juce::dsp::AudioBlock<float> audio (block);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
    }

    const int head;

private:
    juce::dsp::Convolution convolution;
};

struct BlockFigures
{
    double mean = 0.0, p99 = 0.0;
};

/** The mean and the 99th percentile of per-block times. */
inline BlockFigures blockFigures (std::vector<double> times)
{
    BlockFigures f;

    if (times.empty())
        return f;

    for (auto t : times)
        f.mean += t;

    f.mean /= (double) times.size();
    const auto rank = std::min (times.size() - 1, (size_t) std::ceil (0.99 * (double) times.size()) - 1);
    std::nth_element (times.begin(), times.begin() + (std::ptrdiff_t) rank, times.end());
    f.p99 = times[rank];
    return f;
}

/** Runs every side for blocksPerRound blocks of noise per round, the order rotating every round;
    the medians over the rounds of each side's mean and 99th percentile. */
inline std::vector<BlockFigures> timeSidesInRounds (const std::vector<std::function<void (juce::AudioBuffer<float>&)>>& sides,
                                                     int blockSize, int blocksPerRound)
{
    const juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> noise (2, 1 << 16), block (2, blockSize);

    for (int c = 0; c < 2; ++c)
    {
        juce::Random r (c + 9);

        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, r.nextFloat() * 0.5f - 0.25f);
    }

    std::vector<std::vector<double>> means (sides.size()), p99s (sides.size());
    std::vector<double> times ((size_t) blocksPerRound);
    int position = 0;

    for (int r = 0; r < rounds(); ++r)
    {
        for (size_t k = 0; k < sides.size(); ++k)
        {
            const size_t s = (k + (size_t) r) % sides.size();

            for (int b = 0; b < blocksPerRound; ++b)
            {
                if (position + blockSize > noise.getNumSamples())
                    position = 0;

                for (int c = 0; c < 2; ++c)
                    block.copyFrom (c, 0, noise, c, position, blockSize);

                position += blockSize;
                const auto t0 = std::chrono::steady_clock::now();
                sides[s] (block);
                times[(size_t) b] = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
            }

            const auto f = blockFigures (times);
            means[s].push_back (f.mean);
            p99s[s].push_back (f.p99);
        }
    }

    std::vector<BlockFigures> result;

    for (size_t s = 0; s < sides.size(); ++s)
        result.push_back ({ median (means[s]), median (p99s[s]) });

    return result;
}

/** One case: ours and every JUCE head, with the best of JUCE by mean and by 99th percentile. */
struct ConvolutionCase
{
    juce::String name;
    BlockFigures ours;
    std::vector<BlockFigures> juce; // in the order of juceConvolutionHeads

    size_t bestBy (double BlockFigures::*figure) const
    {
        size_t best = 0;

        for (size_t i = 1; i < juce.size(); ++i)
            if (juce[i].*figure < juce[best].*figure)
                best = i;

        return best;
    }
};

inline void printJuceConfiguration()
{
    std::printf ("Peer: juce::dsp::Convolution, NonUniform { head } with head 512, 1024, 2048 and 4096, all timed in every "
                 "round. JUCE convolves the first head samples in partitions of the host block inside every block and the "
                 "rest in head-size partitions, all of them in the one block that completes a head: a larger head moves that "
                 "spike to fewer blocks (below 1%% of them once head / block > 100) but makes every block's head dearer, "
                 "so the best head depends on the block size and the impulse; the best by mean and the best by 99th "
                 "percentile are taken separately from the four measured. Impulses are loaded and JUCE's crossfade to them finished before timing, so its loading thread is idle.\n");
}

inline void printConvolutionCase (const ConvolutionCase& c, double meanGoal, double p99Goal)
{
    const auto& heads = juceConvolutionHeads();
    juce::String all;

    for (size_t i = 0; i < c.juce.size(); ++i)
        all << " " << heads[i] << ": " << juce::String (c.juce[i].mean * 1.0e6, 2) << "/" << juce::String (c.juce[i].p99 * 1.0e6, 2);

    const size_t bm = c.bestBy (&BlockFigures::mean), bp = c.bestBy (&BlockFigures::p99);
    const double meanRatio = c.ours.mean / c.juce[bm].mean, p99Ratio = c.ours.p99 / c.juce[bp].p99;

    std::printf ("RATIO convolution %s | ours mean %7.2f us p99 %7.2f us | JUCE best mean %7.2f us (head %d) best p99 %7.2f us "
                 "(head %d) | mean ratio %5.2f (goal <= %.2f) p99 ratio %5.2f (goal <= %.2f) %s | JUCE mean/p99 us by head:%s\n",
                 c.name.toRawUTF8(), c.ours.mean * 1.0e6, c.ours.p99 * 1.0e6, c.juce[bm].mean * 1.0e6, heads[bm], c.juce[bp].p99 * 1.0e6,
                 heads[bp], meanRatio, meanGoal, p99Ratio, p99Goal, meanRatio <= meanGoal && p99Ratio <= p99Goal ? "met" : "MISSED",
                 all.toRawUTF8());
}
} // namespace ovra::bench
