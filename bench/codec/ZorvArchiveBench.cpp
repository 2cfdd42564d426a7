// Extraction of a sample archive beside Debian's `flac -d` decoding the same FLAC data.
//
// The corpus is about 100 MB of 16-bit recordings (the sample data of a General MIDI SoundFont),
// cut into eight mono entries, encoded by Debian's `flac` and stored in a three-part archive.
// Each round extracts the whole archive into fresh monoliths (FLAC decoding and codec encoding,
// files written) and runs `flac -d` on the eight FLAC files to WAV files; the two alternate, and
// each prints the median of its rounds. Ours is CPU time of this thread, the peer's CPU time of
// its processes. The peer decodes to WAV files and to raw files (the two ways it writes its
// output); the faster of the two is the comparison, after a trial of three rounds each.
//
//   OVRA_BENCH_SF2=<file.sf2>   SoundFont to take the samples from (default: Debian's FluidR3_GM.sf2)
//   OVRA_BENCH_ROUNDS=<n>       rounds (default 7)
//
// A missing SoundFont or `flac`, or a failing extraction, is an error: the program exits with 1.
#include "codec/zorv/ZorvArchiver.h"
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "tools/samplefixtures/ArchiveFixture.h"

#include <benchmark/benchmark.h>

#include <memory>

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
    const double seconds = ovra::bench::timed ([&] { ok = archiver.extractArchive (options); });
    if (! ok)
        failLoudly ("the extraction failed");
    return seconds;
}

/** The peer's ways of writing what it decodes: a file for each entry either way, as ours does. */
const char* const flacOutputs[] = { "WAV files", "raw files" };

double flacDecodeOnce (const Corpus& c, int output)
{
    const auto before = ovra::bench::childSeconds();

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
        wav.deleteFile();
    }

    return ovra::bench::childSeconds() - before;
}
} // namespace

void ArchiveExtraction (benchmark::State& state)
{
    const auto& c = corpus();

    std::vector<ovra::bench::PeerCandidate> candidates;
    for (auto* output : flacOutputs)
        candidates.push_back ({ juce::String ("flac -d to ") + output });
    std::printf ("\n");
    const int best = ovra::bench::trialPeers ("flac", candidates, [&] (int output) { return flacDecodeOnce (c, output); },
                                              "the faster way of writing the decoded entries to files; it always checks the "
                                              "MD5 sum of what it decodes, and offers no switch for speed");
    const auto medians = ovra::bench::alternate ([&] { return extractOnce (c); }, [&] { return flacDecodeOnce (c, best); });

    std::printf ("\nsample archive: %d entries, %.1f MB of 16-bit audio (%.0f s), %.1f MB of FLAC in 3 parts\n", numEntries,
                 c.rawMegabytes, c.audioSeconds, (double) c.flacBytes / (1024.0 * 1024.0));
    // Extraction (decoding and writing monoliths) may take at most the time of the decoder alone.
    constexpr double allowedRatio = 1.0;
    if (! (medians.ours > 0.0) || ! (medians.peer > 0.0))
        failLoudly ("no time measured for the extraction or for flac");
    std::printf ("RATIO archive extraction vs %s | ours %8.1f ms | peer %8.1f ms | time ratio %5.2f | goal <= %.2f\n",
                 candidates[(size_t) best].configuration.toRawUTF8(), medians.ours * 1000.0, medians.peer * 1000.0,
                 medians.ours / medians.peer, allowedRatio);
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
