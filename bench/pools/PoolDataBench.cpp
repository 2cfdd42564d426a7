// Pool data files with 5,000 items: writing a pool, restoring it and reading single items, for
// the audio pool (24-bit FLAC chunks) and the sample-map pool (zstd with the sample-map
// dictionary). The peers are Debian's command-line encoders on the same data: `flac` on one
// WAV file holding every item's samples, `zstd` on one file holding every sample map. Each peer
// runs at every level first (flac -0 to -8, zstd -1 to -19 in steps and --ultra -22); the one
// compared is the fastest whose output is no larger than ours (equal or better compression), or
// the smallest when none is. Writing then alternates with that peer round after round; our side is the CPU time of this thread, the peer's
// the CPU time of its process. Printed: the medians, the ratios of time and size, the restore and
// item-read times, the write throughput and the peak memory after each stage.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds per comparison (default 7)
//
// A missing peer program, or a failing call on either side, ends the program with status 1.

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>

#include <cstdio>
#include <random>

namespace poolDataBench
{
constexpr int numItems = 5000;
constexpr int samplesPerItem = 512;
constexpr double sampleRate = 44100.0;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("PoolDataBench", why);
}

/** A main controller without a tree: the pools need one for their references and messages. */
struct BenchController : public ovra::MainController
{
    ovra::ModulatorSynthChain* getMainSynthChain() override { return nullptr; }
    const ovra::ModulatorSynthChain* getMainSynthChain() const override { return nullptr; }
};

struct FolderHandler : public ovra::PoolFileHandler
{
    explicit FolderHandler (const juce::File& r) : root (r) {}
    juce::File getSubDirectory (int kind) const override { return root.getChildFile (getIdentifier (kind)); }
    ovra::PoolCollection* getPoolCollection() override { return nullptr; }
    juce::File root;
};

/** Peak resident memory of the process so far, in megabytes. */
double peakMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
}

/** Runs a program to its end and returns its CPU seconds. */
double runPeer (const juce::StringArray& command)
{
    const auto before = ovra::bench::childSeconds();
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdErr))
        failLoudly ("could not start " + command[0] + " (install it with scripts/setup)");

    const auto output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (120000) || process.getExitCode() != 0)
        failLoudly (command.joinIntoString (" ") + " failed: " + output);

    return ovra::bench::childSeconds() - before;
}

/** Recorded instruments are neither noise nor pure tones: a few partials with a decay and a little
    noise, different for every item. */
void fillItem (juce::AudioBuffer<float>& buffer, int item, std::mt19937& random)
{
    std::normal_distribution<float> noise (0.0f, 0.002f);
    const auto base = 55.0 * std::pow (2.0, (item % 48) / 12.0);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto t = (double) i / sampleRate;
        double v = 0.0;
        for (int partial = 1; partial <= 4; ++partial)
            v += std::sin (juce::MathConstants<double>::twoPi * base * partial * t) / partial;
        buffer.setSample (0, i, (float) (0.4 * v * std::exp (-3.0 * t)) + noise (random));
    }
}

juce::ValueTree makeSampleMap (int item)
{
    juce::ValueTree map ("samplemap");
    map.setProperty ("ID", "Map" + juce::String (item), nullptr);
    map.setProperty ("RRGroupAmount", 1 + item % 4, nullptr);
    map.setProperty ("SaveMode", item % 3 == 0 ? 2 : 0, nullptr);
    map.setProperty ("MicPositions", "Close;Room;", nullptr);

    for (int s = 0; s < 8; ++s)
    {
        juce::ValueTree sample ("sample");
        const auto root = 36 + (item + s * 5) % 60;
        sample.setProperty ("FileName", "{PROJECT_FOLDER}Set" + juce::String (item % 17) + "/note_" + juce::String (root) + "_v" + juce::String (s % 4) + ".wav", nullptr);
        sample.setProperty ("Root", root, nullptr);
        sample.setProperty ("LoKey", root - 2, nullptr);
        sample.setProperty ("HiKey", root + 2, nullptr);
        sample.setProperty ("LoVel", (s % 4) * 32, nullptr);
        sample.setProperty ("HiVel", (s % 4) * 32 + 31, nullptr);
        sample.setProperty ("RRGroup", 1 + s % 2, nullptr);
        sample.setProperty ("SampleStart", 0, nullptr);
        sample.setProperty ("SampleEnd", 44100 + item * 7 + s, nullptr);
        map.appendChild (sample, nullptr);
    }

    return map;
}

