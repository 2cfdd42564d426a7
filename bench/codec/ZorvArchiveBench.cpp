// Extraction of a sample archive beside Debian's `flac -d` decoding the same FLAC data.
//
// The corpus is about 100 MB of 16-bit recordings (the sample data of a General MIDI SoundFont),
// cut into eight mono entries, encoded by Debian's `flac` and stored in a three-part archive.
// Each round extracts the whole archive into fresh monoliths (FLAC decoding and codec encoding,
// files written) and runs `flac -d` on the eight FLAC files to WAV files; the two alternate, and
// each prints the median of its rounds. Both are wall-clock time: the extraction decodes entries
// on a pool of worker threads while it reads the archive, and flac decodes in one thread; the CPU
// time of each (all threads of this process, all child processes of flac) is printed beside it.
// The peer decodes to WAV files or raw files, one process per file or one process for all files
// (the ways it writes its output); the fastest is the comparison, after a trial of three rounds
// each.
//
//   OVRA_BENCH_SF2=<file.sf2>   SoundFont to take the samples from (default: Debian's FluidR3_GM.sf2)
//   OVRA_BENCH_ROUNDS=<n>       rounds (default 7)
//
// A missing SoundFont or `flac`, or a failing extraction, is an error: the program exits with 1.
#include "codec/zorv/ZorvArchiver.h"
#include "bench/support/CommandPeer.h"
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "tools/samplefixtures/ArchiveFixture.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include <sys/resource.h>

namespace zorvArchiveBench
{
namespace
{
constexpr int numEntries = 8;
constexpr int entryLength = 6'553'600; // 8 x 6.5 M samples x 2 bytes: 100 MiB of audio
constexpr double sampleRate = 44100.0;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("ZorvArchiveBench", why);
}

struct Corpus
{
    ~Corpus() { folder.deleteRecursively(); }

    juce::File folder;
    juce::File part1;
    juce::Array<juce::File> flacFiles;
    juce::int64 flacBytes = 0;
    double rawMegabytes = 0.0, audioSeconds = 0.0;
};

const Corpus& corpus()
{
    static const std::unique_ptr<Corpus> c = []
    {
        auto r = std::make_unique<Corpus>();
        r->folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ovra-archive-bench", "", false);
        r->folder.createDirectory();

        const auto env = juce::SystemStats::getEnvironmentVariable ("OVRA_BENCH_SF2", {});
        ovra::fixtures::SoundFontSamples soundFont;
        if (! soundFont.open (env.isNotEmpty() ? juce::File (env) : ovra::fixtures::SoundFontSamples::getDefaultFile()))
            failLoudly ("no SoundFont (scripts/setup installs fluid-soundfont-gm): " + soundFont.getError());

        const auto points = soundFont.readAllPoints();
        if (points.size() < (size_t) numEntries * entryLength)
            failLoudly ("the SoundFont holds fewer than 100 MiB of samples");

        std::vector<ovra::fixtures::ArchiveEntry> entries;
        for (int e = 0; e < numEntries; ++e)
        {
            ovra::fixtures::Recording rec;
            rec.name = "Slice" + juce::String (e);
            rec.sampleRate = sampleRate;
            rec.audio.setSize (1, entryLength);
            for (int i = 0; i < entryLength; ++i)
                rec.audio.setSample (0, i, (float) points[(size_t) e * entryLength + (size_t) i] / 32767.0f);

            juce::String error;
            ovra::fixtures::ArchiveEntry entry;
            entry.name = "Bench.pfv" + juce::String (e + 1);
            entry.flac = ovra::fixtures::encodeFlac (rec, r->folder, error);
            if (error.isNotEmpty())
                failLoudly (error);

            const auto flacFile = r->folder.getChildFile ("peer" + juce::String (e) + ".flac");
            flacFile.replaceWithData (entry.flac.getData(), entry.flac.getSize());
            r->flacFiles.add (flacFile);
            r->flacBytes += (juce::int64) entry.flac.getSize();
            entries.push_back (std::move (entry));
        }

        // Two entries cross part boundaries: three parts.
        entries[2].splitAt = { entries[2].flac.getSize() / 2 };
        entries[5].splitAt = { entries[5].flac.getSize() / 3 };
        const auto archiveFolder = r->folder.getChildFile ("archive");
        archiveFolder.createDirectory();
        const auto parts = ovra::fixtures::writeArchive (archiveFolder, "Bench", R"({"Name":"Bench","BitDepth":16})", entries);
        if (parts.size() != 3)
            failLoudly ("the archive has no three parts");

        r->part1 = parts[0];
        r->rawMegabytes = (double) numEntries * entryLength * 2.0 / (1024.0 * 1024.0);
        r->audioSeconds = (double) numEntries * entryLength / sampleRate;
        return r;
    }();
    return *c;
}

/** CPU seconds of every thread of this process so far. */
double processSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
           + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) * 1.0e-6;
}

