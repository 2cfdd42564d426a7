// A File object's writeAudioFile on 60 s of stereo (two buffers, as a script hands them over)
// beside Debian's `sox` writing the same samples from a raw float file: 24-bit WAV and 16-bit FLAC
// (ours at the highest compression level; sox tried at every level, the fastest whose file is no
// larger than ours compared), sox without dither, as the writer does not dither either.
// The two alternate round after round; ours is the CPU time of this thread, the peer's the CPU
// time of its process. Each side writes into a temporary folder.
//
//   OVRA_BENCH_ROUNDS=<n>   rounds per comparison (default 7)
//
// A missing `sox`, or a failing write on either side, ends the program with status 1.

#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "scripting/api/ScriptFileObjects.h"
#include "vq_core/data/VariantBuffer.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <memory>
#include <random>

namespace fileAudioWriteBench
{
constexpr double sampleRate = 44100.0;
constexpr int numSamples = 60 * 44100;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("FileAudioWriteBench", why);
}

juce::String findSox()
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin"), ":", ""))
        if (const auto f = juce::File (folder).getChildFile ("sox"); folder.isNotEmpty() && f.existsAsFile())
            return f.getFullPathName();

    failLoudly ("sox is missing (install Debian's sox with scripts/setup)");
}

/** Two channels of music-like material (a few partials, a slow tremolo, a little noise), held in
    buffers as a script holds them, and the same samples interleaved in a raw float file. */
struct Corpus
{
    Corpus()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ovra-file-write-bench");
        folder.deleteRecursively();
        folder.createDirectory();

        std::mt19937 random (69);
        std::normal_distribution<float> noise (0.0f, 0.003f);
        juce::Array<juce::var> channels;
        std::vector<float> interleaved ((size_t) numSamples * 2);

        for (int c = 0; c < 2; ++c)
        {
            auto* b = new juce::VariantBuffer (numSamples);
            channels.add (juce::var (b));
            auto* d = b->getWritePointer();

            for (int i = 0; i < numSamples; ++i)
            {
                const double t = i / sampleRate;
                double v = 0.0;

                for (int partial = 1; partial <= 5; ++partial)
                    v += std::sin (juce::MathConstants<double>::twoPi * (220.0 + 3.0 * c) * partial * t) / (partial * 2.5);

                d[i] = (float) (v * (0.6 + 0.3 * std::sin (0.7 * t))) + noise (random);
                interleaved[(size_t) i * 2 + (size_t) c] = d[i];
            }
        }

        data = channels;
        rawFile = folder.getChildFile ("input.f32");

        if (! rawFile.replaceWithData (interleaved.data(), interleaved.size() * sizeof (float)))
            failLoudly ("could not write " + rawFile.getFullPathName());
    }

    ~Corpus() { folder.deleteRecursively(); }

    juce::File folder, rawFile;
    juce::var data;
};

const Corpus& corpus()
{
    static const std::unique_ptr<Corpus> c = std::make_unique<Corpus>();
    return *c;
}

double writeOurs (const Corpus& c, const juce::String& name, int bitDepth)
{
    const auto target = c.folder.getChildFile ("ours-" + name);
    target.deleteFile();
    const ovra::ScriptingObjects::ScriptFile::Ptr file (new ovra::ScriptingObjects::ScriptFile (nullptr, target));

    bool ok = false;
    const double seconds = ovra::bench::timed ([&] { ok = file->writeAudioFile (c.data, sampleRate, bitDepth); });

    if (! ok)
        failLoudly ("writeAudioFile failed for " + name);

    return seconds;
}

double writeSox (const Corpus& c, const juce::String& sox, const juce::String& name, int bitDepth, int flacLevel = 8)
{
    const auto target = c.folder.getChildFile ("sox-" + name);
    target.deleteFile();

    juce::StringArray command { sox, "-D", "-V1", "-t", "f32", "-r", "44100", "-c", "2", c.rawFile.getFullPathName(),
                                "-b", juce::String (bitDepth) };

    if (target.hasFileExtension ("flac"))
        command.addArray ({ "-C", juce::String (flacLevel) });

    command.add (target.getFullPathName());

    const auto before = ovra::bench::childSeconds();
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdErr))
        failLoudly ("could not start " + sox);

    const auto output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (300000) || process.getExitCode() != 0)
        failLoudly (command.joinIntoString (" ") + " failed: " + output);

    return ovra::bench::childSeconds() - before;
}

/** Both sides must have written the whole length. */
void checkLength (const juce::File& f)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (f));

    if (reader == nullptr || reader->lengthInSamples != numSamples || reader->numChannels != 2)
        failLoudly (f.getFullPathName() + " does not hold 60 s of stereo");
}

void compare (benchmark::State& state, const juce::String& name, int bitDepth)
{
    const auto& c = corpus();
    const auto sox = findSox();
    const auto ours = c.folder.getChildFile ("ours-" + name), peer = c.folder.getChildFile ("sox-" + name);
    int level = 8;

    std::printf ("\n");
    if (name.endsWith (".flac"))
    {
        // Every compression level of sox: the comparison runs the fastest whose file is no larger
        // than ours (equal or better compression).
        writeOurs (c, name, bitDepth);
        std::vector<ovra::bench::PeerCandidate> candidates;
        std::vector<double> sizes;
        for (int l = 0; l <= 8; ++l)
        {
            writeSox (c, sox, name, bitDepth, l);
            sizes.push_back ((double) peer.getSize());
            const bool small = peer.getSize() <= ours.getSize();
            candidates.push_back ({ "sox -D -C " + juce::String (l), 0.0, small,
                                    juce::String ((double) peer.getSize() / 1048576.0, 2) + " MB (ours "
                                        + juce::String ((double) ours.getSize() / 1048576.0, 2) + " MB)" });
        }
        const auto means = ovra::bench::smallestStandsIn (candidates, sizes, "the fastest whose file is no larger than ours");
        level = ovra::bench::trialPeers ("sox", candidates, [&] (int l) { return writeSox (c, sox, name, bitDepth, l); }, means);
    }
    else
    {
        ovra::bench::printPeerConfiguration ("sox", "sox -D (no dither) writing 24-bit WAV from raw 32-bit floats",
                                             "a WAV file has no settings that change its speed; without dither sox does what ours does");
    }

    const auto medians = ovra::bench::alternate ([&] { return writeOurs (c, name, bitDepth); },
                                                 [&] { return writeSox (c, sox, name, bitDepth, level); });

    checkLength (ours);
    checkLength (peer);

    std::printf ("RATIO writeAudioFile %s vs sox%s | ours %7.1f ms | peer %7.1f ms | time ratio %5.2f | size ratio %5.3f\n",
                 name.toRawUTF8(), name.endsWith (".flac") ? (" -C " + juce::String (level)).toRawUTF8() : "", medians.ours * 1000.0, medians.peer * 1000.0, medians.ours / medians.peer,
                 (double) ours.getSize() / (double) juce::jmax ((juce::int64) 1, peer.getSize()));

    for (auto _ : state)
        benchmark::DoNotOptimize (medians.ours);

    state.counters["time_ratio"] = medians.ours / medians.peer;
    state.counters["x_real_time"] = 60.0 / medians.ours;
}

void WriteAudioFileWav24 (benchmark::State& state) { compare (state, "stereo24.wav", 24); }
void WriteAudioFileFlac16 (benchmark::State& state) { compare (state, "stereo16.flac", 16); }

BENCHMARK (WriteAudioFileWav24)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (WriteAudioFileFlac16)->Iterations (1)->Unit (benchmark::kMillisecond);
} // namespace fileAudioWriteBench