struct Corpus
{
    juce::File folder;
    juce::Array<juce::File> audioFiles, mapFiles;
    juce::File allAudioWav, allMapsFile;
    juce::int64 rawAudioBytes = 0, rawMapBytes = 0;
};

const Corpus& corpus()
{
    static const Corpus c = [] {
        Corpus made;
        made.folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ovra-pool-bench");
        made.folder.deleteRecursively();
        made.folder.createDirectory();

        std::mt19937 random (2026);
        juce::WavAudioFormat wav;
        juce::AudioBuffer<float> all (1, numItems * samplesPerItem), item (1, samplesPerItem);
        juce::MemoryOutputStream allMaps;

        for (int i = 0; i < numItems; ++i)
        {
            fillItem (item, i, random);
            all.copyFrom (0, i * samplesPerItem, item, 0, 0, samplesPerItem);

            const auto f = made.folder.getChildFile ("audio").getChildFile ("item" + juce::String (i) + ".wav");
            f.getParentDirectory().createDirectory();
            std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::FileOutputStream (f), sampleRate, 1, 24, {}, 0));
            w->writeFromAudioSampleBuffer (item, 0, samplesPerItem);
            made.audioFiles.add (f);

            const auto mapFile = made.folder.getChildFile ("maps").getChildFile ("Map" + juce::String (i) + ".xml");
            mapFile.getParentDirectory().createDirectory();
            const auto xml = makeSampleMap (i).createXml()->toString();
            mapFile.replaceWithText (xml);
            allMaps << xml;
            made.mapFiles.add (mapFile);
        }

        made.allAudioWav = made.folder.getChildFile ("all.wav");
        {
            std::unique_ptr<juce::AudioFormatWriter> w (
                wav.createWriterFor (new juce::FileOutputStream (made.allAudioWav), sampleRate, 1, 24, {}, 0));
            w->writeFromAudioSampleBuffer (all, 0, all.getNumSamples());
        }
        made.allMapsFile = made.folder.getChildFile ("all-maps.xml");
        made.allMapsFile.replaceWithData (allMaps.getData(), allMaps.getDataSize());
        made.rawAudioBytes = (juce::int64) numItems * samplesPerItem * 3;
        made.rawMapBytes = (juce::int64) allMaps.getDataSize();
        return made;
    }();

    return c;
}

