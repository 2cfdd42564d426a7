// Loading a sample map of 1,000 monolith samples (mono recordings from Debian's FluidR3 SoundFont,
// repeated under 1,000 names), beside making the same 1,000 streaming sounds straight from the
// monolith without a map, sampler sounds or pool in the same run (each with the range and loop
// of its sample, so that both sides read the same preloads); and the pool's memory total of
// the loaded map beside the growth of the resident memory while it loads. Then maps of 1,000 to
// 50,000 samples (one monolith each): load time and the edit of one property of every sample, per
// size, beside the same edits of the bare tree, and how the edits grow from 5,000 to 50,000.
//
//   OVRA_FIXTURE_SF2=<file.sf2>   SoundFont to take the recordings from
//   OVRA_BENCH_ROUNDS=<n>         rounds per comparison (default 7)
//
// A missing SoundFont, or a load that gives other than 1,000 sounds, is an error: the program
// exits with status 1. The benchmark points HOME at a temporary folder, so the sample-folder link
// it writes never touches the user's.
#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "bench/support/ScopedBenchHome.h"
#include "frontend/files/FrontendHandler.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSound.h"
#include "sampler/ModulatorSamplerSoundPool.h"
#include "sampler/SampleMap.h"
#include "tools/samplefixtures/MonolithFixture.h"
#include "vq_core/main/MainController.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace sampleMapBench
{
namespace
{
constexpr int numSamples = 1000;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("SampleMapBench", why);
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

struct BenchController : public ovra::MainController
{
    ~BenchController() override { setDeletionPending(); }
    ovra::ModulatorSynthChain* getMainSynthChain() override { return nullptr; }
    const ovra::ModulatorSynthChain* getMainSynthChain() const override { return nullptr; }
};

struct Material
{
    Material()
    {

        ovra::fixtures::SoundFontSamples soundFont;
        if (! soundFont.open (ovra::fixtures::SoundFontSamples::getDefaultFile()))
            failLoudly (soundFont.getError() + " (scripts/setup installs fluid-soundfont-gm)");

        juce::String error;
        const auto picked = ovra::fixtures::pickRecordings (soundFont, 4, 0, error, 6000, 20000);
        if (picked.empty())
            failLoudly (error);

        for (int i = 0; i < numSamples; ++i)
            recordings.push_back (picked[(size_t) i % picked.size()]);

        samples = home.getChildFile ("Samples");
        ovra::FrontendHandler::setSampleLocation (samples);
        set = ovra::fixtures::writeMonolithSet (recordings, samples, "Bench/Thousand", ovra::fixtures::MonolithLayout::onePart);

        // Every sample its own name, so that none shares another's streaming sound.
        for (int i = 0; i < set.sampleMap.getNumChildren(); ++i)
            set.sampleMap.getChild (i).setProperty ("FileName", "take" + juce::String (i), nullptr);
    }


    const ovra::bench::ScopedBenchHome scopedHome;
    const juce::File home = scopedHome.getFile();
    juce::File samples;
    std::vector<ovra::fixtures::Recording> recordings;
    ovra::fixtures::MonolithSet set;
};

Material& material()
{
    static Material m;
    return m;
}

void LoadThousandSampleMap (benchmark::State& state)
{
    auto& mat = material();
    BenchController mc;
    ovra::ModulatorSampler sampler (&mc, "Sampler", 0);
    auto& map = *sampler.getSampleMap();

    // The tree handed to the map is the caller's: it is copied before the clock starts and let go
    // after it stops, as the peer reads a tree that was made before its clock and outlives it.
    auto ours = [&]
    {
        const auto input = mat.set.sampleMap.createCopy();

        return ovra::bench::timed ([&] {
            map.loadFromValueTree (input);
            if (sampler.getNumSamplerSounds() != numSamples)
                failLoudly ("the map gave " + juce::String (sampler.getNumSamplerSounds()) + " sounds");
            map.clear (juce::dontSendNotification);
        });
    };

    // The bare sounds at their best: each gets its sample's range and loop while its preload
    // waits, and reads its preload once, as a sound of the map does (a looped sample's preload
    // holds the unrolled loop, and a short loop has its cache).
    static const juce::Identifier sampleStart ("SampleStart"), sampleEnd ("SampleEnd"), loopStart ("LoopStart"), loopEnd ("LoopEnd"),
        loopEnabled ("LoopEnabled");

    auto makeBareSounds = [&] (ovra::ZorvMonolithInfo::Ptr info, juce::ReferenceCountedArray<ovra::StreamingSamplerSound>& sounds)
    {
        info->readSampleLayout (mat.set.sampleMap);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto sample = mat.set.sampleMap.getChild (i);
            ovra::StreamingSamplerSound::Ptr s = new ovra::StreamingSamplerSound (info, 0, i);
            s->setDelayPreloadInitialisation (true);
            s->setSampleStart ((int) sample[sampleStart]);
            s->setSampleEnd ((int) sample[sampleEnd]);
            s->setLoopStart ((int) sample[loopStart]);
            s->setLoopEnd ((int) sample[loopEnd]);
            s->setLoopEnabled ((int) sample[loopEnabled] == 1);
            s->setPreloadSize (sampler.getPreloadSize(), true);
            s->setDelayPreloadInitialisation (false);
            sounds.add (s);
        }
    };

    auto peer = [&]
    {
        ovra::ZorvMonolithInfo::Ptr info = new ovra::ZorvMonolithInfo (mat.set.files);
        return ovra::bench::timed ([&] {
            juce::ReferenceCountedArray<ovra::StreamingSamplerSound> sounds;
            makeBareSounds (info, sounds);
        });
    };

    // Memory of the first load (before freed buffers can be reused): what the pool counts beside what the process grew by.
    const auto before = residentBytes();
    map.loadFromValueTree (mat.set.sampleMap.createCopy());
    const auto grown = residentBytes() - before;
    const auto counted = map.getSamplePool()->getTotalSampleMemory();

    // Both sides must end with the same sounds: the same preload lengths, loops and cached loops.
    {
        juce::ReferenceCountedArray<ovra::StreamingSamplerSound> bare;
        makeBareSounds (new ovra::ZorvMonolithInfo (mat.set.files), bare);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto* a = sampler.getSamplerSound (i)->getReferenceToSound();
            const auto* b = bare[i].get();

            if (a->getPreloadBuffer().getNumSamples() != b->getPreloadBuffer().getNumSamples() || a->getLoopStart() != b->getLoopStart()
                || a->getLoopEnd() != b->getLoopEnd() || a->isLoopEnabled() != b->isLoopEnabled() || a->getMemoryUsage() != b->getMemoryUsage())
                failLoudly ("sample " + juce::String (i) + ": the bare streaming sound differs from the map's");
        }
    }

    map.clear (juce::dontSendNotification);

    ovra::bench::Medians m;
    for (auto _ : state)
        m = ovra::bench::alternate (ours, peer);


    state.counters["ours_ms"] = m.ours * 1.0e3;
    state.counters["peer_ms"] = m.peer * 1.0e3;
    std::printf ("\nMedians of %d alternating rounds, CPU time of this thread\n", ovra::bench::rounds());
    ovra::bench::printPeerConfiguration ("bare streaming sounds", "the same streaming sounds made straight from the monolith, "
                                                                 "without map, sampler sounds or pool",
                                         "it is the least loading those samples can cost");
    // The map, its sampler sounds and the pool may add at most this share to the bare load.
    constexpr double allowedRatio = 1.3;
    if (! (m.ours > 0.0) || ! (m.peer > 0.0))
        failLoudly ("no time measured for the map or the bare streaming sounds");
    std::printf ("RATIO sample map | load of %d monolith samples: map vs bare streaming sounds | ours %9.1f ms | peer %9.1f ms | speedup %5.2f"
                 " | time ratio %5.2f | goal <= %.2f\n",
                 numSamples, m.ours * 1.0e3, m.peer * 1.0e3, m.peer / m.ours, m.ours / m.peer, allowedRatio);
    if (m.ours / m.peer > allowedRatio)
        ovra::bench::missGoal ("SampleMapBench", "loading the map takes " + juce::String (m.ours / m.peer, 2)
                                                     + " times the bare streaming sounds (goal at most " + juce::String (allowedRatio, 2) + ")");
    std::printf ("MEMORY sample map | getTotalSampleMemory %.2f MB | resident growth %.2f MB\n", (double) counted / 1024.0 / 1024.0,
                 (double) grown / 1024.0 / 1024.0);
    std::fflush (stdout);
}

