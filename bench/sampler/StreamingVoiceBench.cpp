// The streaming voice's render path on real instrument recordings (from Debian's FluidR3
// SoundFont), each beside a peer doing the same job in the same run: resampling the recording
// by linear interpolation at a ratio of 1.37 into stereo blocks of 512 samples.
//
// - float blocks (a WAV sound held in memory), 16-bit blocks (a monolith sample) and normalised
//   16-bit blocks (a quiet monolith sample, turned into floats window by window) beside
//   juce::LinearInterpolator on the same samples as floats;
// - a monolith sample streamed from disk by the "Sample Loading Thread" (the render thread's CPU
//   time: buffer swaps, joins and requests) beside the same sample held in memory, which pauses
//   before the same blocks as the streamed note paused for its loader. The goal holds with the
//   loading thread on the render thread's core. The same row with the loading thread wherever
//   the system puts it is printed beside, without a goal, together with what handing a cache
//   line between this core and each other one costs: each buffer the loader fills on another
//   core reaches the voice through that transfer, which the machine sets by where it places the
//   two threads, not the voice.
//
//   OVRA_FIXTURE_SF2=<file.sf2>   SoundFont to take the recordings from
//   OVRA_BENCH_ROUNDS=<n>         rounds per comparison (default 7)
//
// A missing SoundFont, or a voice that stops early or plays silence, is an error: the program
// exits with status 1.
#include "sampler/StreamingSamplerVoice.h"
#include "tools/samplefixtures/MonolithFixture.h"
#include "bench/support/PeerComparison.h"
#include "bench/support/OneCore.h"
#include "bench/support/PeerConfiguration.h"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace streamingVoiceBench
{
namespace
{
constexpr int blockSize = 512;
constexpr int numBlocks = 60;
constexpr double ratio = 1.37;
constexpr double inMemoryGoal = 1.0; // peer time / our time against JUCE's interpolators
constexpr double streamedGoal = 0.9; // held in memory / streamed, the same voice
const char* const streamedRow = "monolith streamed vs held in memory";
const char* const anyCoreRow = "streamed, loading thread on any core";

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("StreamingVoiceBench", why);
}

/** One stereo recording as a WAV file, a monolith sample and a quiet normalised monolith sample,
    with the float samples the peer resamples. */
struct Material
{
    Material()
    {
        ovra::fixtures::SoundFontSamples soundFont;
        if (! soundFont.open (ovra::fixtures::SoundFontSamples::getDefaultFile()))
            failLoudly (soundFont.getError() + " (scripts/setup installs fluid-soundfont-gm)");

        juce::String error;
        auto picked = ovra::fixtures::pickRecordings (soundFont, 0, 1, error, 60000);
        if (picked.empty())
            failLoudly (error);

        recording = picked.front();
        quiet = recording;
        for (int c = 0; c < quiet.audio.getNumChannels(); ++c)
            for (int i = 0; i < quiet.audio.getNumSamples(); ++i)
                quiet.audio.setSample (c, i, (float) (quiet.value (c, i) / 64) / 32767.0f);

        folder = juce::File::createTempFile ("voice-bench");
        folder.createDirectory();
        wav = ovra::fixtures::writeWavFile (recording, folder.getChildFile ("take.wav"));
        loud = ovra::fixtures::writeMonolithSet ({ recording }, folder, "Bench/Voice", ovra::fixtures::MonolithLayout::onePart);
        normalised = ovra::fixtures::writeMonolithSet ({ quiet }, folder, "Bench/Quiet", ovra::fixtures::MonolithLayout::onePart, true);

        for (auto* set : { &loud, &normalised })
        {
            ovra::ZorvMonolithInfo::Ptr info (new ovra::ZorvMonolithInfo (set->files));
            info->readSampleLayout (set->sampleMap);
            infos.push_back (info);
        }
    }

    ~Material() { folder.deleteRecursively(); }

    ovra::StreamingSamplerSound::Ptr makeSound (int which) // 0 WAV, 1 monolith, 2 normalised monolith
    {
        ovra::StreamingSamplerSound::Ptr s (which == 0 ? new ovra::StreamingSamplerSound (wav.getFullPathName(), &pool)
                                                       : new ovra::StreamingSamplerSound (infos[(size_t) which - 1], 0, 0));
        s->checkFileReference();
        return s;
    }

    ovra::fixtures::Recording recording, quiet;
    juce::File folder, wav;
    ovra::fixtures::MonolithSet loud, normalised;
    std::vector<ovra::ZorvMonolithInfo::Ptr> infos;
    ovra::StreamingSamplerSoundPool pool;
};

Material& material()
{
    static Material m;
    return m;
}

/** What one read of this thread's CPU clock adds to the time it measures: the median gap between
    consecutive reads. Each pause for the loading thread costs the voice's side one such read (the
    half after the reading that stops the clock and the half before the one that restarts it fall
    outside, the other halves inside), which is the benchmark's cost, not the voice's. */
double clockReadSeconds()
{
    static const double seconds = []
    {
        std::vector<double> gaps;
        double last = ovra::bench::threadSeconds();

        for (int i = 0; i < 2001; ++i)
        {
            const double now = ovra::bench::threadSeconds();
            gaps.push_back (now - last);
            last = now;
        }

        return ovra::bench::median (gaps);
    }();
    return seconds;
}

/** A voice and its buffers, playing one sound for numBlocks blocks per call. */
struct VoicePlayer
{
    VoicePlayer (ovra::SampleThreadPool* pool, ovra::StreamingSamplerSound::Ptr s, bool waitForLoader)
        : sound (s), voice (pool), temp (s->getPreloadBuffer().isFloatingPointBuffer(), 2, 8 * blockSize + 64), out (2, blockSize),
          waits (waitForLoader)
    {
        voice.setStreamingBufferDataType (temp.isFloatingPointBuffer());
        voice.prepareToPlay (sound->getSampleRate(), blockSize);
        voice.setTempVoiceBuffer (&temp);
    }

    /** Plays the note; returns the CPU seconds of the note's start, renders and stop, without
        the waits for the loading thread. The clock is read only around those waits, and the
        cost of those reads is taken off: a read of this thread's CPU clock is a system call of
        about a microsecond here, as much as a quarter of a block's render, and the peer reads it
        once per note as this side does outside the pauses. */
    double play()
    {
        double seconds = 0.0;
        auto t0 = ovra::bench::threadSeconds();
        voice.setPitchFactor (60, 60, sound.get(), ratio);
        voice.startNote (60, 1.0f, sound.get(), -1);

        // Leaves the clock for a pause, and comes back to it: the time between is not the voice's.
        auto pauseWhile = [&] (auto&& waiting)
        {
            seconds += ovra::bench::threadSeconds() - t0 - clockReadSeconds();

            do
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            while (waiting());

            t0 = ovra::bench::threadSeconds();
        };

        if (waits)
            pausedBefore.clear();

        for (int b = 0; b < numBlocks; ++b)
        {
            // The loader has a block's time to read: a render callback with time to spare.
            if (waits && voice.getLoader().isRequestPending())
            {
                ++pauses;
                pausedBefore.push_back (b);
                pauseWhile ([this] { return voice.getLoader().isRequestPending(); });
            }
            else if (mirror != nullptr && std::find (mirror->pausedBefore.begin(), mirror->pausedBefore.end(), b) != mirror->pausedBefore.end())
            {
                pauseWhile ([] { return false; });
            }

            voice.setPitchData (nullptr);
            voice.setBlockAdvance (blockSize * voice.getUptimeDelta());
            voice.renderNextBlock (out, 0, blockSize);

            if (! voice.isVoiceActive())
                failLoudly ("the voice stopped after " + juce::String (b + 1) + " blocks");
        }

        voice.stopNote (0.0f, false);
        seconds += ovra::bench::threadSeconds() - t0;
        ++notesPlayed;

        // The voice writes every sample of the block, so the last one shows whether it played,
        // as the peer's last block does for the peer.
        if (out.getMagnitude (0, blockSize) == 0.0f)
            failLoudly ("the voice played silence");

        return seconds;
    }

    ovra::StreamingSamplerSound::Ptr sound;
    ovra::StreamingSamplerVoice voice;
    zorv::CodecSampleBuffer temp;
    juce::AudioBuffer<float> out;
    bool waits;
    int pauses = 0, notesPlayed = 0;

    // Where the last streamed note paused, and the streamed player whose pauses this one takes at
    // the same blocks: a thread that sleeps comes back to caches other work has used, which costs
    // the next block the same whether it plays from memory or from the stream.
    std::vector<int> pausedBefore;
    const VoicePlayer* mirror = nullptr;
};

/** A JUCE interpolator over the same samples as floats, the same number of blocks. */
template <class Interpolator>
struct PeerPlayer
{
    explicit PeerPlayer (const juce::AudioBuffer<float>& source) : samples (source), out (2, blockSize) {}

    void play()
    {
        Interpolator interpolators[2];
        int used[2] = { 0, 0 };

        for (int b = 0; b < numBlocks; ++b)
            for (int c = 0; c < 2; ++c)
                used[c] += interpolators[c].process (ratio, samples.getReadPointer (c, used[c]), out.getWritePointer (c), blockSize);

        if (used[0] + blockSize * 2 > samples.getNumSamples() || out.getMagnitude (0, blockSize) == 0.0f)
            failLoudly ("the peer ran out of samples or played silence");
    }

    const juce::AudioBuffer<float>& samples;
    juce::AudioBuffer<float> out;
};

void compare (benchmark::State& state, const juce::String& name, const std::function<void()>& ours, const std::function<void()>& peer)
{
    ovra::bench::Medians m;
    const int oursRepetitions = ovra::bench::repetitionsFor (ours);
    const int peerRepetitions = ovra::bench::repetitionsFor (peer);

    for (auto _ : state)
        m = ovra::bench::alternate ([&] { return ovra::bench::timed (ours, oursRepetitions); },
                                    [&] { return ovra::bench::timed (peer, peerRepetitions); });

    state.counters["ours_us"] = m.ours * 1.0e6;
    state.counters["peer_us"] = m.peer * 1.0e6;
    state.counters["speedup"] = m.peer / m.ours;
    ovra::bench::comparisons ("streaming voice").push_back ({ name, m.ours, m.peer });
}

void InMemoryBlocks (benchmark::State& state, int which, const char* name)
{
    auto& mat = material();
    auto sound = mat.makeSound (which);
    sound->loadEntireSample();

    if (which == 2 && sound->getPreloadBuffer().getNormalisationMap().getNumEntries() == 0)
        failLoudly ("the quiet monolith has no normalised chunks");

    const auto& source = which == 2 ? mat.quiet.audio : mat.recording.audio;
    VoicePlayer ours (nullptr, sound, false);

    // JUCE's interpolators: the comparison runs the fastest whose output is at least our linear
    // interpolation (the zero-order hold is coarser and only measured).
    PeerPlayer<juce::LinearInterpolator> linear (source);
    PeerPlayer<juce::CatmullRomInterpolator> catmullRom (source);
    PeerPlayer<juce::LagrangeInterpolator> lagrange (source);
    PeerPlayer<juce::ZeroOrderHoldInterpolator> hold (source);
    const std::function<void()> players[] = { [&] { linear.play(); }, [&] { catmullRom.play(); }, [&] { lagrange.play(); },
                                              [&] { hold.play(); } };
    std::printf ("\n");
    const int best = ovra::bench::trialPeers (
        juce::String ("JUCE for ") + name,
        { { "juce::LinearInterpolator" }, { "juce::CatmullRomInterpolator" }, { "juce::LagrangeInterpolator" },
          { "juce::ZeroOrderHoldInterpolator", 0.0, false, "coarser than our linear interpolation" } },
        [&] (int i) { return ovra::bench::timed (players[i], ovra::bench::repetitionsFor (players[i])); },
        "the fastest whose interpolation is at least our linear one");
    compare (state, name, [&] { ours.play(); }, players[best]);
}

void FloatBlocks (benchmark::State& state) { InMemoryBlocks (state, 0, "float blocks vs juce::LinearInterpolator"); }
void Int16Blocks (benchmark::State& state) { InMemoryBlocks (state, 1, "16-bit blocks vs juce::LinearInterpolator"); }
void NormalisedBlocks (benchmark::State& state) { InMemoryBlocks (state, 2, "normalised 16-bit vs juce::LinearInterpolator"); }

/** Nanoseconds one way for a cache line handed from this thread, held on its core, to a thread
    held on `otherCore` and back: the fastest of five batches of round trips, as both spin. */
double handoffNanoseconds (int otherCore)
{
    constexpr int roundTrips = 2000;
    alignas (64) std::atomic<int> line { 0 };
    std::atomic<bool> placed { false };

    std::thread partner ([&]
    {
        const ovra::bench::OneCore there (otherCore);
        placed = there.isPinned();
        line = 1;

        for (int i = 0; i < 5 * roundTrips; ++i)
        {
            while (line.load (std::memory_order_acquire) != 2)
                ;
            line.store (1, std::memory_order_release);
        }
    });

    while (line.load() != 1)
        ;

    double best = 1.0e9;
    for (int batch = 0; batch < 5; ++batch)
    {
        const auto start = std::chrono::steady_clock::now();

        for (int i = 0; i < roundTrips; ++i)
        {
            line.store (2, std::memory_order_release);
            while (line.load (std::memory_order_acquire) != 1)
                ;
        }

        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count() / (2.0 * roundTrips));
    }

    partner.join();
    return placed ? best : 0.0;
}

