// The wavelet pitch detector beside aubio's pitch detector (aubiopitch, every one of its methods;
// the best for the job is the one with the most blocks right, then the least CPU time) on the same
// blocks: synthesised tones and SoundFont recordings whose root keys are known. Prints, per
// material, how many blocks each got right (within 50 cents), how many it put an octave off and
// how many it found nothing in, and the CPU time per block of 4,096 samples.
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "sampler/pitch/PitchDetection.h"
#include "tools/samplefixtures/SoundFontSamples.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace pitchDetectionBench
{

namespace
{
constexpr int pitchBlock = 4096;

[[noreturn]] void failPitchBench (const juce::String& why)
{
    ovra::bench::failLoudly ("PitchDetectionBench", why);
}

struct PitchBlock
{
    std::vector<double> samples;
    double expected = 0.0; // Hz
};

struct Material
{
    juce::String name;
    double sampleRate = 44100.0;
    std::vector<PitchBlock> blocks;
};

std::vector<Material> makeMaterials()
{
    std::vector<Material> materials;
    constexpr double twoPi = 6.283185307179586;

    Material sines { "synthesised sines 80-2000 Hz", 44100.0, {} }, saws { "synthesised sawtooths 80-2000 Hz", 44100.0, {} };
    for (double f = 80.0; f <= 2000.0; f *= 1.0594630943592953)
        for (int b = 0; b < 4; ++b)
        {
            PitchBlock sine { std::vector<double> (pitchBlock), f }, saw { std::vector<double> (pitchBlock, 0.0), f };
            for (int i = 0; i < pitchBlock; ++i)
            {
                const double t = (double) (b * pitchBlock + i) / 44100.0;
                sine.samples[(size_t) i] = 0.8 * std::sin (twoPi * f * t);
                for (int k = 1; k * f < 22050.0; ++k)
                    saw.samples[(size_t) i] += 0.5 / k * std::sin (twoPi * k * f * t);
            }
            sines.blocks.push_back (std::move (sine));
            saws.blocks.push_back (std::move (saw));
        }
    materials.push_back (std::move (sines));
    materials.push_back (std::move (saws));

    // Looped (sustained) mono or left recordings with a root key, one material per sample rate:
    // the blocks after the first 2,048 samples, at most three per recording.
    ovra::fixtures::SoundFontSamples font;
    if (! font.open (ovra::fixtures::SoundFontSamples::getDefaultFile()))
        failPitchBench (font.getError() + " (scripts/setup installs fluid-soundfont-gm; or set OVRA_FIXTURE_SF2)");

    std::map<uint32_t, Material> byRate;
    for (const auto& h : font.getHeaders())
    {
        // The pitch is known when every zone that plays the recording agrees on it.
        if (h.zoneKeysAndTuning.empty())
            continue;
        const auto [rootKey, tuning] = h.zoneKeysAndTuning.front();
        bool agreed = true;
        for (const auto& z : h.zoneKeysAndTuning)
            agreed = agreed && z.first == rootKey && z.second == tuning;

        const bool sustained = h.loopEnd > h.loopStart + 32;
        if (! agreed || (h.type != 1 && h.type != 4) || ! sustained || rootKey < 24 || rootKey > 100 || h.sampleRate < 8000
            || h.end < h.start + 2048 + pitchBlock)
            continue;

        auto& m = byRate[h.sampleRate];
        m.name = "SoundFont recordings at " + juce::String (h.sampleRate) + " Hz";
        m.sampleRate = h.sampleRate;
        // Played at its root key with the zone's tuning, the recording sounds at that key.
        const double expected = 440.0 * std::pow (2.0, (rootKey - 69 - (h.pitchCorrection + tuning) / 100.0) / 12.0);

        for (uint32_t at = h.start + 2048, n = 0; at + pitchBlock <= h.end && n < 3; at += pitchBlock, ++n)
        {
            const auto points = font.readPoints (at, pitchBlock);
            if (points.size() != (size_t) pitchBlock)
                failPitchBench ("cannot read the recording " + h.name);
            PitchBlock block { std::vector<double> (pitchBlock), expected };
            for (int i = 0; i < pitchBlock; ++i)
                block.samples[(size_t) i] = points[(size_t) i] / 32768.0;
            m.blocks.push_back (std::move (block));
        }
    }
    for (auto& [rate, m] : byRate)
        if (m.blocks.size() >= 100) // fewer would not time the peer
            materials.push_back (std::move (m));

    return materials;
}

const std::vector<Material>& materials()
{
    static const auto all = makeMaterials();
    return all;
}

struct Score
{
    int right = 0, octave = 0, none = 0, wrong = 0;
    double secondsPerBlock = 0.0;

    void add (double found, double expected)
    {
        if (found <= 0.0)
        {
            ++none;
            return;
        }
        const double cents = 1200.0 * std::log2 (found / expected);
        const double fromOctave = std::abs (cents) - 1200.0 * std::round (std::abs (cents) / 1200.0);
        if (std::abs (cents) <= 50.0)
            ++right;
        else if (std::abs (fromOctave) <= 50.0)
            ++octave;
        else
            ++wrong;
    }
};

Score scoreOurs (const Material& m)
{
    Score s;
    for (const auto& b : m.blocks)
        s.add (ovra::computeWaveletPitch (b.samples.data(), pitchBlock) * m.sampleRate / 44100.0, b.expected);

    std::vector<double> times;
    for (int r = 0; r < ovra::bench::rounds(); ++r)
        times.push_back (ovra::bench::timed ([&] {
            double sum = 0.0;
            for (const auto& b : m.blocks)
                sum += ovra::computeWaveletPitch (b.samples.data(), pitchBlock);
            benchmark::DoNotOptimize (sum);
        }));
    s.secondsPerBlock = ovra::bench::median (times) / (double) m.blocks.size();
    return s;
}

juce::File writeWav (const Material& m, size_t numBlocks, const juce::File& file)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), m.sampleRate, 1, 32, {}, 0));
    if (writer == nullptr)
        failPitchBench ("cannot write " + file.getFullPathName());

    juce::AudioBuffer<float> buffer (1, pitchBlock);
    for (size_t b = 0; b < numBlocks; ++b)
    {
        for (int i = 0; i < pitchBlock; ++i)
            buffer.setSample (0, i, (float) m.blocks[b].samples[(size_t) i]);
        writer->writeFromAudioSampleBuffer (buffer, 0, pitchBlock);
    }
    return file;
}