//==============================================================================
/** A map of n samples in one monolith: short cuts (512 frames) of the mono recordings, each under
    a name of its own. Written once per size. */
struct ScaledMaterial
{
    explicit ScaledMaterial (int n)
    {
        auto& mat = material();
        std::vector<ovra::fixtures::Recording> cuts;
        cuts.reserve ((size_t) n);

        for (int i = 0; i < n; ++i)
        {
            auto r = mat.recordings[(size_t) i % mat.recordings.size()];
            r.audio.setSize (r.audio.getNumChannels(), 512, true);
            r.loopStart = r.loopEnd = 0;
            cuts.push_back (std::move (r));
        }

        set = ovra::fixtures::writeMonolithSet (cuts, mat.samples, "Bench/Scaled" + juce::String (n), ovra::fixtures::MonolithLayout::onePart);

        for (int i = 0; i < set.sampleMap.getNumChildren(); ++i)
            set.sampleMap.getChild (i).setProperty ("FileName", "cut" + juce::String (i), nullptr);

        if (set.sampleMap.getNumChildren() != n)
            failLoudly ("the fixture wrote " + juce::String (set.sampleMap.getNumChildren()) + " samples instead of " + juce::String (n));
    }

    ovra::fixtures::MonolithSet set;
};

/** One loaded map of a given size for the edits, with the same tree bare beside it. */
struct LoadedMap
{
    explicit LoadedMap (int numSamples) : n (numSamples), scaled (numSamples)
    {
        load = ovra::bench::timed ([&] { map.loadFromValueTree (scaled.set.sampleMap.createCopy()); });
        if (sampler.getNumSamplerSounds() != n)
            failLoudly ("the map of " + juce::String (n) + " gave " + juce::String (sampler.getNumSamplerSounds()) + " sounds");
        tree = map.getValueTree();
        bare = scaled.set.sampleMap.createCopy();
    }

