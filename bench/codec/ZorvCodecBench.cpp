// The lossless codec on real 16-bit instrument recordings (the sample data of a General MIDI
// SoundFont), side by side with FLAC (-8) and WavPack (-hh): compression ratio and decode speed.
// Skips cleanly when the SoundFont or the command-line tools are missing.
//
//   OVRA_BENCH_SF2=<file.sf2>   SoundFont to take the samples from (default: Debian's FluidR3_GM.sf2)
#include "codec/zorv/BitCompressorKernels.h"
#include "codec/zorv/BitCompressors.h"
#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/OvraLosslessAudioFormat.h"
#include "codec/zorv/OvraLosslessAudioFormatReader.h"
#include "codec/zorv/ZorvMemoryMappedAudioFormatReader.h"
#include "codec/zorv/ZorvSubSectionReader.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>
#include <ctime>

#include <cstdio>
#include <map>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int numSlices = 24;
constexpr int sliceLength = 1 << 18; // 24 slices of 262144 samples: about 2.4 minutes of audio

juce::File soundFontFile()
{
    const auto env = juce::SystemStats::getEnvironmentVariable ("OVRA_BENCH_SF2", {});
    return env.isNotEmpty() ? juce::File (env) : juce::File ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
}

/** Finds the "smpl" chunk (inside LIST "sdta") of a SoundFont and returns its 16-bit samples. */
std::vector<int16_t> readSoundFontSamples (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    char id[5] = {};
    in.read (id, 4);
    in.readInt();
    char form[5] = {};
    in.read (form, 4);
    if (juce::String (id) != "RIFF" || juce::String (form) != "sfbk")
        return {};

    while (! in.isExhausted())
    {
        char chunk[5] = {};
        if (in.read (chunk, 4) != 4)
            break;
        const auto size = (juce::int64) (uint32_t) in.readInt();
        const auto next = in.getPosition() + size + (size & 1);

        if (juce::String (chunk) == "LIST")
        {
            char type[5] = {};
            in.read (type, 4);
            if (juce::String (type) == "sdta")
            {
                const auto end = in.getPosition() + size - 4;
                while (in.getPosition() < end)
                {
                    char sub[5] = {};
                    in.read (sub, 4);
                    const auto subSize = (juce::int64) (uint32_t) in.readInt();
                    if (juce::String (sub) == "smpl")
                    {
                        std::vector<int16_t> samples ((size_t) (subSize / 2));
                        in.read (samples.data(), (int) (samples.size() * 2));
                        return samples;
                    }
                    in.setPosition (in.getPosition() + subSize + (subSize & 1));
                }
            }
        }
        in.setPosition (next);
    }
    return {};
}

/** Slices spread over the whole sample chunk, so many instruments are represented. */
struct Corpus
{
    Corpus()
    {
        const auto file = soundFontFile();
        if (! file.existsAsFile())
        {
            reason = "SoundFont " + file.getFullPathName() + " not found (install fluid-soundfont-gm or set OVRA_BENCH_SF2)";
            return;
        }
        const auto all = readSoundFontSamples (file);
        if (all.size() < (size_t) numSlices * sliceLength)
        {
            reason = "no usable smpl chunk in " + file.getFullPathName();
            return;
        }
        const size_t stride = all.size() / numSlices;
        for (int s = 0; s < numSlices; ++s)
            pcm.insert (pcm.end(), all.begin() + (long) (s * stride), all.begin() + (long) (s * stride + sliceLength));

        floats.setSize (1, (int) pcm.size());
        for (size_t i = 0; i < pcm.size(); ++i)
            floats.setSample (0, (int) i, (float) pcm[i] / 32767.0f);

        // Encoded once here; the encode benchmark measures it again.
        juce::MemoryBlock out;
        zorv::OvraLosslessAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::MemoryOutputStream (out, false), sampleRate, 1, 16, {}, 0));
        w->writeFromAudioSampleBuffer (floats, 0, floats.getNumSamples());
        w.reset();
        zorvStream = out;
    }

    bool available() const { return reason.isEmpty(); }
    double pcmBytes() const { return 2.0 * (double) pcm.size(); }
    double seconds() const { return (double) pcm.size() / sampleRate; }

    std::vector<int16_t> pcm;
    juce::AudioBuffer<float> floats;
    juce::MemoryBlock zorvStream;
    juce::String reason;
};