template <class Pool>
void report (benchmark::State& state, const char* name, const juce::Array<juce::File>& files, int fileType,
             const std::vector<juce::StringArray>& peerCommands, const juce::File& peerOutput, juce::int64 rawBytes)
{
    BenchController mc;
    FolderHandler handler (corpus().folder);
    Pool pool (&mc, &handler);
    pool.setUseSharedCache (false);

    const auto before = peakMegabytes();
    juce::Array<ovra::PoolReference> refs;

    for (const auto& f : files)
    {
        refs.add (ovra::PoolReference (&mc, f.getFullPathName(), fileType));
        if (pool.loadFromReference (refs.getLast(), Pool::FindOrLoadStrong).get() == nullptr)
            failLoudly ("could not load " + f.getFullPathName());
    }

    const auto loaded = peakMegabytes();
    juce::MemoryBlock written;

    auto writeOnce = [&] {
        written.reset();
        return ovra::bench::timed ([&] {
            const auto r = pool.getDataProvider()->writePoolData (new juce::MemoryOutputStream (written, false), nullptr);
            if (r.failed())
                failLoudly (juce::String (name) + ": " + r.getErrorMessage());
        });
    };
    // Every level of the peer, once our size is known: the comparison runs the best for the job.
    writeOnce();
    const auto ourBytes = (juce::int64) written.getSize();
    std::vector<ovra::bench::PeerCandidate> candidates;
    std::vector<juce::int64> peerBytes;
    for (const auto& command : peerCommands)
    {
        runPeer (command);
        peerBytes.push_back (peerOutput.getSize());
        candidates.push_back ({ command.joinIntoString (" ").upToFirstOccurrenceOf (" -f ", false, false), 0.0,
                                peerBytes.back() <= ourBytes,
                                juce::String ((double) peerBytes.back() / 1024.0, 0) + " kB (ours " + juce::String ((double) ourBytes / 1024.0, 0) + " kB)" });
    }

    const auto means = ovra::bench::smallestStandsIn (candidates, std::vector<double> (peerBytes.begin(), peerBytes.end()),
                                                      "the fastest whose output is no larger than ours");

    std::printf ("\n%s:\n", name);
    const int best = ovra::bench::trialPeers (peerCommands[0][0], candidates, [&] (int i) { return runPeer (peerCommands[(size_t) i]); },
                                              means);
    const auto& peerCommand = peerCommands[(size_t) best];
    auto peerOnce = [&] { return runPeer (peerCommand); };

    const auto medians = ovra::bench::alternate (writeOnce, peerOnce);
    const auto afterWrite = peakMegabytes();

    // Restore from a file, as the plug-in does when its embedded block is absent.
    const auto dataFile = corpus().folder.getChildFile (juce::String (name) + ".dat");
    dataFile.replaceWithData (written.getData(), written.getSize());

    Pool restored (&mc, &handler);
    restored.setUseSharedCache (false);
    std::vector<double> restoreTimes;
    for (int r = 0; r < ovra::bench::rounds(); ++r)
        restoreTimes.push_back (ovra::bench::timed ([&] {
            if (restored.getDataProvider()->restorePool (new juce::FileInputStream (dataFile)).failed())
                failLoudly ("restore failed");
        }));

    std::mt19937 random (7);
    std::uniform_int_distribution<int> pick (0, numItems - 1);
    constexpr int reads = 2000;
    const auto readTime = ovra::bench::timed ([&] {
                              auto h = restored.loadFromReference (refs[pick (random)], Pool::FindOrLoadWeak);
                              if (h.get() == nullptr)
                                  failLoudly ("an item could not be read");
                          },
                                              reads);
    const auto afterRead = peakMegabytes();

    const auto ourSize = (double) written.getSize();
    const auto peerSize = (double) peerOutput.getSize();
    const auto mb = (double) rawBytes / (1024.0 * 1024.0);

    std::printf ("%s: %d items, %.2f MB of raw data\n", name, numItems, mb);
    std::printf ("RATIO pool write vs %-10s | ours %9.1f ms | peer %9.1f ms | time ratio %5.2f | size ours %8.0f kB peer %8.0f kB | size ratio %5.3f\n",
                 candidates[(size_t) best].configuration.toRawUTF8(), medians.ours * 1000.0, medians.peer * 1000.0, medians.ours / medians.peer,
                 ourSize / 1024.0, peerSize / 1024.0, ourSize / peerSize);
    std::printf ("  write throughput: ours %.1f MB/s, peer %.1f MB/s of raw data\n", mb / medians.ours, mb / medians.peer);
    std::printf ("  restore (index only): %.3f ms; item read (copy and decode one chunk): %.1f us\n",
                 ovra::bench::median (restoreTimes) * 1000.0, readTime * 1.0e6);
    std::printf ("  peak memory: %.0f MB before loading, %.0f MB loaded, %.0f MB after writing, %.0f MB after reading\n",
                 before, loaded, afterWrite, afterRead);

    for (auto _ : state)
        benchmark::DoNotOptimize (written.getSize());

    state.counters["size_ratio"] = ourSize / peerSize;
    state.counters["time_ratio"] = medians.ours / medians.peer;
}

void AudioPool (benchmark::State& state)
{
    const auto& c = corpus();
    const auto out = c.folder.getChildFile ("all.flac");
    std::vector<juce::StringArray> commands;
    for (int level = 0; level <= 8; ++level)
        commands.push_back ({ "flac", "-" + juce::String (level), "-f", "-s", "-o", out.getFullPathName(), c.allAudioWav.getFullPathName() });
    report<ovra::AudioSampleBufferPool> (state, "audio pool", c.audioFiles, ovra::PoolFileHandler::AudioFiles, commands, out,
                                         c.rawAudioBytes);
}

void SampleMapPool (benchmark::State& state)
{
    const auto& c = corpus();
    const auto out = c.folder.getChildFile ("all-maps.xml.zst");
    std::vector<juce::StringArray> commands;
    for (const char* level : { "-1", "-3", "-6", "-9", "-12", "-15", "-19", "--ultra -22" })
    {
        juce::StringArray command { "zstd" };
        command.addTokens (level, " ", "");
        command.addArray ({ "-f", "-q", "-o", out.getFullPathName(), c.allMapsFile.getFullPathName() });
        commands.push_back (command);
    }
    report<ovra::SampleMapPool> (state, "sample-map pool", c.mapFiles, ovra::PoolFileHandler::SampleMaps, commands, out,
                                 c.rawMapBytes);
}

BENCHMARK (AudioPool)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (SampleMapPool)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace poolDataBench