/** The handoff from the render thread's core to each other core this process may use. */
void printHandoffs()
{
    cpu_set_t allowed;
    if (sched_getaffinity (0, sizeof (allowed), &allowed) != 0)
        failLoudly ("could not read the cores this process may use");

    const ovra::bench::OneCore oneCore;
    if (! oneCore.isPinned())
        failLoudly ("could not hold the render thread to its core");

    std::vector<double> handoffs;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (core != oneCore.getCore() && CPU_ISSET (core, &allowed))
            if (const double ns = handoffNanoseconds (core); ns > 0.0)
                handoffs.push_back (ns);

    if (handoffs.empty())
    {
        std::printf ("a cache line handed to another core: no other core to hand it to\n");
        return;
    }

    std::sort (handoffs.begin(), handoffs.end());
    std::printf ("a cache line handed from core %d to each of %d others and back: %.0f ns one way to the nearest, %.0f the "
                 "median, %.0f the farthest (fastest of five batches of 2000 round trips each)\n",
                 oneCore.getCore(), (int) handoffs.size(), handoffs.front(), ovra::bench::median (handoffs), handoffs.back());
}

/** `loaderOnThisCore`: the loading thread starts while the render thread is held to its core, so
    both share one core's caches, and the loader reads while the render thread waits for it; else
    both go where the system puts them. */