double wallSeconds (const std::function<void()>& work)
{
    const auto t0 = juce::Time::getMillisecondCounterHiRes();
    work();
    return (juce::Time::getMillisecondCounterHiRes() - t0) * 0.001;
}

/** The CPU seconds of each timed round, ours or the peer's. */
std::vector<double>& cpuSeconds (bool ours)
{
    static std::vector<double> o, p;
    return ours ? o : p;
}

struct NoThread : juce::Thread
{
    NoThread() : juce::Thread ("Archive bench") {}
    void run() override {}
};

double extractOnce (const Corpus& c)
{
    const auto target = c.folder.getChildFile ("out");
    target.deleteRecursively();
    NoThread thread;
    zorv::ZorvArchiver archiver (thread);
    double progress = 0, part = 0, total = 0;
    zorv::ZorvArchiver::ExtractOptions options;
    options.overwriteMode = zorv::ZorvArchiver::ForceOverwrite;
    options.archiveFile = c.part1;
    options.targetDirectory = target;
    options.progress = &progress;
    options.partProgress = &part;
    options.totalProgress = &total;

    bool ok = false;
    const double cpu0 = processSeconds();
    const double seconds = wallSeconds ([&] { ok = archiver.extractArchive (options); });
    cpuSeconds (true).push_back (processSeconds() - cpu0);
    if (! ok)
        failLoudly ("the extraction failed");
    return seconds;
}

/** The peer's ways of writing what it decodes: a file for each entry every way, as ours does. */
const char* const flacOutputs[] = { "WAV files, one process per file", "raw files, one process per file",
                                    "WAV files, one process for all files" };

double flacDecodeOnce (const Corpus& c, int output)
{
    const auto before = ovra::bench::childSeconds();
    const auto t0 = juce::Time::getMillisecondCounterHiRes();

    if (output == 2)
    {
        juce::ChildProcess process;
        juce::StringArray command { "flac", "-d", "-f", "-s" };
        for (const auto& f : c.flacFiles)
            command.add (f.getFullPathName());

        if (! process.start (command, juce::ChildProcess::wantStdErr))
            failLoudly ("could not start flac (install it with scripts/setup)");

        const auto text = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (300000) || process.getExitCode() != 0)
            failLoudly ("flac -d failed: " + text);

        const double seconds = (juce::Time::getMillisecondCounterHiRes() - t0) * 0.001;
        for (const auto& f : c.flacFiles)
            if (! f.withFileExtension ("wav").deleteFile())
                failLoudly ("flac -d wrote no " + f.withFileExtension ("wav").getFullPathName());

        cpuSeconds (false).push_back (ovra::bench::childSeconds() - before);
        return seconds;
    }

    double seconds = 0.0;

    for (int e = 0; e < c.flacFiles.size(); ++e)
    {
        const auto wav = c.folder.getChildFile ("peer" + juce::String (e) + (output == 0 ? ".wav" : ".raw"));
        juce::ChildProcess process;
        juce::StringArray command { "flac", "-d", "-f", "-s", "-o", wav.getFullPathName(), c.flacFiles[e].getFullPathName() };
        if (output == 1)
            for (auto* option : { "--sign=signed", "--endian=little", "--force-raw-format" })
                command.insert (2, option);

        if (! process.start (command, juce::ChildProcess::wantStdErr))
            failLoudly ("could not start flac (install it with scripts/setup)");

        const auto output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (300000) || process.getExitCode() != 0)
            failLoudly ("flac -d failed: " + output);
        seconds = (juce::Time::getMillisecondCounterHiRes() - t0) * 0.001; // not the deletion
        wav.deleteFile();
    }

    cpuSeconds (false).push_back (ovra::bench::childSeconds() - before);
    return seconds;
}
} // namespace