/** Runs aubiopitch over the file, one analysis per block; returns one frequency per block. */
std::vector<double> runAubio (const juce::File& wav, const char* method, double& cpuSeconds)
{
    juce::ChildProcess aubio;
    const juce::StringArray command { "aubiopitch", "-i", wav.getFullPathName(), "-B", juce::String (pitchBlock), "-H",
                                      juce::String (pitchBlock), "-p", method, "-s", "-90" };
    const double before = ovra::bench::childSeconds();
    if (! aubio.start (command))
        failPitchBench ("aubiopitch not found: scripts/setup installs aubio-tools");
    const auto output = aubio.readAllProcessOutput();
    const bool finished = aubio.waitForProcessToFinish (60000);
    cpuSeconds = ovra::bench::childSeconds() - before;
    // An unfinished process would answer 0 as its exit code (JUCE has not reaped it).
    if (! finished || aubio.getExitCode() != 0)
        failPitchBench ("aubiopitch failed: " + output);

    std::vector<double> found;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.trim().isNotEmpty())
            found.push_back (line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue());
    return found;
}

/** aubio's pitch methods, its default first. */
const char* const aubioMethods[] = { "yinfft", "yin", "yinfast", "mcomb", "fcomb", "schmitt", "specacf" };

Score scoreAubio (const Material& m, const char* method)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("ovra-pitch-bench-" + juce::String ((int) getpid()));
    dir.createDirectory();

    // Each run's CPU time includes the process's start-up: the median of the whole runs minus the
    // median of one-block runs leaves the analysis.
    const auto all = writeWav (m, m.blocks.size(), dir.getChildFile ("all.wav"));
    const auto one = writeWav (m, 1, dir.getChildFile ("one.wav"));
    std::vector<double> found, allTimes, oneTimes;
    for (int r = 0; r < juce::jmax (3, ovra::bench::rounds() / 2); ++r)
    {
        double seconds = 0.0;
        found = runAubio (all, method, seconds);
        allTimes.push_back (seconds);
        runAubio (one, method, seconds);
        oneTimes.push_back (seconds);
    }
    dir.deleteRecursively();
    const double allSeconds = ovra::bench::median (allTimes), oneSeconds = ovra::bench::median (oneTimes);

    if (found.size() < m.blocks.size())
        failPitchBench ("aubiopitch gave " + juce::String ((int) found.size()) + " results for " + juce::String ((int) m.blocks.size()) + " blocks");

    Score s;
    for (size_t b = 0; b < m.blocks.size(); ++b)
        s.add (found[b], m.blocks[b].expected);
    // The process's start-up is what one block costs beyond its analysis.
    s.secondsPerBlock = juce::jmax (0.0, allSeconds - oneSeconds) / (double) juce::jmax<size_t> (1, m.blocks.size() - 1);
    return s;
}

