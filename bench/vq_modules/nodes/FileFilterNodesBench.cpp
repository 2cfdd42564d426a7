// The FIR and convolution nodes' cost, each in a network of a real script processor that loads
// its file from the audio-file folder, rendered through the network's audio entry.
//
// FIR: a stereo file of 128 taps on stereo blocks of 64 and 512 samples at 44.1 kHz, beside a
// hand-written direct-form loop (one circular history per channel) and juce::dsp::FIR::Filter
// alone (one per channel on the same coefficients); the sides alternate round after round, CPU
// time per block, medians of the rounds.
//
// Convolution: a 2 s stereo impulse at 512 samples / 44.1 kHz and at 128 samples / 48 kHz,
// beside juce::dsp::Convolution (its best of four heads) and two bare MultithreadedConvolvers
// initialised with the same block sizes; wall time per block, the mean and the worst block of
// each round, medians of the rounds.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds (default 7)

#include "bench/support/ConvolutionPeers.h"
#include "bench/support/PeerConfiguration.h"
#include "bench/support/ScopedBenchHome.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include "scripting/processors/JavascriptMidiProcessor.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/filters/ConvolutionNode.h"
#include "vq_modules/nodes/filters/FirNode.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace FileFilterNodesBench
{
using namespace vennet;

constexpr const char* program = "vq_modules_bench";
constexpr int taps = 128;

/** A script processor holding the node's network in a main controller of its own. */
struct NodeSide
{
    // The file reference is set last, when the node already sits in a prepared network, and the
    // constructor returns only once the node's current buffer carries that reference. A render
    // therefore never times a node that is still waiting for its file.
    NodeSide (const char* path, double sampleRate, int blockSize, const juce::String& fileReference)
    {
        holder = new ovra::JavascriptMidiProcessor (&mc, "Script");
        holder->setOwnerSynth (mc.synth);
        mc.synth->getMidiProcessorChain()->getHandler()->add (holder, nullptr);
        mc.prepareToPlay (sampleRate, blockSize);
        network = holder->findOrCreateNetwork ("bench");

        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, "f", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, path, nullptr);
        node = network->createNodesFromTree (false, tree, true);
        // A missing node, a node of another type and an object without a file property all end up
        // as null here, so the one check below covers them. The code after it dereferences the
        // pointer and relies on failLoudly not returning.
        object = dynamic_cast<AudioFileNodeBase*> (asObject (node));

        if (object == nullptr)
            ovra::bench::failLoudly (program, juce::String ("the filters factory makes no ") + path + " node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);
        // The controller was prepared before this network existed, so the network is prepared on
        // its own, after the node has joined it.
        network->prepareToPlay (sampleRate, blockSize);
        object->file.getPropertyTree().setProperty (PropertyIds::Value, fileReference, nullptr);

        // The deadline is in milliseconds, so the load gets 20 s before the run is given up.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;

        while (object->getCurrentBuffer()->reference != fileReference)
        {
            // The wait pumps the message loop in 5 ms slices instead of sleeping, so work posted
            // to the message thread can run meanwhile. JUCE allows this call on the message thread
            // only, so a NodeSide has to be built there.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                ovra::bench::failLoudly (program, juce::String (path) + " did not load " + fileReference);
        }
    }

    // The wrapped object is reachable only through the exact wrapper type, hence one cast per node
    // class. Timing a further file node needs another case here, otherwise its path ends in the
    // constructor's failure.
    static OvraDspBase* asObject (NodeBase* n)
    {
        if (auto* fir = dynamic_cast<OvraDspNodeBase<filters::fir_impl<1>>*> (n))
            return &fir->getObject();
        if (auto* conv = dynamic_cast<OvraDspNodeBase<filters::convolution>*> (n))
            return &conv->getObject();
        return nullptr;
    }

    void render (juce::AudioBuffer<float>& b)
    {
        if (! network->process (b, nullptr))
            ovra::bench::failLoudly (program, "the network did not render a block");
    }

    // Declared first, so the controller is destroyed after the other members. NodeSide deletes
    // none of the pointers below.
    ovra::test::AudioTestController mc;
    ovra::JavascriptMidiProcessor* holder = nullptr;
    DspNetwork* network = nullptr;
    NodeBase* node = nullptr;
    AudioFileNodeBase* object = nullptr;
};

// Returns the string that NodeSide sets on the node and then waits for, so it has to match the
// name the file was written under. JUCE writes 32-bit WAV as float, so the node gets the same
// sample values that the peers take straight from the buffer.
juce::String writeFile (const ovra::bench::ScopedBenchHome& home, const juce::String& name, const juce::AudioBuffer<float>& audio, double rate)
{
    auto file = home.getFile().getChildFile (".config/Quenthal/Orvenilde3/AudioFiles/" + name);
    file.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the file when it is destroyed at the end of this
    // function. As the call is an argument of NodeSide's constructor, the file is closed before
    // the node is told to load it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 32, {}, 0));

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        ovra::bench::failLoudly (program, "could not write " + name);

    return "{AUDIO_FILES}" + name;
}

// ---------------------------------------------------------------------------------------------
// FIR

/** Direct form with a doubled circular history per channel, so each output is one contiguous
    dot product. */
struct DirectFormFir
{
    // The impulse needs two channels of at least 128 samples, since exactly that many are copied
    // from each. The history starts silent and is twice as long as the filter.
    explicit DirectFormFir (const juce::AudioBuffer<float>& h)
    {
        for (int c = 0; c < 2; ++c)
        {
            coefficients[c].assign (h.getReadPointer (c), h.getReadPointer (c) + taps);
            history[c].assign (2 * taps, 0.0f);
        }
    }

    void process (juce::AudioBuffer<float>& b) noexcept
    {
        for (int c = 0; c < 2; ++c)
        {
            auto* x = b.getWritePointer (c);
            auto* hist = history[c].data();
            const auto* k = coefficients[c].data();
            int p = position[c];

            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                // The position runs backwards and stays within 0 to 127. From the initial 0 the
                // first sample goes to 127, the next to 126, and after 0 it wraps to 127 again.
                p = (p == 0 ? taps : p) - 1;
                // Writing each sample twice lets the sum read 128 neighbours without wrapping:
                // hist[p + t] is the input t samples ago. At p = 127 the sum reads 127 to 254,
                // where 128 to 254 are the second copies. The input has to be stored before x[i]
                // is overwritten with the output.
                hist[p] = hist[p + taps] = x[i];
                float sum = 0.0f;

                for (int t = 0; t < taps; ++t)
                    sum += k[t] * hist[p + t];

                x[i] = sum;
            }

            // Kept between calls so that the next block continues the same history. Each channel
            // needs its own position because a whole block of one channel is finished before the
            // other starts.
            position[c] = p;
        }
    }

    std::vector<float> coefficients[2], history[2];
    int position[2] = { 0, 0 };
};