/** CPU seconds of this thread: the machine may be shared, so wall time would measure the load. */
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** CPU seconds (user + system) of all finished child processes. */
double childSeconds()
{
    rusage u {};
    getrusage (RUSAGE_CHILDREN, &u);
    return (double) u.ru_utime.tv_sec + (double) u.ru_utime.tv_usec * 1.0e-6 + (double) u.ru_stime.tv_sec + (double) u.ru_stime.tv_usec * 1.0e-6;
}

double zorvEncodeSeconds = 0;

Corpus& corpus()
{
    static Corpus c;
    return c;
}

struct Row
{
    double ratio = 0, decodeSeconds = 0, encodeSeconds = 0;
    juce::String note;
};

std::map<juce::String, Row>& results()
{
    static std::map<juce::String, Row> r;
    return r;
}

void report (benchmark::State& state, const juce::String& name, double ratio, double decodeSecondsPerRun, double encodeSecondsPerRun = 0)
{
    auto& row = results()[name];
    row.ratio = ratio;
    if (decodeSecondsPerRun > 0)
        row.decodeSeconds = decodeSecondsPerRun;
    if (encodeSecondsPerRun > 0)
        row.encodeSeconds = encodeSecondsPerRun;
    state.counters["ratio"] = ratio;
    const double seconds = decodeSecondsPerRun > 0 ? decodeSecondsPerRun : encodeSecondsPerRun;
    state.counters["MB/s"] = corpus().pcmBytes() / 1.0e6 / seconds;
    state.counters["xRealtime"] = corpus().seconds() / seconds;
}

bool needCorpus (benchmark::State& state)
{
    if (corpus().available())
        return true;
    state.SkipWithError (corpus().reason.toRawUTF8());
    return false;
}

//==============================================================================
void ZorvEncode (benchmark::State& state)
{
    if (! needCorpus (state))
        return;
    auto& c = corpus();
    double total = 0;
    int runs = 0;
    for (auto _ : state)
    {
        const double t0 = threadSeconds();
        juce::MemoryBlock out;
        zorv::OvraLosslessAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (new juce::MemoryOutputStream (out, false), sampleRate, 1, 16, {}, 0));
        w->writeFromAudioSampleBuffer (c.floats, 0, c.floats.getNumSamples());
        w.reset();
        total += (threadSeconds() - t0);
        ++runs;
        benchmark::DoNotOptimize (out.getData());
    }
    zorvEncodeSeconds = total / runs;
    state.counters["ratio"] = c.pcmBytes() / (double) c.zorvStream.getSize();
    state.counters["xRealtime"] = c.seconds() / zorvEncodeSeconds;
}

/** Float output through the JUCE reader interface. */
void ZorvDecodeFloat (benchmark::State& state)
{
    if (! needCorpus (state))
        return;
    auto& c = corpus();
    zorv::OvraLosslessAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (c.zorvStream, false), true));
    juce::AudioBuffer<float> out (1, 65536);
    double total = 0;
    int runs = 0;
    for (auto _ : state)
    {
        const double t0 = threadSeconds();
        for (int pos = 0; pos < c.floats.getNumSamples(); pos += 65536)
            reader->read (&out, 0, 65536, pos, true, false);
        total += (threadSeconds() - t0);
        ++runs;
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }
    report (state, "ZORV (float reads)", c.pcmBytes() / (double) c.zorvStream.getSize(), total / runs, zorvEncodeSeconds);
}