void ArchiveExtraction (benchmark::State& state)
{
    ovra::bench::requireCommand ("ZorvArchiveBench", "flac", "flac");
    const auto& c = corpus();

    std::vector<ovra::bench::PeerCandidate> candidates;
    for (auto* output : flacOutputs)
        candidates.push_back ({ juce::String ("flac -d to ") + output });
    std::printf ("\n");
    const int best = ovra::bench::trialPeers ("flac", candidates, [&] (int output) { return flacDecodeOnce (c, output); },
                                              "the fastest way of writing the decoded entries to files; it always checks the "
                                              "MD5 sum of what it decodes, and offers no switch for speed");
    cpuSeconds (true).clear();
    cpuSeconds (false).clear();
    const auto medians = ovra::bench::alternate ([&] { return extractOnce (c); }, [&] { return flacDecodeOnce (c, best); });
    const double ourCpu = ovra::bench::median (cpuSeconds (true)), peerCpu = ovra::bench::median (cpuSeconds (false));

    std::printf ("\nsample archive: %d entries, %.1f MB of 16-bit audio (%.0f s), %.1f MB of FLAC in 3 parts\n", numEntries,
                 c.rawMegabytes, c.audioSeconds, (double) c.flacBytes / (1024.0 * 1024.0));
    // Extraction (decoding and writing monoliths) may take at most the wall time of the decoder alone.
    constexpr double allowedRatio = 1.0;
    if (! (medians.ours > 0.0) || ! (medians.peer > 0.0))
        failLoudly ("no time measured for the extraction or for flac");
    std::printf ("RATIO archive extraction vs %s | ours %8.1f ms | peer %8.1f ms | wall time ratio %5.2f | goal <= %.2f\n",
                 candidates[(size_t) best].configuration.toRawUTF8(), medians.ours * 1000.0, medians.peer * 1000.0,
                 medians.ours / medians.peer, allowedRatio);
    std::printf ("  CPU time: ours %.1f ms on %d threads at most, flac %.1f ms (ratio %.2f)\n", ourCpu * 1000.0,
                 juce::jlimit (1, 8, juce::SystemStats::getNumCpus() / 2) + 1, peerCpu * 1000.0, ourCpu / juce::jmax (peerCpu, 1.0e-9));
    std::printf ("  ours %.1f MB/s, %.0f x real time; flac -d %.1f MB/s, %.0f x real time\n", c.rawMegabytes / medians.ours,
                 c.audioSeconds / medians.ours, c.rawMegabytes / medians.peer, c.audioSeconds / medians.peer);

    for (auto _ : state)
        benchmark::DoNotOptimize (medians.ours);

    state.counters["time_ratio"] = medians.ours / medians.peer;
    state.counters["MB_per_s"] = c.rawMegabytes / medians.ours;

    if (medians.ours / medians.peer > allowedRatio)
        ovra::bench::missGoal ("ZorvArchiveBench", "the extraction takes " + juce::String (medians.ours / medians.peer, 2)
                                                       + " times flac -d (goal at most " + juce::String (allowedRatio, 2) + ")");
}

BENCHMARK (ArchiveExtraction)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace zorvArchiveBench