// Times the node against each peer in a separate alternating pair, so the node has its own median
// in every printed line.
void compareFir (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const ovra::bench::ScopedBenchHome home;
    const auto h = ovra::bench::makeDecayingImpulse (taps);
    NodeSide ours ("filters.fir", 44100.0, blockSize, writeFile (home, "taps.wav", h, 44100.0));

    // The base pointer is cast down to the FIR class to read the filter set it built from the
    // file.
    auto* fir = dynamic_cast<filters::fir_impl<1>*> (ours.object);

    // JUCE's filter order is one less than the number of coefficients, so 128 taps report 127.
    // Without this check a shortened or resampled file would make the node do less or more work
    // than its peers.
    if (fir == nullptr || fir->getFilterSet() == nullptr || fir->getFilterSet()->left->getFilterOrder() + 1 != (size_t) taps)
        ovra::bench::failLoudly (program, "the FIR node did not take 128 taps");

    DirectFormFir direct (h);
    // A JUCE FIR filter carries the delay line of a single channel, so left and right need
    // separate instances.
    juce::dsp::FIR::Filter<float> left (new juce::dsp::FIR::Coefficients<float> (h.getReadPointer (0), (size_t) taps)),
        right (new juce::dsp::FIR::Coefficients<float> (h.getReadPointer (1), (size_t) taps));

    using Render = std::function<void (juce::AudioBuffer<float>&)>;
    // The position in this array is also the index into the results, which the print loop uses to
    // find each peer's name. The lambdas hold references to the filters above, so their state runs
    // on from round to round.
    const std::pair<const char*, Render> peers[] = {
        { "direct-form loop", [&] (juce::AudioBuffer<float>& b) { direct.process (b); } },
        { "juce::dsp::FIR::Filter",
          [&] (juce::AudioBuffer<float>& b)
          {
              // The block refers to the buffer's own memory, so the filtering below replaces the
              // samples in place.
              juce::dsp::AudioBlock<float> block (b);
              auto l = block.getSingleChannelBlock (0), r = block.getSingleChannelBlock (1);
              left.process (juce::dsp::ProcessContextReplacing<float> (l));
              right.process (juce::dsp::ProcessContextReplacing<float> (r));
          } },
    };

    // The initialiser of a static runs once per process, so the configuration is printed once
    // although the benchmark runs for two block sizes.
    static const bool printed = []
    {
        ovra::bench::printPeerConfiguration ("direct-form loop", "128 taps per channel, a doubled circular history, one dot product per sample",
                                             "it is the plain algorithm the node runs");
        ovra::bench::printPeerConfiguration ("juce::dsp::FIR::Filter", "one per channel on the node's coefficients",
                                             "the node filters through it; the difference is the node's own cost");
        return true;
    }();
    juce::ignoreUnused (printed);

    constexpr int blocksPerMeasurement = 400;
    juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
    const Render node = [&] (juce::AudioBuffer<float>& block) { ours.render (block); };

    auto measure = [&] (const Render& render, juce::AudioBuffer<float>& block)
    {
        const juce::ScopedNoDenormals noDenormals;
        // Seeded afresh in every call, so the node and the peer filter identical noise in each
        // round.
        juce::Random r (3);
        double total = 0.0;

        for (int i = 0; i < blocksPerMeasurement; ++i)
        {
            // Rendering overwrites the block, so it is refilled each time. The timer starts after
            // the refill and only the render is added to the total.
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < blockSize; ++s)
                    block.setSample (c, s, r.nextFloat() - 0.5f);

            const double t0 = ovra::bench::threadSeconds();
            render (block);
            total += ovra::bench::threadSeconds() - t0;
        }

        return total / blocksPerMeasurement;
    };

    std::vector<ovra::bench::Medians> results;

    for (auto _ : state)
    {
        results.clear();

        // The peer is copied into the lambda under a new name because a structured binding cannot
        // be captured directly in C++17.
        for (const auto& [name, peer] : peers)
            results.push_back (ovra::bench::alternate ([&] { return measure (node, a); }, [&, render = peer] { return measure (render, b); }));

        // The reported time is the node's median from the first pair times 400 blocks, in seconds:
        // 5 us per block would show as 2000 us. The peers appear only in the printed lines.
        state.SetIterationTime (results.front().ours * blocksPerMeasurement);
    }

    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& m = results[i];
        std::printf ("RATIO fir node, 128 taps, %d stereo samples | node %8.3f us, %s %8.3f us, node/peer %5.2f\n", blockSize, m.ours * 1.0e6,
                     peers[i].first, m.peer * 1.0e6, m.peer > 0.0 ? m.ours / m.peer : 0.0);
    }
}