/** The streaming path: a memory-mapped monolith read in 16 bits through a sub-section reader. */
void ZorvDecodeStreaming16Bit (benchmark::State& state)
{
    if (! needCorpus (state))
        return;
    auto& c = corpus();
    juce::TemporaryFile tmp (".pfv1");
    tmp.getFile().replaceWithData (c.zorvStream.getData(), c.zorvStream.getSize());
    zorv::OvraLosslessAudioFormat format;
    std::unique_ptr<zorv::ZorvMemoryMappedAudioFormatReader> mapped (
        static_cast<zorv::ZorvMemoryMappedAudioFormatReader*> (format.createMemoryMappedReader (tmp.getFile())));
    mapped->mapEntireFile();
    mapped->setTargetAudioDataType (false);
    zorv::ZorvSubSectionReader section (mapped.get(), 0, c.floats.getNumSamples());
    zorv::CodecSampleBuffer buffer (false, 1, 16384);
    double total = 0;
    int runs = 0;
    for (auto _ : state)
    {
        const double t0 = threadSeconds();
        for (int pos = 0; pos < c.floats.getNumSamples(); pos += 16384)
            section.readIntoSampleBuffer (buffer, 0, 16384, pos);
        total += (threadSeconds() - t0);
        ++runs;
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    report (state, "ZORV (16-bit streaming)", c.pcmBytes() / (double) c.zorvStream.getSize(), total / runs, zorvEncodeSeconds);
}

//==============================================================================
juce::File writeWav (const juce::File& folder)
{
    const auto wav = folder.getChildFile ("corpus.wav");
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> w (format.createWriterFor (wav.createOutputStream().release(), sampleRate, 1, 16, {}, 0));
    w->writeFromAudioSampleBuffer (corpus().floats, 0, corpus().floats.getNumSamples());
    return wav;
}

bool run (const juce::StringArray& args, juce::MemoryBlock* output = nullptr)
{
    juce::ChildProcess p;
    if (! p.start (args, output != nullptr ? juce::ChildProcess::wantStdOut : 0))
        return false;
    if (output != nullptr)
    {
        char buffer[65536];
        for (;;)
        {
            const int n = p.readProcessOutput (buffer, sizeof (buffer));
            if (n <= 0)
                break;
            output->append (buffer, (size_t) n);
        }
    }
    p.waitForProcessToFinish (600000);
    return p.getExitCode() == 0;
}

bool haveTool (const char* tool)
{
    return juce::File ("/usr/bin").getChildFile (tool).existsAsFile() || juce::File ("/usr/local/bin").getChildFile (tool).existsAsFile();
}

/** Encodes with a command-line tool once, then times its decoder writing PCM to a pipe. */
void externalCodec (benchmark::State& state, const juce::String& name, const char* encoder, const char* decoder,
                    const juce::StringArray& encodeArgs, const juce::String& extension, const juce::StringArray& decodeArgs)
{
    if (! needCorpus (state))
        return;
    if (! haveTool (encoder) || ! haveTool (decoder))
    {
        state.SkipWithError ((juce::String (encoder) + " is not installed").toRawUTF8());
        return;
    }

    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    folder.createDirectory();
    const auto wav = writeWav (folder);
    const auto packed = folder.getChildFile ("corpus" + extension);

    juce::StringArray enc (encoder);
    enc.addArray (encodeArgs);
    enc.addArray ({ "-o", packed.getFullPathName(), wav.getFullPathName() });
    const double e0 = childSeconds();
    if (! run (enc) || ! packed.existsAsFile())
    {
        state.SkipWithError ((name + " encoding failed").toRawUTF8());
        folder.deleteRecursively();
        return;
    }
    const double encodeSeconds = (childSeconds() - e0);
    // The payload is compared without the container's own fixed overhead being subtracted.
    const double ratio = corpus().pcmBytes() / (double) packed.getSize();

    double total = 0;
    int runs = 0;
    for (auto _ : state)
    {
        juce::StringArray dec (decoder);
        dec.addArray (decodeArgs);
        dec.add (packed.getFullPathName());
        juce::MemoryBlock pcm;
        const double t0 = childSeconds();
        run (dec, &pcm);
        total += (childSeconds() - t0);
        ++runs;
        benchmark::DoNotOptimize (pcm.getData());
    }

    report (state, name + " (CLI to pipe)", ratio, total / runs, encodeSeconds);

    // libFLAC in-process through JUCE's reader, for a like-for-like in-memory figure.
    if (extension == ".flac")
    {
        juce::MemoryBlock data;
        packed.loadFileAsData (data);
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (new juce::MemoryInputStream (data, false), true));
        if (reader != nullptr)
        {
            juce::AudioBuffer<float> out (1, 65536);
            const double t0 = threadSeconds();
            for (int pos = 0; pos < corpus().floats.getNumSamples(); pos += 65536)
                reader->read (&out, 0, 65536, pos, true, false);
            auto& row = results()[name + " (libFLAC in-process)"];
            row.ratio = ratio;
            row.decodeSeconds = (threadSeconds() - t0);
            row.encodeSeconds = encodeSeconds;
        }
    }

    folder.deleteRecursively();
}

