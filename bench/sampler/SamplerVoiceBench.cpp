// The sampler's streaming voices beside fluidsynth rendering the same notes of the same SoundFont
// from memory, in the same run:
//
// - ours: a factory-made sampler plays a monolith map of stereo recordings taken from Debian's
//   FluidR3 SoundFont, 64 held notes rendered offline (the host's non-realtime switch, so the
//   loader reads inline and every read is counted) at blocks of 64, 256 and 512 samples; the
//   figure is note-seconds of audio per CPU second of the rendering thread;
// - the peer: "fluidsynth -ni -F out.wav" renders a MIDI file of the same 64 notes, held as long,
//   with the same SoundFont at the same rate and period size (reverb and chorus off); its figure is
//   note-seconds per CPU second of the child process, less the same render without notes (its start
//   and the loading of the SoundFont).
//
// And the memory per preloaded sample at PreloadSize 8192: the sampler's memory figure beside the
// growth of the resident memory while a map of 256 monolith samples loads.
//
//   OVRA_FIXTURE_SF2=<file.sf2>   SoundFont to take the recordings from
//   OVRA_BENCH_ROUNDS=<n>         rounds per comparison (default 7)
//
// A missing SoundFont or fluidsynth, a failing render or a sampler that plays fewer notes than
// asked is an error: the program exits with status 1. HOME points at a temporary folder, so the
// sample-folder link the benchmark writes never touches the user's.
#include "bench/support/PeerComparison.h"
#include "bench/support/RootChainController.h"
#include "bench/support/ScopedBenchHome.h"
#include "frontend/files/FrontendHandler.h"
#include "pools/PoolReference.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSound.h"
#include "sampler/SampleMap.h"
#include "tools/samplefixtures/MonolithFixture.h"
#include "vq_core/factory/FactoryTypeTables.h"
#include "vq_core/factory/ModulatorSynthChainFactoryType.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace samplerVoiceBench
{
namespace
{
constexpr int numNotes = 64;
constexpr int firstNote = 36;
constexpr double sampleRate = 44100.0;
constexpr double noteSeconds = 1.0;
constexpr int numMemorySamples = 256;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("SamplerVoiceBench", why);
}

juce::int64 residentBytes()
{
    long pages = 0, resident = 0;
    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return (juce::int64) resident * (juce::int64) sysconf (_SC_PAGESIZE);
}

using BenchController = ovra::bench::RootChainController;

struct Material
{
    Material()
    {

        fluidsynth = juce::File ("/usr/bin/fluidsynth");
        if (! fluidsynth.existsAsFile())
            failLoudly ("fluidsynth is missing (scripts/setup installs it)");

        soundFontFile = ovra::fixtures::SoundFontSamples::getDefaultFile();
        ovra::fixtures::SoundFontSamples soundFont;
        if (! soundFont.open (soundFontFile))
            failLoudly (soundFont.getError() + " (scripts/setup installs fluid-soundfont-gm)");

        juce::String error;
        recordings = ovra::fixtures::pickRecordings (soundFont, 0, 3, error, 60000);
        if (recordings.empty())
            failLoudly (error);

        samples = home.getChildFile ("Samples");
        samples.createDirectory();
        ovra::FrontendHandler::setSampleLocation (samples);
        set = ovra::fixtures::writeMonolithSet (recordings, samples, "Bench/Voices", ovra::fixtures::MonolithLayout::onePart);

        // The 64 keys split among the recordings; a held note plays its sample to the end.
        const int keysEach = (numNotes + (int) recordings.size() - 1) / (int) recordings.size();
        for (int i = 0; i < set.sampleMap.getNumChildren(); ++i)
        {
            auto child = set.sampleMap.getChild (i);
            const int low = firstNote + i * keysEach;
            child.setProperty ("LoKey", low, nullptr);
            child.setProperty ("HiKey", low + keysEach - 1, nullptr);
            child.setProperty ("Root", low + keysEach / 2, nullptr);
        }

        mapFile = home.getChildFile ("Voices.xml");
        mapFile.replaceWithText (set.sampleMap.toXmlString());

        // The peer's input: the same notes, held for the same time.
        juce::MidiMessageSequence seq;
        for (int n = 0; n < numNotes; ++n)
        {
            seq.addEvent (juce::MidiMessage::noteOn (1, firstNote + n, (juce::uint8) 127), 0.0);
            seq.addEvent (juce::MidiMessage::noteOff (1, firstNote + n), noteSeconds * 960.0 * 2.0);
        }
        seq.updateMatchedPairs();
        midiFile = writeMidi (seq, "notes.mid");

        // The same length without notes: fluidsynth's start (loading the SoundFont) and its
        // silent render, taken off its figure.
        juce::MidiMessageSequence silent;
        silent.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0.0);
        silent.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), noteSeconds * 960.0 * 2.0);
        silentFile = writeMidi (silent, "silent.mid");
    }

    juce::File writeMidi (const juce::MidiMessageSequence& seq, const char* name)
    {
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960); // 120 bpm: two quarters a second
        midi.addTrack (seq);
        auto file = home.getChildFile (name);
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! midi.writeTo (out))
            failLoudly ("cannot write the MIDI file");
        return file;
    }

    const ovra::bench::ScopedBenchHome scopedHome;
    const juce::File home = scopedHome.getFile();
    juce::File samples, fluidsynth, soundFontFile, mapFile, midiFile, silentFile;
    std::vector<ovra::fixtures::Recording> recordings;
    ovra::fixtures::MonolithSet set;
};