// ---------------------------------------------------------------------------------------------
// Convolution

struct Figures
{
    // Both are seconds per block and are scaled to microseconds when printed.
    double mean = 0.0, worst = 0.0;
};

/** Every side for blocksPerRound blocks of noise per round, the order rotating; the medians over
    the rounds of each side's mean and worst block (wall time). */
std::vector<Figures> timeInRounds (const std::vector<std::function<void (juce::AudioBuffer<float>&)>>& sides, int blockSize, int blocksPerRound)
{
    const juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> block (2, blockSize);
    // One generator runs through all rounds, so the sides get different stretches of the same kind
    // of noise rather than identical blocks.
    juce::Random r (9);
    std::vector<std::vector<double>> means (sides.size()), worsts (sides.size());

    for (int round = 0; round < ovra::bench::rounds(); ++round)
    {
        for (size_t k = 0; k < sides.size(); ++k)
        {
            // With six sides, round 0 runs 0 to 5 and round 1 runs 1, 2, 3, 4, 5, 0, so no side
            // keeps the same place in every round. The results are stored under s, the side, and
            // not under k, its turn.
            const size_t s = (k + (size_t) round) % sides.size();
            double total = 0.0, worst = 0.0;

            for (int i = 0; i < blocksPerRound; ++i)
            {
                for (int c = 0; c < 2; ++c)
                    for (int n = 0; n < blockSize; ++n)
                        block.setSample (c, n, r.nextFloat() * 0.5f - 0.25f);

                // A wall clock also counts the time a block spends waiting, which thread CPU time
                // would hide and which matters for the worst block.
                const auto t0 = std::chrono::steady_clock::now();
                sides[s] (block);
                const double t = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
                total += t;
                worst = juce::jmax (worst, t);
            }

            means[s].push_back (total / blocksPerRound);
            worsts[s].push_back (worst);
        }
    }

    std::vector<Figures> result;

    // The medians are taken separately, so a side's mean and worst figure may stem from different
    // rounds. The result keeps the order of the sides.
    for (size_t s = 0; s < sides.size(); ++s)
        result.push_back ({ ovra::bench::median (means[s]), ovra::bench::median (worsts[s]) });

    return result;
}