void PitchDetection (benchmark::State& state)
{
    for (auto _ : state)
    {
    }

    std::printf ("\nPitch of blocks of %d samples; right = within 50 cents of the known pitch, octave = a whole number of "
                 "octaves off; CPU time per block (ours: median of %d rounds in this thread; aubiopitch: the process's CPU "
                 "time beyond that of a one-block run)\n",
                 pitchBlock, ovra::bench::rounds());

    for (const auto& m : materials())
    {
        std::vector<std::pair<juce::String, Score>> scores { { "wavelet (ours)", scoreOurs (m) } };
        size_t best = 0;
        for (auto* method : aubioMethods)
        {
            scores.push_back ({ juce::String ("aubio ") + method, scoreAubio (m, method) });
            const auto& s = scores.back().second;
            const auto& b = scores[best].second;
            if (best == 0 || s.right > b.right || (s.right == b.right && s.secondsPerBlock < b.secondsPerBlock))
                best = scores.size() - 1;
        }

        const auto n = (double) m.blocks.size();
        for (const auto& [who, s] : scores)
            std::printf ("PITCH %-40s | %-14s | %4d blocks | right %5.1f%% | octave %5.1f%% | other %5.1f%% | none %5.1f%% | %s us/block\n",
                         m.name.toRawUTF8(), who.toRawUTF8(), (int) n, 100.0 * s.right / n, 100.0 * s.octave / n, 100.0 * s.wrong / n,
                         100.0 * s.none / n,
                         // The children's CPU clock ticks coarsely: a difference of 0 is below its resolution.
                         s.secondsPerBlock > 0.0 ? juce::String (s.secondsPerBlock * 1.0e6, 2).paddedLeft (' ', 8).toRawUTF8() : "     n/a");

        ovra::bench::printPeerConfiguration ("aubiopitch for " + m.name, scores[best].first + ", block and hop " + juce::String (pitchBlock)
                                                                             + ", silence -90 dB",
                                             "of its " + juce::String ((int) std::size (aubioMethods))
                                                 + " methods it gets the most blocks right (then the least CPU time)");
        std::printf ("RATIO pitch %-40s | right: ours %5.1f%% | best aubio (%s) %5.1f%%\n", m.name.toRawUTF8(), 100.0 * scores[0].second.right / n,
                     scores[best].first.toRawUTF8(), 100.0 * scores[best].second.right / n);
    }
    std::fflush (stdout);
}

const bool pitchBenchRegistered = []
{
    benchmark::RegisterBenchmark ("PitchDetection", PitchDetection)->Iterations (1);
    return true;
}();
} // namespace

} // namespace pitchDetectionBench