void StreamedFromDisk (benchmark::State& state, bool loaderOnThisCore)
{
    auto& mat = material();
    std::optional<ovra::bench::OneCore> oneCore;

    if (loaderOnThisCore)
    {
        oneCore.emplace();
        if (! oneCore->isPinned())
            failLoudly ("could not hold the render thread to its core");
    }

    ovra::SampleThreadPool pool;

    auto streamed = mat.makeSound (1);
    streamed->setPreloadSize (4096);
    auto held = mat.makeSound (1);
    held->loadEntireSample();

    VoicePlayer ours (&pool, streamed, true), peer (nullptr, held, false);
    peer.mirror = &ours;
    const double clockRead = clockReadSeconds();

    // Both sides count only the render thread's own work (start, blocks, stop), so the waits for
    // the loading thread are left out; the median of several notes per round.
    auto notes = [] (VoicePlayer& p)
    {
        return [&p]
        {
            double total = 0.0;
            for (int i = 0; i < 20; ++i)
                total += p.play();
            return total / 20.0;
        };
    };

    ovra::bench::Medians m;
    for (auto _ : state)
        m = ovra::bench::alternate (notes (ours), notes (peer));

    state.counters["ours_us"] = m.ours * 1.0e6;
    state.counters["peer_us"] = m.peer * 1.0e6;
    state.counters["speedup"] = m.peer / m.ours;
    ovra::bench::comparisons ("streaming voice").push_back ({ loaderOnThisCore ? streamedRow : anyCoreRow, m.ours, m.peer });
    const double notesPlayed = (double) juce::jmax (1, ours.notesPlayed);
    std::printf ("\nstreamed sample, %s: %.1f pauses for the loading thread per note (the sample in memory pauses before the same "
                 "blocks), %.2f us taken off per pause (one read of the thread's CPU clock); %.2f wakes of the sleeping loading thread per note (a system call each)\n",
                 loaderOnThisCore ? "loading thread on the render thread's core" : "loading thread on any core",
                 (double) ours.pauses / notesPlayed, clockRead * 1.0e6, (double) pool.getNumWakeCalls() / notesPlayed);

    if (ours.voice.getLoader().getNumLateRequests() > 0)
        failLoudly ("the loading thread was late although the render thread waited for it");

    if (! loaderOnThisCore)
        printHandoffs();
}

