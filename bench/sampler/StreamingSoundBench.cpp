// The streaming sound's read paths on real instrument recordings (from Debian's FluidR3
// SoundFont), each beside the plainer way of doing the same job in the same run:
//
// - starting a voice on a monolith sample through the shared whole-file mapping (a small
//   sub-section reader and the first 4096 frames) beside opening the monolith file for that
//   sample (a reader of its own, header parsed, the same frames);
// - streaming a WAV sound through its memory mapping beside its normal file reader;
// - streaming a loop of 8191 frames (held whole in memory) beside one of 8192 (read from the
//   file on every pass).
//
//   OVRA_FIXTURE_SF2=<file.sf2>   SoundFont to take the recordings from
//   OVRA_BENCH_ROUNDS=<n>         rounds per comparison (default 7)
//
// A missing SoundFont, or a read that delivers other frames than the file holds, is an error:
// the program exits with status 1.
#include "bench/support/PeerConfiguration.h"
#include "sampler/StreamingSamplerSound.h"
#include "tools/samplefixtures/MonolithFixture.h"
#include "bench/support/PeerComparison.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace streamingSoundBench
{
namespace
{
// Frames per read throughout. WavStreaming and ShortLoopStreaming also use it as the preload size,
// so a change here moves the point where WAV streaming starts as well.
constexpr int blockLength = 4096;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("StreamingSoundBench", why);
}

/** Three stereo recordings, written as one monolith and as WAV files. */
struct Material
{
    // The steps build on each other: the monolith is written from the picked recordings, and the
    // info object is then made from the files and sample map of that set. Index i means the same
    // recording in recordings, the monolith and wavFiles, which the frame checks rely on.
    Material()
    {
        ovra::fixtures::SoundFontSamples soundFont;
        if (! soundFont.open (ovra::fixtures::SoundFontSamples::getDefaultFile()))
            failLoudly (soundFont.getError() + " (scripts/setup installs fluid-soundfont-gm)");

        juce::String error;
        recordings = ovra::fixtures::pickRecordings (soundFont, 0, 3, error, 60000);
        // Only an empty result stops the run. With one or two recordings the benchmarks still
        // work, since they loop up to recordings.size() or use index 0.
        if (recordings.empty())
            failLoudly (error);

        // createTempFile only picks an unused name and creates nothing on disk, so the directory
        // has to be made before anything is written into it.
        folder = juce::File::createTempFile ("sampler-bench");
        folder.createDirectory();
        set = ovra::fixtures::writeMonolithSet (recordings, folder, "Bench/Strings", ovra::fixtures::MonolithLayout::onePart);
        info = new ovra::ZorvMonolithInfo (set.files);
        info->readSampleLayout (set.sampleMap);

        for (size_t i = 0; i < recordings.size(); ++i)
            wavFiles.add (ovra::fixtures::writeWavFile (recordings[i], folder.getChildFile ("take" + juce::String ((int) i) + ".wav")));
    }

    ~Material() { folder.deleteRecursively(); }

    std::vector<ovra::fixtures::Recording> recordings;
    juce::File folder;
    ovra::fixtures::MonolithSet set;
    ovra::ZorvMonolithInfo::Ptr info;
    juce::Array<juce::File> wavFiles;
    ovra::StreamingSamplerSoundPool pool;
};

// Built on the first call, which each benchmark makes before its timed part, so writing the files
// is not measured. The folder then stays until the static is destroyed at program exit.
Material& material()
{
    static Material m;
    return m;
}

void expectFrame (int got, int wanted, const char* what)
{
    if (got != wanted)
        failLoudly (juce::String (what) + ": a read delivered " + juce::String (got) + " where the file holds " + juce::String (wanted));
}

// Returns a sample on the 16-bit scale whichever type the buffer holds, so it compares exactly
// with a recording's value. A float of 0.5 gives 16384; rounding rather than truncating keeps a
// tiny float error from shifting the result by one.
int frameOf (const zorv::CodecSampleBuffer& b, int channel, int i)
{
    if (b.isFloatingPointBuffer())
        return (int) std::lround (static_cast<const float*> (b.getReadPointer (channel))[i] * 32768.0f);
    return static_cast<const int16_t*> (b.getReadPointer (channel))[i];
}

// Repetitions are chosen for each side separately and before the state loop, so a quick path and a
// slow one can each get a suitable count. The medians are also stored under "sampler", where
// SamplerSummary picks them up.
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
    ovra::bench::comparisons ("sampler").push_back ({ name, m.ours, m.peer });
}

// One timed run starts every recording once, so the reported time covers the whole set and not a
// single voice.
void MonolithVoiceStart (benchmark::State& state)
{
    auto& mat = material();
    zorv::CodecSampleBuffer dest16 (false, 2, blockLength);
    juce::AudioBuffer<float> destFloat (2, blockLength);

    auto ours = [&]
    {
        for (int i = 0; i < (int) mat.recordings.size(); ++i)
        {
            // A new sound is made on every pass, so its construction counts as part of the voice
            // start.
            ovra::StreamingSamplerSound::Ptr sound (new ovra::StreamingSamplerSound (mat.info, 0, i));
            sound->getFileReader().readFromDisk (dest16, 0, blockLength, 0, true);
            // Checking the last frame of the second channel shows that the read reached the end of
            // the block and filled both channels.
            expectFrame (frameOf (dest16, 1, blockLength - 1), mat.recordings[(size_t) i].value (1, blockLength - 1), "monolith voice start");
        }
    };

    auto peer = [&]
    {
        for (int i = 0; i < (int) mat.recordings.size(); ++i)
        {
            // The sample index comes first here, whereas the sound's constructor above takes it
            // last.
            auto reader = mat.info->createReaderForSample (i, 0);
            if (reader == nullptr)
                failLoudly ("no reader for a monolith sample");
            reader->read (&destFloat, 0, blockLength, 0, true, true);
            expectFrame ((int) std::lround (destFloat.getSample (1, blockLength - 1) * 32767.0f),
                         mat.recordings[(size_t) i].value (1, blockLength - 1), "own reader per sample");
        }
    };

    compare (state, "monolith voice start: shared mapping vs own reader", ours, peer);
}