void compareConvolution (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const double sampleRate = (double) state.range (1);
    const ovra::bench::ScopedBenchHome home;
    // Two seconds are 88200 samples at 44.1 kHz and 96000 at 48 kHz.
    const int length = (int) (2.0 * sampleRate);
    const auto ir = ovra::bench::makeDecayingImpulse (length);
    NodeSide ours ("filters.convolution", sampleRate, blockSize, writeFile (home, "ir.wav", ir, sampleRate));

    auto* conv = dynamic_cast<filters::convolution*> (ours.object);
    const auto* set = conv != nullptr ? conv->getConvolverSet() : nullptr;

    // An impulse that was cut, resampled or loaded without a late stage would make the node's work
    // differ from that of the peers, so the run ends here.
    if (set == nullptr || set->convolvers.size() != 2 || set->impulseLength != length || ! set->convolvers[0]->hasLateStage())
        ovra::bench::failLoudly (program, "the convolution node did not load the 2 s impulse into a late stage");

    ovra::MultithreadedConvolver bareLeft (0), bareRight (0);
    // The head and tail sizes are read from the node's own set, so both sides partition the
    // impulse alike and a change in the node's choice carries over.
    bareLeft.init ((size_t) set->stages.head, (size_t) set->stages.tail, ir.getReadPointer (0), (size_t) length);
    bareRight.init ((size_t) set->stages.head, (size_t) set->stages.tail, ir.getReadPointer (1), (size_t) length);

    // Declared before the peers that use it, so it is destroyed after them.
    juce::dsp::ConvolutionMessageQueue queue;
    std::vector<std::unique_ptr<ovra::bench::JuceConvolutionPeer>> juceSides;

    for (int head : ovra::bench::juceConvolutionHeads())
        juceSides.push_back (std::make_unique<ovra::bench::JuceConvolutionPeer> (head, blockSize, sampleRate, ir, queue, program));

    std::vector<std::function<void (juce::AudioBuffer<float>&)>> sides;
    // The order is fixed: index 0 is the node, 1 the bare convolvers and 2 onwards the JUCE heads.
    // The evaluation below depends on it.
    sides.push_back ([&] (juce::AudioBuffer<float>& b) { ours.render (b); });
    sides.push_back ([&] (juce::AudioBuffer<float>& b)
                     {
                         bareLeft.process (b.getReadPointer (0), b.getWritePointer (0), (size_t) b.getNumSamples());
                         bareRight.process (b.getReadPointer (1), b.getWritePointer (1), (size_t) b.getNumSamples());
                     });

    for (auto& p : juceSides)
        sides.push_back ([peer = p.get()] (juce::AudioBuffer<float>& b) { peer->process (b); });

    std::vector<Figures> figures;

    // A round lasts at least 400 blocks and at least about two seconds of audio: 88200 / 512 gives
    // 172, so 400 are run, while 96000 / 128 gives 750.
    for (auto _ : state)
        figures = timeInRounds (sides, blockSize, juce::jmax (400, (int) (2.0 * sampleRate) / blockSize));

    static const bool printed = []
    {
        ovra::bench::printJuceConfiguration();
        ovra::bench::printPeerConfiguration ("bare MultithreadedConvolver", "two, initialised with the node's head and tail on the same impulse, background thread off",
                                             "the node convolves through them; the difference is the node's own cost");
        return true;
    }();
    juce::ignoreUnused (printed);

    // The search starts at the first JUCE side and needs at least one head. Mean and worst are
    // picked independently, so the printed line may name two different heads.
    size_t bestMean = 2, bestWorst = 2;

    for (size_t i = 2; i < figures.size(); ++i)
    {
        if (figures[i].mean < figures[bestMean].mean)
            bestMean = i;
        if (figures[i].worst < figures[bestWorst].worst)
            bestWorst = i;
    }

    const auto& node = figures[0];
    const auto& bare = figures[1];
    // Side i was built from head i - 2, hence the offset in the lookups below.
    const auto& heads = ovra::bench::juceConvolutionHeads();

    std::printf ("RATIO convolution node, 2 s stereo impulse, %d samples at %.0f Hz | node mean %7.2f us worst %8.2f us | "
                 "bare convolvers mean %7.2f us worst %8.2f us, node/bare mean %5.2f worst %5.2f | "
                 "juce::dsp::Convolution best mean %7.2f us (head %d) best worst %8.2f us (head %d), node/juce mean %5.2f worst %5.2f\n",
                 blockSize, sampleRate, node.mean * 1.0e6, node.worst * 1.0e6, bare.mean * 1.0e6, bare.worst * 1.0e6, node.mean / bare.mean,
                 node.worst / bare.worst, figures[bestMean].mean * 1.0e6, heads[bestMean - 2], figures[bestWorst].worst * 1.0e6,
                 heads[bestWorst - 2], node.mean / figures[bestMean].mean, node.worst / figures[bestWorst].worst);
    std::fflush (stdout);
}
} // namespace FileFilterNodesBench

// Manual time makes the benchmark report the value handed to SetIterationTime, leaving out the
// set-up and the noise filling.
BENCHMARK (FileFilterNodesBench::compareFir)->Arg (64)->Arg (512)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
// The arguments are block size, then sample rate. No manual time is set here, so the library's own
// figure covers all sides and rounds, and the comparison is in the printed line.
BENCHMARK (FileFilterNodesBench::compareConvolution)
    ->Args ({ 512, 44100 })
    ->Args ({ 128, 48000 })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