    ~LoadedMap() { map.clear (juce::dontSendNotification); }

    const int n;
    ScaledMaterial scaled;
    BenchController mc;
    ovra::ModulatorSampler sampler { &mc, "Sampler", 0 };
    ovra::SampleMap& map = *sampler.getSampleMap();
    juce::ValueTree tree, bare;
    double load = 0.0, edit = 1.0e30, peer = 1.0e30;
};

/** Loads maps of growing size and edits one property ("Volume") of every sample through the
    map's tree, as a script editing every sample does, with the listeners' messages delivered.
    Beside it the peer: the same edits of the same tree with no sampler attached, the floor that
    the tree itself costs. All maps are loaded first and every round edits each of them in turn,
    so that a change in the machine's load meets all sizes alike and no map is edited on caches
    its own previous edit left warm; each size keeps its best round, since a busy machine only
    ever makes a round slower. The per-sample cost must not grow with the map: an edit of a sample
    of 50,000 costs at most 1.3 times one of 5,000 (a cost per sample that stays flat meets it
    whatever the machine's noise; a total of exactly 10 times would not). */
void EditEverySampleOfLargeMaps (benchmark::State& state)
{
    constexpr double goal = 1.3;
    const int sizes[] = { 1000, 5000, 10000, 50000 };
    // Made once: a name made per edit would time the identifier pool's look-up instead of the map.
    static const juce::Identifier volume ("Volume");
    double growth = 0.0;

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<LoadedMap>> maps;
        for (const int n : sizes)
            maps.push_back (std::make_unique<LoadedMap> (n));

        // An edit of every sample takes milliseconds, so on a busy machine one preemption or a
        // neighbour's burst decides a round: three times the rounds (at least 15) cost about a
        // second and keep the best of each size steady.
        const int editRounds = juce::jmax (15, 3 * ovra::bench::rounds());
        std::printf ("\nOne load per size, the edits the best of %d rounds, CPU time of this thread\n", editRounds);

        // Each round writes other values, the last one those checked below.
        for (int round = editRounds - 1; round >= 0; --round)
        {
            for (auto& m : maps)
            {
                auto editMap = [&] {
                    return ovra::bench::timed ([&] {
                        for (int i = 0; i < m->n; ++i)
                            m->tree.getChild (i).setProperty (volume, -3.0 - (i % 7) - round, nullptr);
                        m->map.getNotifier().dispatchPendingMessages();
                    });
                };
                auto editBare = [&] {
                    return ovra::bench::timed ([&] {
                        for (int i = 0; i < m->n; ++i)
                            m->bare.getChild (i).setProperty (volume, -3.0 - (i % 7) - round, nullptr);
                    });
                };

                // Which side goes first swaps every round, so neither always meets the caches the other left.
                if (round % 2 == 0)
                {
                    m->edit = juce::jmin (m->edit, editMap());
                    m->peer = juce::jmin (m->peer, editBare());
                }
                else
                {
                    m->peer = juce::jmin (m->peer, editBare());
                    m->edit = juce::jmin (m->edit, editMap());
                }
            }
        }

        for (auto& m : maps)
        {
            for (int i = 0; i < m->n; i += m->n / 10)
                if (std::abs (m->sampler.getSamplerSound (i)->getGain() - juce::Decibels::decibelsToGain (-3.0f - (float) (i % 7))) > 1.0e-6f)
                    failLoudly ("the edit of sample " + juce::String (i) + " did not reach its sound");

            std::printf ("SCALE sample map | %6d samples | load %9.1f ms (%6.2f us/sample) | edit all %8.2f ms (%6.3f us/sample) | "
                         "bare tree edit %7.2f ms (%6.3f us/sample) | edit/bare %6.1f\n",
                         m->n, m->load * 1.0e3, m->load * 1.0e6 / m->n, m->edit * 1.0e3, m->edit * 1.0e6 / m->n, m->peer * 1.0e3,
                         m->peer * 1.0e6 / m->n, m->edit / juce::jmax (1.0e-9, m->peer));
        }

        const auto& small = *maps[1];
        const auto& large = *maps[3];
        // The growth of the cost per sample: 1 when an edit costs the same in every map.
        growth = (large.edit / large.n) / juce::jmax (1.0e-15, small.edit / small.n);
        ovra::bench::printPeerConfiguration ("bare tree", "the same property edits on the map's value tree with no sampler listening",
                                             "it is the least those edits can cost");
        std::printf ("RATIO sample map | cost per sample edit at 50,000 samples over 5,000 | ours %.2f | goal at most %.1f (linear) | "
                     "ratio to goal %.2f | bare tree %.2f | per sample %.3f us at 5,000, %.3f us at 50,000 | %s\n",
                     growth, goal, growth / goal,
                     (large.peer / large.n) / juce::jmax (1.0e-15, small.peer / small.n), small.edit * 1.0e6 / small.n,
                     large.edit * 1.0e6 / large.n, growth <= goal ? "linear" : "NOT LINEAR");
        std::fflush (stdout);
    }

    state.counters["edit_per_sample_50000_over_5000"] = growth;
    if (growth > goal)
        ovra::bench::missGoal ("SampleMapBench", "an edit of a sample of 50,000 costs " + juce::String (growth, 2)
                                                     + "x one of 5,000 (goal at most " + juce::String (goal, 1) + "x)");
}

const bool sampleMapBenchRegistered = []
{
    benchmark::RegisterBenchmark ("SampleMap/LoadThousandSamples", LoadThousandSampleMap)->Iterations (1);
    benchmark::RegisterBenchmark ("SampleMap/EditEverySampleOfLargeMaps", EditEverySampleOfLargeMaps)->Iterations (1);
    return true;
}();
} // namespace
} // namespace sampleMapBench