Material& material()
{
    static Material m;
    return m;
}

/** One running engine with one sampler and the map loaded. */
struct Engine
{
    explicit Engine (int blockSize, int preloadSize = 2048) : block (blockSize)
    {
        ovra::ModulatorSynthChainFactoryType factory (256, mc.root.get());
        sampler = dynamic_cast<ovra::ModulatorSampler*> (
            factory.createProcessor (ovra::FactoryTypeTables::soundGenerators().indexOf ("StreamingSampler"), "Sampler"));
        if (sampler == nullptr)
            failLoudly ("the factory made no sampler");

        sampler->addProcessorsWhenEmpty();
        mc.root->getHandler()->add (sampler, nullptr);
        sampler->setAttribute (ovra::ModulatorSampler::PreloadSize, (float) preloadSize, juce::dontSendNotification);
        sampler->loadSampleMap (ovra::PoolReference (&mc, material().mapFile.getFullPathName(), 2));
        mc.prepareToPlay (sampleRate, block);
        mc.getSampleManager().setNonRealtime (true);

        buffer.setSize (2, block);
        juce::MidiBuffer none;
        mc.processBlockCommon (buffer, none);
    }

    /** CPU seconds of this thread for all notes held noteSeconds; fails when fewer voices play. */
    double render()
    {
        juce::MidiBuffer on, off, none;
        for (int n = 0; n < numNotes; ++n)
        {
            on.addEvent (juce::MidiMessage::noteOn (1, firstNote + n, (juce::uint8) 127), 0);
            off.addEvent (juce::MidiMessage::noteOff (1, firstNote + n), 0);
        }

        const int numBlocks = (int) (noteSeconds * sampleRate) / block;
        const double t0 = ovra::bench::threadSeconds();

        for (int b = 0; b < numBlocks; ++b)
        {
            buffer.clear();
            mc.processBlockCommon (buffer, b == 0 ? on : none);

            if (b == 0 && sampler->getNumActiveVoices() != numNotes)
                failLoudly ("the sampler plays " + juce::String (sampler->getNumActiveVoices()) + " of " + juce::String (numNotes) + " notes");
        }

        const double t = ovra::bench::threadSeconds() - t0;

        for (int b = 0; b < 64 && sampler->getNumActiveVoices() > 0; ++b)
            mc.processBlockCommon (buffer, b == 0 ? off : none);

        return t;
    }

    BenchController mc;
    ovra::ModulatorSampler* sampler = nullptr;
    juce::AudioSampleBuffer buffer;
    const int block;
};

double runFluidsynth (int blockSize, const juce::File& midiFile)
{
    auto& mat = material();
    const auto out = mat.home.getChildFile ("fluid.wav");
    const juce::StringArray command { mat.fluidsynth.getFullPathName(), "-ni", "-q", "-R", "0", "-C", "0", "-r", "44100",
                                      "-z", juce::String (blockSize), "-F", out.getFullPathName(), mat.soundFontFile.getFullPathName(),
                                      midiFile.getFullPathName() };
    const auto before = ovra::bench::childSeconds();
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdErr))
        failLoudly ("fluidsynth does not start");

    const auto messages = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (60000) || process.getExitCode() != 0 || out.getSize() < 1000)
        failLoudly ("fluidsynth failed: " + messages);

    return ovra::bench::childSeconds() - before;
}