void WavStreaming (benchmark::State& state)
{
    auto& mat = material();
    ovra::StreamingSamplerSound::Ptr sound (new ovra::StreamingSamplerSound (mat.wavFiles[0].getFullPathName(), &mat.pool));
    sound->checkFileReference();
    sound->setPreloadSize (blockLength);
    auto& reader = sound->getFileReader();
    const int length = mat.recordings[0].audio.getNumSamples();
    zorv::CodecSampleBuffer dest (true, 2, blockLength);

    // Both sides share the sound, reader and destination and differ only in the flag. That flag is
    // captured by value because the parameter is gone once the inner lambda is returned.
    auto streamWhole = [&] (bool mapped)
    {
        return [&, mapped]
        {
            // Starts behind the preloaded frames and leaves out a partial block at the end. With
            // 60000 frames the last read is at 53248, as another block from 57344 would pass the
            // end.
            for (int pos = blockLength; pos + blockLength <= length; pos += blockLength)
                reader.readFromDisk (dest, 0, blockLength, pos, mapped);
            // The destination still holds the last block read, so its first frame is at (60000 /
            // 4096 - 1) * 4096 = 53248 in the same example.
            expectFrame (frameOf (dest, 0, 0), mat.recordings[0].value (0, (length / blockLength - 1) * blockLength), "WAV streaming");
        };
    };

    compare (state, "WAV streaming: memory-mapped vs normal reader", streamWhole (true), streamWhole (false));
}

// The two loops differ by a single frame in length, so the work per pass is nearly equal and the
// difference comes from where the frames are read.
void ShortLoopStreaming (benchmark::State& state)
{
    auto& mat = material();
    const int loopStart = 30000;

    auto makeLooped = [&] (int loopLength)
    {
        ovra::StreamingSamplerSound::Ptr sound (new ovra::StreamingSamplerSound (mat.info, 0, 0));
        sound->setPreloadSize (blockLength);
        sound->setLoopStart (loopStart);
        sound->setLoopEnd (loopStart + loopLength);
        sound->setLoopEnabled (true);
        sound->increaseVoiceCount();
        return sound;
    };

    auto cached = makeLooped (8191), streamed = makeLooped (8192);
    // Confirms that the two lengths really fall on either side of the small-loop limit; otherwise
    // both sides would measure the same path.
    if (! cached->isUsingSmallLoopBuffer() || streamed->isUsingSmallLoopBuffer())
        failLoudly ("the loops are not held as expected");

    zorv::CodecSampleBuffer dest (false, 2, blockLength);
    auto loopFor = [&] (ovra::StreamingSamplerSound& sound)
    {
        return [&]
        {
            // The position keeps growing past the loop end and the sound does the wrapping. 64
            // blocks are 262144 frames, about 32 passes of either loop.
            for (int block = 0; block < 64; ++block)
                sound.fillSampleBuffer (dest, blockLength, loopStart + block * blockLength);
            // The last block starts 63 * 4096 = 258048 frames after the loop start. Wrapped, that
            // is 4127 for a length of 8191 and 4096 for 8192, so frames 34127 and 34096 of the
            // recording are expected.
            expectFrame (frameOf (dest, 0, 0), mat.recordings[0].value (0, loopStart + (63 * blockLength) % sound.getLoopLength()), "loop streaming");
        };
    };

    compare (state, "loop streaming: 8191 frames cached vs 8192 streamed", loopFor (*cached), loopFor (*streamed));
}

void SamplerSummary (benchmark::State& state)
{
    // Nothing is timed here, but the library expects each benchmark to run its state loop.
    for (auto _ : state)
    {
    }

    std::printf ("\n");
    ovra::bench::printPeerConfiguration ("plainer ways", "per comparison the plain way named in it: a reader of its own for the "
                                                        "sample, the sound's normal reader, a loop held in memory",
                                         "each does the same job without the path measured, so it is what that path must beat");
    std::printf ("Medians of %d alternating rounds, CPU time of this thread; speedup = peer time / our time\n", ovra::bench::rounds());
    for (const auto& r : ovra::bench::comparisons ("sampler"))
        std::printf ("RATIO streaming sound | %-52s | ours %9.1f us | peer %9.1f us | speedup %5.2f\n", r.name.toRawUTF8(),
                     r.ours * 1.0e6, r.peer * 1.0e6, r.peer / r.ours);
    std::fflush (stdout);
}

// Registration happens during static initialisation, before main runs the benchmarks. One
// iteration is enough because compare repeats the work itself. The summary is registered last, as
// it prints only what the earlier benchmarks have stored.
const bool streamingSoundBenchRegistered = []
{
    benchmark::RegisterBenchmark ("Sampler/MonolithVoiceStart", MonolithVoiceStart)->Iterations (1);
    benchmark::RegisterBenchmark ("Sampler/WavStreaming", WavStreaming)->Iterations (1);
    benchmark::RegisterBenchmark ("Sampler/ShortLoopStreaming", ShortLoopStreaming)->Iterations (1);
    benchmark::RegisterBenchmark ("Sampler/Summary", SamplerSummary)->Iterations (1);
    return true;
}();
} // namespace
} // namespace streamingSoundBench