void StreamedOnThisCore (benchmark::State& state) { StreamedFromDisk (state, true); }
void StreamedOnAnyCore (benchmark::State& state) { StreamedFromDisk (state, false); }

void VoiceSummary (benchmark::State& state)
{
    for (auto _ : state)
    {
    }

    std::printf ("\n");
    ovra::bench::printPeerConfiguration ("JUCE interpolators", "the class chosen above (see PEER CANDIDATE), two of them (one per "
                                         "channel) over float samples held in memory",
                                         "it is JUCE's fastest interpolator at least as fine as ours, on samples needing no decoding");
    ovra::bench::printPeerConfiguration ("the streamed sample", "the same sample held in memory by our own voice",
                                         "it is the least the streaming could cost: the same render with no loading at all");
    std::printf ("The streamed row runs the loading thread on the render thread's core; the row \"%s\" lets the system place "
                 "both and has no goal: there each buffer the loader fills crosses to the render thread's core at the cost "
                 "printed above\n", anyCoreRow);
    std::printf ("Medians of %d alternating rounds, CPU time of this thread, %d blocks of %d samples at ratio %.2f;"
                 " speedup = peer time / our time\n", ovra::bench::rounds(), numBlocks, blockSize, ratio);
    for (const auto& r : ovra::bench::comparisons ("streaming voice"))
    {
        // Against JUCE the voice must be at least as fast; streaming may cost a tenth over the
        // same voice on the sample in memory.
        const double goal = r.name == anyCoreRow ? 0.0 : r.name == streamedRow ? streamedGoal : inMemoryGoal;
        const double speedup = r.peer / r.ours;
        std::printf ("RATIO streaming voice | %-48s | ours %9.1f us | peer %9.1f us | speedup %5.2f | %s\n",
                     r.name.toRawUTF8(), r.ours * 1.0e6, r.peer * 1.0e6, speedup,
                     goal > 0.0 ? ("goal >= " + juce::String (goal, 2)).toRawUTF8() : "no goal");

        if (r.peer <= 0.0 || r.ours <= 0.0)
            failLoudly ("no figures for " + r.name);
        if (speedup < goal)
            ovra::bench::missGoal ("StreamingVoiceBench", r.name + ": speedup " + juce::String (speedup, 2) + ", goal at least "
                                                              + juce::String (goal, 2));
    }
    std::fflush (stdout);
}

const bool streamingVoiceBenchRegistered = []
{
    benchmark::RegisterBenchmark ("StreamingVoice/FloatBlocks", FloatBlocks)->Iterations (1);
    benchmark::RegisterBenchmark ("StreamingVoice/Int16Blocks", Int16Blocks)->Iterations (1);
    benchmark::RegisterBenchmark ("StreamingVoice/NormalisedBlocks", NormalisedBlocks)->Iterations (1);
    benchmark::RegisterBenchmark ("StreamingVoice/StreamedFromDisk", StreamedOnThisCore)->Iterations (1);
    benchmark::RegisterBenchmark ("StreamingVoice/StreamedOnAnyCore", StreamedOnAnyCore)->Iterations (1);
    benchmark::RegisterBenchmark ("StreamingVoice/Summary", VoiceSummary)->Iterations (1);
    return true;
}();
} // namespace
} // namespace streamingVoiceBench