void StreamingVoicesPerCore (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    material();
    Engine engine (blockSize);

    ovra::bench::Medians m;
    for (auto _ : state)
        m = ovra::bench::alternate ([&] { return engine.render(); }, [&] {
            const auto& mat = material();
            return juce::jmax (1.0e-6, runFluidsynth (blockSize, mat.midiFile) - runFluidsynth (blockSize, mat.silentFile));
        });

    // The peer's figure is the render of the notes (their release tail included) less a render of
    // the same length without notes; ours covers the held notes.
    const double noteSecondsTotal = numNotes * noteSeconds;
    const double ours = noteSecondsTotal / m.ours;
    const double peer = noteSecondsTotal / m.peer;
    state.counters["ours_notes_per_core"] = ours;
    state.counters["peer_notes_per_core"] = peer;
    std::printf ("\nMedians of %d alternating rounds: CPU time of the rendering thread (ours), of the child process (fluidsynth)\n",
                 ovra::bench::rounds());
    std::printf ("RATIO sampler voices | %d stereo notes, block %d | ours %8.0f notes per core | fluidsynth %8.0f notes per core | ratio %5.2f\n",
                 numNotes, blockSize, ours, peer, ours / peer);
    std::fflush (stdout);
}

void MemoryPerPreloadedSample (benchmark::State& state)
{
    auto& mat = material();

    // A map of 256 samples: the recordings under 256 names, so that none shares a streaming sound.
    std::vector<ovra::fixtures::Recording> many;
    for (int i = 0; i < numMemorySamples; ++i)
        many.push_back (mat.recordings[(size_t) i % mat.recordings.size()]);

    const auto folder = mat.home.getChildFile ("Many");
    folder.createDirectory();
    auto set = ovra::fixtures::writeMonolithSet (many, mat.samples, "Bench/Many", ovra::fixtures::MonolithLayout::onePart);
    for (int i = 0; i < set.sampleMap.getNumChildren(); ++i)
        set.sampleMap.getChild (i).setProperty ("FileName", "take" + juce::String (i), nullptr);

    juce::int64 counted = 0, grown = 0, streaming = 0;
    int voices = 0;

    for (auto _ : state)
    {
        Engine engine (512, 8192);
        auto* s = engine.sampler;
        const auto before = residentBytes();
        s->getSampleMap()->loadFromValueTree (set.sampleMap.createCopy());
        s->refreshTemporaryVoiceBuffer();
        grown = residentBytes() - before;

        if (s->getNumSamplerSounds() != numMemorySamples)
            failLoudly ("the map gave " + juce::String (s->getNumSamplerSounds()) + " sounds");

        voices = s->getNumVoices();
        streaming = (juce::int64) 8 * s->getBufferSize() * voices;
        counted = s->getMemoryUsage();
    }

    const double perSample = (double) (counted - streaming) / numMemorySamples;
    state.counters["bytes_per_sample"] = perSample;
    std::printf ("\nMEMORY sampler | PreloadSize 8192, %d stereo monolith samples | memory figure %.0f bytes per sample (%.2f MB in all, "
                 "%.2f MB of it the streaming buffers of %d voices) | resident growth %.0f bytes per sample (%.2f MB)\n",
                 numMemorySamples, perSample, (double) counted / 1048576.0, (double) streaming / 1048576.0, voices,
                 (double) grown / numMemorySamples, (double) grown / 1048576.0);
    std::fflush (stdout);
}

const bool samplerVoiceBenchRegistered = []
{
    for (int b : { 64, 256, 512 })
        benchmark::RegisterBenchmark ("Sampler/StreamingVoicesPerCore", StreamingVoicesPerCore)->Arg (b)->Iterations (1);

    benchmark::RegisterBenchmark ("Sampler/MemoryPerPreloadedSample", MemoryPerPreloadedSample)->Iterations (1);
    return true;
}();
} // namespace
} // namespace samplerVoiceBench
