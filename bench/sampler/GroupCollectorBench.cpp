// Note-ons of a sampler with 10,000 sounds in 100 round-robin groups, with the group-sorted sound
// collector (ours) and with the plain scan over every sound (the peer), in the same run on the
// same engine and map. Each block carries four note-ons and the note-offs of the block before;
// the figure is CPU seconds of the rendering thread per note-on block, and the ratio is scan over
// collector. Both sides must choose the same sounds, or the program exits with status 1.
//
//   OVRA_FIXTURE_SF2=<file.sf2>   SoundFont to take the recordings from
//   OVRA_BENCH_ROUNDS=<n>         rounds per comparison (default 7)
#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "bench/support/RootChainController.h"
#include "bench/support/ScopedBenchHome.h"
#include "frontend/files/FrontendHandler.h"
#include "sampler/GroupedRoundRobinCollector.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/SampleMap.h"
#include "tools/samplefixtures/MonolithFixture.h"
#include "vq_core/factory/FactoryTypeTables.h"
#include "vq_core/factory/ModulatorSynthChainFactoryType.h"
#include "vq_core/main/MainController.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace groupCollectorBench
{
namespace
{
constexpr int numGroups = 100;
constexpr int soundsPerGroup = 100;
constexpr int firstKey = 20;
constexpr int notesPerBlock = 4;
constexpr int numBlocks = 400;
constexpr int blockSize = 256;
constexpr double sampleRate = 44100.0;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("GroupCollectorBench", why);
}

using BenchController = ovra::bench::RootChainController;

/** The map: group g holds one sound per key from firstKey on, all over four short recordings. */
struct Material
{
    Material()
    {

        ovra::fixtures::SoundFontSamples soundFont;
        if (! soundFont.open (ovra::fixtures::SoundFontSamples::getDefaultFile()))
            failLoudly (soundFont.getError() + " (scripts/setup installs fluid-soundfont-gm)");

        juce::String error;
        recordings = ovra::fixtures::pickRecordings (soundFont, 4, 0, error, 6000);
        if (recordings.empty())
            failLoudly (error);

        samples = home.getChildFile ("Samples");
        samples.createDirectory();
        ovra::FrontendHandler::setSampleLocation (samples);
        auto set = ovra::fixtures::writeMonolithSet (recordings, samples, "Bench/Groups", ovra::fixtures::MonolithLayout::onePart);

        map = set.sampleMap.createCopy();
        map.removeAllChildren (nullptr);

        for (int g = 1; g <= numGroups; ++g)
        {
            for (int k = 0; k < soundsPerGroup; ++k)
            {
                auto s = set.sampleMap.getChild (k % (int) recordings.size()).createCopy();
                s.setProperty ("LoKey", firstKey + k, nullptr);
                s.setProperty ("HiKey", firstKey + k, nullptr);
                s.setProperty ("Root", firstKey + k, nullptr);
                s.setProperty ("RRGroup", g, nullptr);
                s.setProperty ("LoopEnabled", false, nullptr);
                map.appendChild (s, nullptr);
            }
        }
    }


    const ovra::bench::ScopedBenchHome scopedHome;
    const juce::File home = scopedHome.getFile();
    juce::File samples;
    std::vector<ovra::fixtures::Recording> recordings;
    juce::ValueTree map;
};

Material& material()
{
    static Material m;
    return m;
}

struct Engine
{
    Engine()
    {
        ovra::ModulatorSynthChainFactoryType factory (64, mc.root.get());
        sampler = dynamic_cast<ovra::ModulatorSampler*> (
            factory.createProcessor (ovra::FactoryTypeTables::soundGenerators().indexOf ("StreamingSampler"), "Sampler"));
        if (sampler == nullptr)
            failLoudly ("the factory made no sampler");

        sampler->addProcessorsWhenEmpty();
        mc.root->getHandler()->add (sampler, nullptr);
        sampler->setAttribute (ovra::ModulatorSampler::PreloadSize, 2048.0f, juce::dontSendNotification);
        sampler->getSampleMap()->loadFromValueTree (material().map.createCopy());

        if (sampler->getNumSamplerSounds() != numGroups * soundsPerGroup || sampler->getNumRRGroups() != numGroups)
            failLoudly ("the map gave " + juce::String (sampler->getNumSamplerSounds()) + " sounds in "
                        + juce::String (sampler->getNumRRGroups()) + " groups");

        mc.prepareToPlay (sampleRate, blockSize);
        mc.getSampleManager().setNonRealtime (true);
        buffer.setSize (2, blockSize);
        juce::MidiBuffer none;
        mc.processBlockCommon (buffer, none);
    }

    /** Switches the collector on (built at once) or off. */
    void useCollector (bool on)
    {
        sampler->setSortByRRGroup (on);

        if (on)
        {
            auto* c = sampler->getRRCollector();
            c->cancelPendingUpdate();
            c->handleAsyncUpdate();
            if (c->getNumGroups() != numGroups)
                failLoudly ("the collector built " + juce::String (c->getNumGroups()) + " groups");
        }
        else if (sampler->isSortedByRRGroup())
        {
            failLoudly ("the collector stays");
        }
    }

    /** CPU seconds per block of the note-on blocks; collected adds up the sounds the last note-on of
        each block chose, so that both sides can be checked against each other. */
    double render (int& collected)
    {
        sampler->setCurrentRRGroup (1);
        collected = 0;
        juce::MidiBuffer midi;
        const double t0 = ovra::bench::threadSeconds();

        for (int b = 0; b < numBlocks; ++b)
        {
            midi.clear();
            for (int i = 0; i < notesPerBlock; ++i)
            {
                const int key = firstKey + (b * notesPerBlock + i) * 7 % soundsPerGroup;
                const int previous = firstKey + ((b - 1) * notesPerBlock + i) * 7 % soundsPerGroup;
                if (b > 0)
                    midi.addEvent (juce::MidiMessage::noteOff (1, previous), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 1);
            }

            buffer.clear();
            mc.processBlockCommon (buffer, midi);
            collected += sampler->getSoundsToBeStarted().size();
        }

        const double t = (ovra::bench::threadSeconds() - t0) / numBlocks;

        // Every voice ends before the next round.
        juce::MidiBuffer none;
        sampler->killAllVoices();
        for (int b = 0; b < 200 && sampler->getNumActiveVoices() > 0; ++b)
            mc.processBlockCommon (buffer, none);

        return t;
    }

    BenchController mc;
    ovra::ModulatorSampler* sampler = nullptr;
    juce::AudioSampleBuffer buffer;
};

void NoteOnsOverGroups (benchmark::State& state)
{
    material();
    Engine engine;
    ovra::bench::Medians m;
    int withCollector = -1, withScan = -1;

    for (auto _ : state)
        m = ovra::bench::alternate (
            [&] {
                engine.useCollector (true);
                return engine.render (withCollector);
            },
            [&] {
                engine.useCollector (false);
                return engine.render (withScan);
            });

    if (withCollector != withScan || withCollector == 0)
        failLoudly ("the collector started " + juce::String (withCollector) + " sounds, the scan " + juce::String (withScan));

    state.counters["collector_us_per_block"] = m.ours * 1.0e6;
    state.counters["scan_us_per_block"] = m.peer * 1.0e6;
    std::printf ("\nMedians of %d alternating rounds: CPU time of the rendering thread per block of %d note-ons (%d samples)\n",
                 ovra::bench::rounds(), notesPerBlock, blockSize);
    ovra::bench::printPeerConfiguration ("plain scan", "every sound of the sampler tested for the note, in the same engine and map",
                                         "it is what choosing sounds costs without any index, the baseline an index must beat");
    std::printf ("RATIO note-ons | %d sounds in %d groups | collector %8.2f us per block | scan %8.2f us per block | scan / collector %6.2f\n",
                 numGroups * soundsPerGroup, numGroups, m.ours * 1.0e6, m.peer * 1.0e6, m.peer / m.ours);
    std::fflush (stdout);
}

const bool groupCollectorBenchRegistered = []
{
    benchmark::RegisterBenchmark ("Sampler/NoteOnsOverGroups", NoteOnsOverGroups)->Iterations (1);
    return true;
}();
} // namespace
} // namespace groupCollectorBench
