// The sampler's streaming voices beside fluidsynth rendering the same notes from the same
// recordings, in the same run and on the same thread:
//
// - ours: a factory-made sampler plays a monolith map of eight stereo recordings taken from
//   Debian's FluidR3 SoundFont, each over 16 keys, 128 notes (every key) held for 30 s and looped,
//   rendered offline (the host's non-realtime switch, so the loader reads inline and every read is
//   counted) at blocks of 64, 256 and 512 samples;
// - the peer: libfluidsynth (Debian's libfluidsynth3, opened at run time) playing a SoundFont that
//   this benchmark writes from the very same 16-bit recordings, key ranges, root keys and loops
//   (bench/support/SoundFontWriter.h), the same 128 notes at the same rate and block size: one
//   stereo voice pair per note, reverb and chorus off, one rendering thread, its SoundFont loaded
//   before the clock starts. Its interpolations are all tried; the best is the fastest whose output
//   is at least ours (linear interpolation), so "none" is measured but does not count.
//
// Both figures are stereo notes per CPU second: note-seconds of audio rendered per second of CPU
// time of the rendering thread (the thread clock, never wall time), medians of alternating rounds.
//
// And the memory per preloaded sample at PreloadSize 8192: the sampler's memory figure beside the
// growth of the resident memory while a map of 256 monolith samples loads.
//
//   OVRA_FIXTURE_SF2=<file.sf2>   SoundFont to take the recordings from
//   OVRA_BENCH_ROUNDS=<n>         rounds per comparison (default 7)
//
// A missing SoundFont or libfluidsynth, a failing render, an engine that plays fewer voices than
// asked or renders silence is an error: the program exits with status 1. HOME points at a
// temporary folder, so the sample-folder link the benchmark writes never touches the user's.
#include "bench/support/PeerComparison.h"
#include "bench/support/PeerConfiguration.h"
#include "bench/support/RootChainController.h"
#include "bench/support/ScopedBenchHome.h"
#include "bench/support/SoundFontWriter.h"
#include "frontend/files/FrontendHandler.h"
#include "pools/PoolReference.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSound.h"
#include "sampler/SampleMap.h"
#include "tests/support/FluidSynthPeer.h"
#include "tools/samplefixtures/MonolithFixture.h"
#include "vq_core/factory/FactoryTypeTables.h"
#include "vq_core/factory/ModulatorSynthChainFactoryType.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace samplerVoiceBench
{
namespace
{
constexpr int numNotes = 128;
constexpr int firstNote = 0;
constexpr int numRecordings = 8;
constexpr double defaultRate = 44100.0;
constexpr double goalRatio = 3.0;         // our notes per CPU second over fluidsynth's, at every block size
constexpr double loadBudget = 0.75;       // the share of a core the voices may take, for the voices per core
constexpr double realtimeRate = 48000.0;  // the rate the voices per core are given at
constexpr double noteSeconds = 30.0;
constexpr double candidateSeconds = 5.0; // the trial of the peer's interpolations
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

/** libfluidsynth's calls, from the table the tests' peer uses. */
ovra::test::FluidSynthLibrary& fluid()
{
    auto& f = ovra::test::FluidSynthLibrary::get();
    if (! f.isValid())
        failLoudly (f.getError());
    return f;
}

/** fluidsynth's interpolations, with whether their output is at least our linear interpolation. */
struct Interpolation
{
    const char* name;
    int method;
    bool atLeastOurs;
};

constexpr Interpolation interpolations[] = {
    { "none (nearest sample)", 0, false },
    { "linear", 1, true },
    { "4th order (its default)", 4, true },
    { "7th order", 7, true },
};

struct Material
{
    Material()
    {
        soundFontFile = ovra::fixtures::SoundFontSamples::getDefaultFile();
        ovra::fixtures::SoundFontSamples soundFont;
        if (! soundFont.open (soundFontFile))
            failLoudly (soundFont.getError() + " (scripts/setup installs fluid-soundfont-gm)");

        juce::String error;
        recordings = ovra::fixtures::pickRecordings (soundFont, 0, numRecordings, error, 6000, 60000);
        if ((int) recordings.size() != numRecordings)
            failLoudly (error.isEmpty() ? juce::String ("the SoundFont has too few looped stereo recordings") : error);

        samples = home.getChildFile ("Samples");
        samples.createDirectory();
        ovra::FrontendHandler::setSampleLocation (samples);
        set = ovra::fixtures::writeMonolithSet (recordings, samples, "Bench/Voices", ovra::fixtures::MonolithLayout::onePart);

        // Every key, split among the recordings; a held note loops its sample. The peer's
        // SoundFont gets the same recordings with the same keys and loops.
        const int keysEach = numNotes / numRecordings;
        std::vector<ovra::bench::SoundFontRecording> zones;

        for (int i = 0; i < set.sampleMap.getNumChildren(); ++i)
        {
            auto child = set.sampleMap.getChild (i);
            const auto& r = *set.contents[0][(size_t) i];
            const int low = firstNote + i * keysEach;
            child.setProperty ("LoKey", low, nullptr);
            child.setProperty ("HiKey", low + keysEach - 1, nullptr);
            child.setProperty ("Root", low + keysEach / 2, nullptr);

            if (! (bool) child.getProperty ("LoopEnabled"))
                failLoudly ("recording " + r.name + " has no loop");

            ovra::bench::SoundFontRecording zone;
            zone.name = "take" + juce::String (i);
            zone.sampleRate = (uint32_t) std::lround (r.sampleRate);
            zone.rootKey = low + keysEach / 2;
            zone.lowKey = low;
            zone.highKey = low + keysEach - 1;
            zone.loopStart = r.loopStart;
            zone.loopEnd = r.loopEnd;
            zone.channels.resize ((size_t) r.audio.getNumChannels());
            for (int c = 0; c < r.audio.getNumChannels(); ++c)
                for (int f = 0; f < r.audio.getNumSamples(); ++f)
                    zone.channels[(size_t) c].push_back (r.value (c, f));
            zones.push_back (std::move (zone));
        }

        mapFile = home.getChildFile ("Voices.xml");
        mapFile.replaceWithText (set.sampleMap.toXmlString());

        ownSoundFont = home.getChildFile ("Voices.sf2");
        if (! ovra::bench::writeSoundFont (ownSoundFont, "Voices", zones, error))
            failLoudly (error);
    }

    const ovra::bench::ScopedBenchHome scopedHome;
    const juce::File home = scopedHome.getFile();
    juce::File samples, soundFontFile, mapFile, ownSoundFont;
    std::vector<ovra::fixtures::Recording> recordings;
    ovra::fixtures::MonolithSet set;
};

Material& material()
{
    static Material m;
    return m;
}

double rms (const juce::AudioSampleBuffer& b)
{
    double sum = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (c, i) * b.getSample (c, i);
    return std::sqrt (sum / juce::jmax (1, b.getNumChannels() * b.getNumSamples()));
}

/** One running engine with one sampler and the map loaded. */
struct Engine
{
    explicit Engine (int blockSize, int preloadSize = 2048, double rate = defaultRate) : block (blockSize), sampleRate (rate)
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

    /** CPU seconds of this thread for all notes held that long; fails when fewer voices play or
        the last block is silent. */
    double render (double seconds)
    {
        juce::MidiBuffer on, off, none;
        for (int n = 0; n < numNotes; ++n)
        {
            on.addEvent (juce::MidiMessage::noteOn (1, firstNote + n, (juce::uint8) 127), 0);
            off.addEvent (juce::MidiMessage::noteOff (1, firstNote + n), 0);
        }

        const int numBlocks = (int) (seconds * sampleRate) / block;
        const double t0 = ovra::bench::threadSeconds();

        for (int b = 0; b < numBlocks; ++b)
        {
            buffer.clear();
            mc.processBlockCommon (buffer, b == 0 ? on : none);

            if (b == 0 && sampler->getNumActiveVoices() != numNotes)
                failLoudly ("the sampler plays " + juce::String (sampler->getNumActiveVoices()) + " of " + juce::String (numNotes) + " notes");
        }

        const double t = ovra::bench::threadSeconds() - t0;
        lastLevel = rms (buffer);
        if (! (lastLevel > 1.0e-4) || sampler->getNumActiveVoices() != numNotes)
            failLoudly ("the sampler fell silent or lost voices before the notes ended");

        for (int b = 0; b < 64 && sampler->getNumActiveVoices() > 0; ++b)
            mc.processBlockCommon (buffer, b == 0 ? off : none);

        return t;
    }

    BenchController mc;
    ovra::ModulatorSampler* sampler = nullptr;
    juce::AudioSampleBuffer buffer;
    const int block;
    const double sampleRate;
    double lastLevel = 0.0;
};

/** fluidsynth at its fastest settings for the job, with the benchmark's SoundFont loaded. */
struct FluidEngine
{
    FluidEngine (int blockSize, int interpolation, double rate = defaultRate) : block (blockSize), sampleRate (rate)
    {
        auto& f = fluid();
        settings = f.newSettings();
        if (settings == nullptr)
            failLoudly ("fluidsynth makes no settings");

        // One thread renders (the caller's, so its clock counts all the work), no effects, no
        // locking of its interface (one thread calls it), room for every voice, unity gain.
        const bool set = f.setNum (settings, "synth.sample-rate", sampleRate) == 0 && f.setInt (settings, "synth.cpu-cores", 1) == 0
                         && f.setInt (settings, "synth.reverb.active", 0) == 0 && f.setInt (settings, "synth.chorus.active", 0) == 0
                         && f.setInt (settings, "synth.threadsafe-api", 0) == 0
                         && f.setInt (settings, "synth.polyphony", 4 * numNotes) == 0
                         && f.setNum (settings, "synth.gain", 1.0) == 0; // unity, as ours, so the levels compare
        if (! set)
            failLoudly ("fluidsynth refuses a setting");

        synth = f.newSynth (settings);
        if (synth == nullptr || f.loadSoundFont (synth, material().ownSoundFont.getFullPathName().toRawUTF8(), 1) < 0)
            failLoudly ("fluidsynth does not load " + material().ownSoundFont.getFullPathName());
        if (f.setInterpolation (synth, -1, interpolation) != 0)
            failLoudly ("fluidsynth refuses interpolation " + juce::String (interpolation));

        buffer.setSize (2, block);
    }

    ~FluidEngine()
    {
        fluid().deleteSynth (synth);
        fluid().deleteSettings (settings);
    }

    /** As Engine::render: every note held that long, one voice pair a note. */
    double render (double seconds)
    {
        auto& f = fluid();
        const int numBlocks = (int) (seconds * sampleRate) / block;
        const double t0 = ovra::bench::threadSeconds();

        for (int n = 0; n < numNotes; ++n)
            f.noteOn (synth, 0, firstNote + n, 127);

        for (int b = 0; b < numBlocks; ++b)
        {
            if (f.writeFloat (synth, block, buffer.getWritePointer (0), 0, 1, buffer.getWritePointer (1), 0, 1) != 0)
                failLoudly ("fluidsynth fails to render");

            if (b == 0 && f.activeVoices (synth) != 2 * numNotes)
                failLoudly ("fluidsynth plays " + juce::String (f.activeVoices (synth)) + " voices for " + juce::String (numNotes)
                            + " stereo notes");
        }

        const double t = ovra::bench::threadSeconds() - t0;
        lastLevel = rms (buffer);
        if (! (lastLevel > 1.0e-4) || f.activeVoices (synth) != 2 * numNotes)
            failLoudly ("fluidsynth fell silent or lost voices before the notes ended");

        f.allSoundsOff (synth, -1);
        f.writeFloat (synth, block, buffer.getWritePointer (0), 0, 1, buffer.getWritePointer (1), 0, 1);
        return t;
    }

    void* settings = nullptr;
    void* synth = nullptr;
    juce::AudioSampleBuffer buffer;
    const int block;
    const double sampleRate;
    double lastLevel = 0.0;
};

/** The peer's interpolation for the comparison: each tried on shorter notes, the fastest of those
    at least as good as ours. Chosen once; the block size does not change fluidsynth's inner loop
    (it renders 64 samples at a time whatever the caller asks). */
int bestInterpolation()
{
    static const int best = []
    {
        std::vector<ovra::bench::PeerCandidate> candidates;
        std::vector<std::unique_ptr<FluidEngine>> engines;
        for (const auto& interpolation : interpolations)
        {
            engines.push_back (std::make_unique<FluidEngine> (256, interpolation.method));
            candidates.push_back ({ juce::String ("interpolation ") + interpolation.name, 0.0, interpolation.atLeastOurs,
                                    interpolation.atLeastOurs ? "" : "coarser than our linear interpolation" });
        }

        std::printf ("\nfluidsynth's interpolations, %d stereo notes x %.0f s (CPU seconds of the rendering thread):\n", numNotes,
                     candidateSeconds);
        const int index = ovra::bench::trialPeers (
            "fluidsynth", candidates, [&] (int i) { return engines[(size_t) i]->render (candidateSeconds); },
            "the fastest whose interpolation is at least our linear one; reverb and chorus off, one thread, "
            "thread-safe interface off, polyphony 512, its SoundFont loaded before the clock starts",
            juce::jmax (3, ovra::bench::rounds() / 2));
        return interpolations[index].method;
    }();
    return best;
}

/** Our and fluidsynth's stereo notes per CPU second at one block size and rate. */
ovra::bench::Medians notesPerCpuSecond (int blockSize, double rate, double& levels)
{
    material();
    const int interpolation = bestInterpolation();
    Engine engine (blockSize, 2048, rate);
    FluidEngine peerEngine (blockSize, interpolation, rate);

    ovra::bench::Medians m;
    m = ovra::bench::alternate ([&] { return engine.render (noteSeconds); }, [&] { return peerEngine.render (noteSeconds); });

    // The same notes of the same recordings at unity gain come out at about the same level; far
    // apart, the two would not be rendering the same material.
    levels = engine.lastLevel / juce::jmax (1.0e-9, peerEngine.lastLevel);
    if (levels < 0.25 || levels > 4.0)
        failLoudly ("the engines' output levels differ by a factor of " + juce::String (levels, 2) + ": not the same material");
    if (! (m.ours > 0.0) || ! (m.peer > 0.0))
        failLoudly ("no CPU time measured for one of the engines");

    const double noteSecondsTotal = numNotes * noteSeconds;
    return { noteSecondsTotal / m.ours, noteSecondsTotal / m.peer };
}

void StreamingVoicesPerCore (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    ovra::bench::Medians notes;
    double levels = 0.0;

    for (auto _ : state)
        notes = notesPerCpuSecond (blockSize, defaultRate, levels);

    const double ratio = notes.ours / notes.peer;
    state.counters["ours_notes_per_core"] = notes.ours;
    state.counters["peer_notes_per_core"] = notes.peer;
    std::printf ("\nMedians of %d alternating rounds: CPU time of the rendering thread, both engines in this process\n",
                 ovra::bench::rounds());
    std::printf ("RATIO sampler voices | %d stereo notes x %.0f s, looped, block %d | ours %8.0f notes per CPU second | fluidsynth %8.0f "
                 "notes per CPU second | ratio %5.2f | goal >= %.1f | output level ours/fluidsynth %.2f\n",
                 numNotes, noteSeconds, blockSize, notes.ours, notes.peer, ratio, goalRatio, levels);
    std::fflush (stdout);

    if (ratio < goalRatio)
        ovra::bench::missGoal ("SamplerVoiceBench", "at blocks of " + juce::String (blockSize) + " our voices render "
                                                        + juce::String (ratio, 2) + "x fluidsynth's notes per CPU second, goal "
                                                        + juce::String (goalRatio, 1) + "x");
}

/** How many held stereo notes one core keeps playing in real time at 64-sample blocks and
    48 kHz when the voices may take 75% of it: notes per CPU second at that rate, times the
    budget. A stereo note is one of our voices and two of fluidsynth's. */
void VoicesPerCore (benchmark::State& state)
{
    ovra::bench::Medians notes;
    double levels = 0.0;

    for (auto _ : state)
        notes = notesPerCpuSecond (64, realtimeRate, levels);

    state.counters["ours_voices"] = notes.ours * loadBudget;
    state.counters["peer_voices"] = notes.peer * loadBudget;
    std::printf ("\nVOICES PER CORE sampler voices | block 64, %.0f Hz, %.0f%% load budget | ours %6.0f stereo notes | fluidsynth %6.0f "
                 "stereo notes (%.0f of its mono voices) | ratio %5.2f\n",
                 realtimeRate, loadBudget * 100.0, notes.ours * loadBudget, notes.peer * loadBudget, 2.0 * notes.peer * loadBudget,
                 notes.ours / notes.peer);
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

    benchmark::RegisterBenchmark ("Sampler/VoicesPerCore48k", VoicesPerCore)->Iterations (1);

    benchmark::RegisterBenchmark ("Sampler/MemoryPerPreloadedSample", MemoryPerPreloadedSample)->Iterations (1);
    return true;
}();
} // namespace
} // namespace samplerVoiceBench
