// The convolver (two channels, background thread off: everything on the audio thread) beside
// juce::dsp::Convolution in each of its non-uniform configurations, at host blocks of 16, 32 and
// 64 samples with 1 s, 5 s and 10 s stereo impulses at 44.1 kHz. Ours takes the head and tail
// block sizes the convolution reverb gives it (head = block size, tail = 8192 here). Goal: a mean
// block time of at most 0.9x and a 99th percentile of at most 1.0x JUCE's best.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds (default 7)

#include "bench/support/ConvolutionPeers.h"
#include "dsp/convolution/MultithreadedConvolver.h"

#include <benchmark/benchmark.h>

namespace ConvolverBench
{
using namespace ovra::bench;

constexpr double sampleRate = 44100.0;
constexpr double meanGoal = 0.9, p99Goal = 1.0;

ConvolutionCase compare (int blockSize, double seconds)
{
    const int length = (int) (seconds * sampleRate);
    const auto ir = makeDecayingImpulse (length);

    // The block sizes the convolution reverb chooses for this engine block and impulse.
    const size_t head = fftconvolver::FFTConvolver::nextPowerOfTwo ((size_t) blockSize);
    const size_t tail = std::min ((size_t) 8192, fftconvolver::FFTConvolver::nextPowerOfTwo ((size_t) length - head));

    ovra::MultithreadedConvolver left (0), right (0);

    if (! left.init (head, tail, ir.getReadPointer (0), (size_t) length) || ! right.init (head, tail, ir.getReadPointer (1), (size_t) length))
        failLoudly ("dsp_bench", "the convolver refused the impulse");

    juce::dsp::ConvolutionMessageQueue queue;
    std::vector<std::unique_ptr<JuceConvolutionPeer>> peers;

    for (int h : juceConvolutionHeads())
        peers.push_back (std::make_unique<JuceConvolutionPeer> (h, blockSize, sampleRate, ir, queue, "dsp_bench"));

    std::vector<std::function<void (juce::AudioBuffer<float>&)>> sides;
    sides.push_back ([&] (juce::AudioBuffer<float>& block) {
        left.process (block.getReadPointer (0), block.getWritePointer (0), (size_t) blockSize);
        right.process (block.getReadPointer (1), block.getWritePointer (1), (size_t) blockSize);
    });

    for (auto& p : peers)
        sides.push_back ([peer = p.get()] (juce::AudioBuffer<float>& block) { peer->process (block); });

    const auto figures = timeSidesInRounds (sides, blockSize, (int) (2.0 * sampleRate) / blockSize);

    ConvolutionCase c;
    c.name << juce::String (blockSize).paddedLeft (' ', 3) << " samples " << juce::String (seconds, 0).paddedLeft (' ', 2) << " s";
    c.ours = figures.front();
    c.juce.assign (figures.begin() + 1, figures.end());
    return c;
}

void Convolution (benchmark::State& state)
{
    std::vector<ConvolutionCase> cases;

    for (auto _ : state)
        for (int blockSize : { 16, 32, 64 })
            for (double seconds : { 1.0, 5.0, 10.0 })
                cases.push_back (compare (blockSize, seconds));

    std::printf ("\nConvolution of stereo impulses at 44.1 kHz (two channels), wall time per block, medians of %d rounds of 2 s "
                 "of audio per side; ours with the background thread off\n",
                 rounds());
    printJuceConfiguration();

    for (const auto& c : cases)
        printConvolutionCase (c, meanGoal, p99Goal);

    std::fflush (stdout);
}

BENCHMARK (Convolution)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace ConvolverBench
