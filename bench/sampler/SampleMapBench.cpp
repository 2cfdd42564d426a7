// Loading a sample map of 1,000 monolith samples (mono recordings from Debian's FluidR3 SoundFont,
// repeated under 1,000 names), beside making the same 1,000 streaming sounds straight from the
// monolith without a map, sampler sounds or pool in the same run; and the pool's memory total of
// the loaded map beside the growth of the resident memory while it loads.
//
//   OVRA_FIXTURE_SF2=<file.sf2>   SoundFont to take the recordings from
//   OVRA_BENCH_ROUNDS=<n>         rounds per comparison (default 7)
//
// A missing SoundFont, or a load that gives other than 1,000 sounds, is an error: the program
// exits with status 1. The benchmark points HOME at a temporary folder, so the sample-folder link
// it writes never touches the user's.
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

    auto ours = [&]
    {
        return ovra::bench::timed ([&] {
            map.loadFromValueTree (mat.set.sampleMap.createCopy());
            if (sampler.getNumSamplerSounds() != numSamples)
                failLoudly ("the map gave " + juce::String (sampler.getNumSamplerSounds()) + " sounds");
            map.clear (juce::dontSendNotification);
        });
    };

    auto peer = [&]
    {
        ovra::ZorvMonolithInfo::Ptr info = new ovra::ZorvMonolithInfo (mat.set.files);
        return ovra::bench::timed ([&] {
            info->readSampleLayout (mat.set.sampleMap);
            juce::ReferenceCountedArray<ovra::StreamingSamplerSound> sounds;
            for (int i = 0; i < numSamples; ++i)
            {
                ovra::StreamingSamplerSound::Ptr s = new ovra::StreamingSamplerSound (info, 0, i);
                s->setPreloadSize (sampler.getPreloadSize(), true);
                sounds.add (s);
            }
        });
    };

    // Memory of the first load (before freed buffers can be reused): what the pool counts beside what the process grew by.
    const auto before = residentBytes();
    map.loadFromValueTree (mat.set.sampleMap.createCopy());
    const auto grown = residentBytes() - before;
    const auto counted = map.getSamplePool()->getTotalSampleMemory();
    map.clear (juce::dontSendNotification);

    ovra::bench::Medians m;
    for (auto _ : state)
        m = ovra::bench::alternate (ours, peer);


    state.counters["ours_ms"] = m.ours * 1.0e3;
    state.counters["peer_ms"] = m.peer * 1.0e3;
    std::printf ("\nMedians of %d alternating rounds, CPU time of this thread\n", ovra::bench::rounds());
    std::printf ("RATIO sample map | load of %d monolith samples: map vs bare streaming sounds | ours %9.1f ms | peer %9.1f ms | speedup %5.2f\n",
                 numSamples, m.ours * 1.0e3, m.peer * 1.0e3, m.peer / m.ours);
    std::printf ("MEMORY sample map | getTotalSampleMemory %.2f MB | resident growth %.2f MB\n", (double) counted / 1024.0 / 1024.0,
                 (double) grown / 1024.0 / 1024.0);
    std::fflush (stdout);
}

const bool sampleMapBenchRegistered = []
{
    benchmark::RegisterBenchmark ("SampleMap/LoadThousandSamples", LoadThousandSampleMap)->Iterations (1);
    return true;
}();
} // namespace
} // namespace sampleMapBench