void FlacDecode (benchmark::State& state)
{
    externalCodec (state, "FLAC -8", "flac", "flac", { "-8", "-s", "-f" }, ".flac", { "-d", "-c", "-s" });
}

void WavPackDecode (benchmark::State& state)
{
    externalCodec (state, "WavPack -hh", "wavpack", "wvunpack", { "-hh", "-q", "-y" }, ".wv", { "-q", "-y", "-o", "-" });
}

//==============================================================================
/** Unpacking throughput of the packers with their scalar and vector forms. */
void Unpack (benchmark::State& state)
{
    const int width = (int) state.range (0);
    const bool vector = state.range (1) != 0;
    using Fn = void (*) (int16_t*, const uint8_t*, int32_t) noexcept;
    namespace k = zorv::BitCompressors::kernels;
    Fn fn = nullptr;
    switch (width)
    {
        case 6: fn = vector ? k::decompressSixBitVector : k::decompressSixBitScalar; break;
        case 10: fn = vector ? k::decompressTenBitVector : k::decompressTenBitScalar; break;
        case 12: fn = vector ? k::decompressTwelveBitVector : k::decompressTwelveBitScalar; break;
        default: fn = vector ? k::decompressFourteenBitVector : k::decompressFourteenBitScalar; break;
    }
    std::vector<uint8_t> bytes (8192);
    juce::Random r (1);
    for (auto& b : bytes)
        b = (uint8_t) r.nextInt (256);
    std::vector<int16_t> out (1024);
    for (auto _ : state)
    {
        fn (out.data(), bytes.data(), 1024);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * 1024);
}

/** Prints the side-by-side table of everything measured above (runs last). */
void ZorvSummary (benchmark::State& state)
{
    for (auto _ : state)
    {
    }

    if (! corpus().available())
    {
        std::printf ("\nZORV comparison skipped: %s\n", corpus().reason.toRawUTF8());
        return;
    }

    std::printf ("\nCorpus: %d slices of the SoundFont's sample data, %.1f s of 16-bit mono (%.1f MB)\n",
                 numSlices, corpus().seconds(), corpus().pcmBytes() / 1.0e6);
    std::printf ("Speeds are CPU time (this thread, or the child processes for the command-line tools).\n");
    std::printf ("%-32s %8s %14s %12s %14s\n", "codec", "ratio", "decode MB/s", "x realtime", "encode x rt");
    for (auto& [name, row] : results())
    {
        const double mbps = row.decodeSeconds > 0 ? corpus().pcmBytes() / 1.0e6 / row.decodeSeconds : 0;
        const double xrt = row.decodeSeconds > 0 ? corpus().seconds() / row.decodeSeconds : 0;
        const double ert = row.encodeSeconds > 0 ? corpus().seconds() / row.encodeSeconds : 0;
        std::printf ("%-32s %8.3f %14.1f %12.0f %14.0f\n", name.toRawUTF8(), row.ratio, mbps, xrt, ert);
    }
    std::fflush (stdout);
}
} // namespace

BENCHMARK (ZorvEncode)->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (ZorvDecodeFloat)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (ZorvDecodeStreaming16Bit)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (FlacDecode)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (WavPackDecode)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (Unpack)->ArgsProduct ({ { 6, 10, 12, 14 }, { 0, 1 } });
BENCHMARK (ZorvSummary)->Iterations (1);
